#include "numerics/power.hpp"

#include <algorithm>
#include <cassert>

namespace mphi {

stepwise power(stepwise base, stepwise exponent) {
    const double x = base.value();
    const double y = exponent.value();
    // A flag raised before the power is the fault of the operation that raised it.
    note_raised_fault();
    if (first_fault() == fault_kind::none && y != 2.0) {
        switch (classify_power(x, y, 0.0)) {
            case power_failure::domain: note_fault(fault_kind::power_domain); break;
            case power_failure::singularity: note_fault(fault_kind::power_singularity); break;
            case power_failure::overflow:
            case power_failure::none: break;
        }
    }
    volatile double result = power(x, y);
    // What pow (or the square) raised itself. With the domain and the singularity judged
    // from the arguments, that is an overflow; a NaN argument raises nothing and goes on.
    if (first_fault() == fault_kind::none && std::fetestexcept(FE_OVERFLOW)) {
        note_fault(fault_kind::power_overflow);
    }
    note_raised_fault();
    return stepwise(result);
}

// Only what pow raises itself counts: for a NaN or an infinite argument pow raises nothing
// (pow(-inf, 0.5) is +inf, pow(inf, 2) is inf, pow(-3, NaN) is NaN). The comparisons are
// the quiet ones, so that a NaN raises no flag here that would be read as the power's.
power_failure classify_power(double base, double exponent, double result) {
    const bool finite = std::isfinite(base) && std::isfinite(exponent);
    if (finite && base < 0.0 && std::trunc(exponent) != exponent) return power_failure::domain;
    if (base == 0.0 && std::isless(exponent, 0.0)) return power_failure::singularity;
    if (finite && std::isinf(result)) return power_failure::overflow;
    return power_failure::none;
}

void power_each_bounded(std::span<double> values, double exponent) {
    if (!(exponent > 1.0 && exponent <= 64.0) || exponent == 2.0) {
        for (double& value : values) value = power(value, exponent);
        return;
    }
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
}

}  // namespace mphi
