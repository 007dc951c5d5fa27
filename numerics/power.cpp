#include "numerics/power.hpp"

#include <algorithm>
#include <cassert>

namespace mphi {

stepwise power(stepwise base, stepwise exponent) {
    const double x = base.value();
    const double y = exponent.value();
    if (first_fault() == fault_kind::none && y != 2.0) {
        switch (classify_power(x, y, 0.0)) {
            case power_failure::domain: note_fault(fault_kind::power_domain); break;
            case power_failure::singularity: note_fault(fault_kind::power_singularity); break;
            case power_failure::overflow:
            case power_failure::none: break;
        }
    }
    volatile double result = power(x, y);
    if (first_fault() == fault_kind::none && fault_flags_raised()) {
        // Finite arguments (a NaN or an infinity would have been recorded where it arose):
        // the only flag a valid pow or square can raise here is its overflow.
        note_fault(fault_kind::power_overflow);
    }
    return stepwise(result);
}

power_failure classify_power(double base, double exponent, double result) {
    if (base < 0.0 && std::trunc(exponent) != exponent) return power_failure::domain;
    if (base == 0.0 && exponent < 0.0) return power_failure::singularity;
    if (std::isinf(result)) return power_failure::overflow;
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
