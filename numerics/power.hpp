#pragma once

#include <cmath>
#include <span>

#include "numerics/stepwise.hpp"

namespace mphi {

// x^y through the C library's pow; an exponent of exactly 2 is the correctly rounded square
// x * x, formed exactly as an optimising compiler folds pow(x, 2.0), so that Debug and
// Release builds agree to the last bit. A failure raises its flag as pow does (a negative
// base with an exponent that is not whole: invalid; zero with a negative exponent: division
// by zero; a result beyond the range: overflow); the stepwise form names it.
inline double power(double base, double exponent) {
    return exponent == 2.0 ? base * base : std::pow(base, exponent);
}

// The power judged as it is formed: DOMAIN and SING from the arguments, before anything is
// computed (a square has neither), OVERFLOW from the flags after it.
stepwise power(stepwise base, stepwise exponent);

enum class power_failure { none, domain, singularity, overflow };

// How a power x^y failed, judged from its arguments and its result, without raising a flag:
// a NaN argument is no failure of the power (it is one of the operation that formed it).
power_failure classify_power(double base, double exponent, double result);

// Each value v becomes power(v, exponent), in order. For the powers of one run of strips:
// bases in [0, 1000] and exponents in (1, 64] cannot fail there (checked in builds with
// assertions), and the calls go eight a turn.
void power_each_bounded(std::span<double> values, double exponent);

}  // namespace mphi
