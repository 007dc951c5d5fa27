/*
 * Gives an analysis its own floating-point environment and turns the flags it leaves into a fault
 * and its message. With traps masked, faults only set flags, so raised_fault_kind must run before
 * the destructor, which puts back the caller's flags along with its traps and rounding.
 */
#include "numerics/float_faults.hpp"

namespace mphi {
const char* message_of(fault_kind fault) {
    switch (fault) {
        case fault_kind::none:
        case fault_kind::invalid: return "floating-point error: invalid";
        case fault_kind::divide_by_zero: return "floating-point error: divide by zero";
        case fault_kind::overflow: return "floating-point error: overflow";
        case fault_kind::power_domain: return "**: DOMAIN error";
        case fault_kind::power_singularity: return "**: SING error";
        case fault_kind::power_overflow: return "**: OVERFLOW error";
        case fault_kind::cancelled: return "the analysis was cancelled";
    }
    return "floating-point error: invalid";
}

fault_kind raised_fault_kind() {
    const int raised = std::fetestexcept(fault_flags);
    // Flags accumulate and don't show which came first, so this order decides: overflow followed
    // by an invalid operation is reported as invalid.
    if (raised & FE_INVALID) return fault_kind::invalid;
    if (raised & FE_DIVBYZERO) return fault_kind::divide_by_zero;
    if (raised & FE_OVERFLOW) return fault_kind::overflow;
    return fault_kind::none;
}

analysis_float_environment::analysis_float_environment() {
    std::fegetenv(&callers_);
    // The default environment: round to nearest, every trap masked, no flag, and on x86-64
    // neither flush-to-zero nor denormals-are-zero.
    std::fesetenv(FE_DFL_ENV);
}

analysis_float_environment::~analysis_float_environment() { std::fesetenv(&callers_); }

}  // namespace mphi
