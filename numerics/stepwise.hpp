#pragma once

#include <cmath>

#include "numerics/float_faults.hpp"

namespace mphi {

// A double whose every operation is followed by a test of the fault flags, so that the
// first operation that faults is recorded with its kind (see note_raised_fault). The
// values are those of plain double arithmetic, bit for bit: code written once for both
// (a template over the number type) runs fast on doubles and, to find a fault, again on
// stepwise numbers.
class stepwise {
public:
    constexpr stepwise(double value = 0.0) : value_(value) {}  // NOLINT: a double is one
    constexpr double value() const { return value_; }

    friend stepwise operator+(stepwise a, stepwise b) { return checked(a.value_ + b.value_); }
    friend stepwise operator-(stepwise a, stepwise b) { return checked(a.value_ - b.value_); }
    friend stepwise operator*(stepwise a, stepwise b) { return checked(a.value_ * b.value_); }
    friend stepwise operator/(stepwise a, stepwise b) { return checked(a.value_ / b.value_); }
    // A change of sign never faults.
    friend constexpr stepwise operator-(stepwise a) { return stepwise(-a.value_); }

    // A comparison raises the invalid flag only for a NaN, which some earlier operation
    // has already recorded.
    friend constexpr bool operator<(stepwise a, stepwise b) { return a.value_ < b.value_; }
    friend constexpr bool operator<=(stepwise a, stepwise b) { return a.value_ <= b.value_; }
    friend constexpr bool operator>(stepwise a, stepwise b) { return a.value_ > b.value_; }
    friend constexpr bool operator>=(stepwise a, stepwise b) { return a.value_ >= b.value_; }
    friend constexpr bool operator==(stepwise a, stepwise b) { return a.value_ == b.value_; }

private:
    double value_;
};

inline constexpr double value_of(double x) { return x; }
inline constexpr double value_of(stepwise x) { return x.value(); }

// The value held in single precision and widened again; the narrowing overflows beyond
// the float range.
inline double to_single(double x) { return static_cast<double>(static_cast<float>(x)); }
inline stepwise to_single(stepwise x) { return checked(to_single(x.value())); }

}  // namespace mphi
