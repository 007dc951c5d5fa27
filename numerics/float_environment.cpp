#include "numerics/float_environment.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <csignal>
#include <string_view>

#include "fileio/error_report.hpp"

namespace mphi {
namespace {

std::string_view fault_word(int si_code, int& number) {
    switch (si_code) {
        case FPE_FLTINV: number = 6101; return "invalid";
        case FPE_FLTDIV:
        case FPE_INTDIV: number = 6103; return "divide by zero";
        case FPE_FLTOVF:
        case FPE_INTOVF: number = 6104; return "overflow";
        case FPE_FLTUND: number = 6105; return "underflow";
        case FPE_FLTRES: number = 6106; return "inexact";
        default: number = 6101; return "invalid";
    }
}

[[noreturn]] void power_failure_report(power_failure failure) {
    switch (failure) {
        case power_failure::domain: runtime_error_report('M', 6201, {}, {}, "**: DOMAIN error");
        case power_failure::singularity: runtime_error_report('M', 6202, {}, {}, "**: SING error");
        case power_failure::overflow:
        case power_failure::none: break;
    }
    runtime_error_report('M', 6203, {}, {}, "**: OVERFLOW error");
}

// The faults are synchronous: they arise in the program's own arithmetic or in a power
// (pow and the square run with the traps on), never in another library call (those run
// with the traps held), so the report can be written from here.
void floating_point_fault(int, siginfo_t* info, void*) {
    if (power_in_progress) {
        // Only an overflow can reach here from a power; the other two are named as the
        // arguments would have classified them.
        power_failure_report(info->si_code == FPE_FLTINV   ? power_failure::domain
                             : info->si_code == FPE_FLTDIV ? power_failure::singularity
                                                           : power_failure::overflow);
    }
    int number = 6101;
    std::string_view word = fault_word(info->si_code, number);
    char message[64] = "floating-point error: ";
    std::size_t length = std::string_view(message).size();
    for (char ch : word) message[length++] = ch;
    runtime_error_report('M', number, {}, {}, std::string_view(message, length));
}

}  // namespace

void init_float_environment() {
    // On x86-64 every double operation runs in SSE2 at 53-bit precision; only the rounding
    // direction and the trap masks need setting.
    fesetround(FE_TONEAREST);
    feclearexcept(FE_ALL_EXCEPT);

    struct sigaction action {};
    action.sa_sigaction = floating_point_fault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
    // The signal mask comes from the parent process; a trapped fault while SIGFPE is
    // blocked would end the process without the handler.
    sigset_t floating_point;
    sigemptyset(&floating_point);
    sigaddset(&floating_point, SIGFPE);
    sigprocmask(SIG_UNBLOCK, &floating_point, nullptr);

    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
}

power_failure classify_power(double base, double exponent, double result) {
    if (base < 0.0 && std::trunc(exponent) != exponent) return power_failure::domain;
    if (base == 0.0 && exponent < 0.0) return power_failure::singularity;
    if (std::isinf(result)) return power_failure::overflow;
    return power_failure::none;
}

volatile std::sig_atomic_t power_in_progress = 0;

namespace {

// The square is formed exactly as an optimising compiler folds pow(x, 2.0), so that Debug
// and Release builds agree to the last bit.
double library_power(double base, double exponent) {
    return exponent == 2.0 ? base * base : std::pow(base, exponent);
}

}  // namespace

double raw_power(double base, double exponent) {
    traps_held held;
    return library_power(base, exponent);
}

// The same verdicts as classify_power, in the same order, without holding the traps: holding
// and restoring them costs more than many a pow. DOMAIN and SING depend on the arguments
// alone and are decided before the call (the square has an exponent of 2, which is neither).
// On finite valid arguments glibc's pow raises only inexact and underflow, which do not trap;
// an overflow of pow or of the square traps, and the fault handler reports it as OVERFLOW
// because the flag is set. Without the traps (or with an infinite argument) the result is
// infinite instead, and the check after the call gives the same report.
double power(double base, double exponent) {
    if (exponent != 2.0) {
        if (base < 0.0 && std::trunc(exponent) != exponent) {
            power_failure_report(power_failure::domain);
        }
        if (base == 0.0 && exponent < 0.0) power_failure_report(power_failure::singularity);
    }
    power_in_progress = 1;
    // The empty statements keep the arithmetic between setting and clearing the flag: the
    // compiler may not move the square across them.
    asm volatile("" : "+x"(base), "+x"(exponent) : : "memory");
    double result = library_power(base, exponent);
    asm volatile("" : "+x"(result) : : "memory");
    power_in_progress = 0;
    if (std::isinf(result)) power_failure_report(power_failure::overflow);
    return result;
}

void power_each(std::span<double> values, double exponent) {
    if (exponent == 2.0) {
        for (double& value : values) value = power(value, 2.0);
        return;
    }
    // Each value is judged before its power, as power() judges it, so the first failing
    // value reports first. pow is a call the compiler keeps inside the flag's stores.
    const bool domain_possible = std::trunc(exponent) != exponent;
    const bool singularity_possible = exponent < 0.0;
    power_in_progress = 1;
    for (double& value : values) {
        if ((domain_possible && value < 0.0) || (singularity_possible && value == 0.0)) {
            power_in_progress = 0;
            power_failure_report(classify_power(value, exponent, 0.0));
        }
        value = std::pow(value, exponent);
        if (std::isinf(value)) {
            power_in_progress = 0;
            power_failure_report(power_failure::overflow);
        }
    }
    power_in_progress = 0;
}

void power_each_bounded(std::span<double> values, double exponent) {
    if (!(exponent > 1.0 && exponent <= 64.0) || exponent == 2.0) {
        power_each(values, exponent);
        return;
    }
    // x^y <= 1000^64 = 1e192 for 0 <= x <= 1000 and 1 < y <= 64. The flag stays set as for
    // any power, though no fault can arise here.
    power_in_progress = 1;
    double* value = values.data();
    double* const end = value + values.size();
    // Eight calls a turn: a loop turn costs about as much as the work around one call.
    double* const blocks_end = value + (values.size() & ~std::size_t{7});
    for (; value != blocks_end; value += 8) {
        assert(std::all_of(value, value + 8, [](double v) { return v >= 0.0 && v <= 1000.0; }));
        value[0] = std::pow(value[0], exponent);
        value[1] = std::pow(value[1], exponent);
        value[2] = std::pow(value[2], exponent);
        value[3] = std::pow(value[3], exponent);
        value[4] = std::pow(value[4], exponent);
        value[5] = std::pow(value[5], exponent);
        value[6] = std::pow(value[6], exponent);
        value[7] = std::pow(value[7], exponent);
    }
    for (; value != end; ++value) {
        assert(*value >= 0.0 && *value <= 1000.0);
        *value = std::pow(*value, exponent);
    }
    power_in_progress = 0;
}

}  // namespace mphi
