#include "fileio/float_environment.hpp"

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

// The faults are synchronous: they arise in the program's own arithmetic, never inside a
// library call (those run with the traps held), so the report can be written from here.
void floating_point_fault(int, siginfo_t* info, void*) {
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

double power(double base, double exponent) {
    double result;
    power_failure failure;
    {
        traps_held held;
        result = library_power(base, exponent);
        failure = classify_power(base, exponent, result);
    }
    switch (failure) {
        case power_failure::none: return result;
        case power_failure::domain: runtime_error_report('M', 6201, {}, {}, "**: DOMAIN error");
        case power_failure::singularity: runtime_error_report('M', 6202, {}, {}, "**: SING error");
        case power_failure::overflow: runtime_error_report('M', 6203, {}, {}, "**: OVERFLOW error");
    }
    return result;
}

}  // namespace mphi
