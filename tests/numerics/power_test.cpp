// The power names its failures from its arguments and, for an overflow, from the flags; the
// plain power raises the flag of each failure, so that a test of the flags after an
// evaluation sees it. These tests hold both to the verdicts of classify_power.
#include "numerics/power.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using mphi::fault_kind;

struct failing_power {
    const char* what;
    double base;
    double exponent;
    fault_kind fault;
    int flag;  // the flag the plain power raises
};

void PrintTo(const failing_power& p, std::ostream* out) { *out << p.what; }

const failing_power failing_powers[] = {
    {"negative_base_two_thirds", -3.0, 2.0 / 3.0, fault_kind::power_domain, FE_INVALID},
    {"negative_base_half", -1e-300, 0.5, fault_kind::power_domain, FE_INVALID},
    {"zero_base_negative_exponent", 0.0, -1.5, fault_kind::power_singularity, FE_DIVBYZERO},
    {"negative_zero_base_negative_exponent", -0.0, -2.0, fault_kind::power_singularity, FE_DIVBYZERO},
    {"pow_beyond_the_double_range", 10.0, 400.0, fault_kind::power_overflow, FE_OVERFLOW},
    {"mander_power_beyond_the_range", 1e300, 1.3, fault_kind::power_overflow, FE_OVERFLOW},
    {"square_beyond_the_range", 1e200, 2.0, fault_kind::power_overflow, FE_OVERFLOW},
    {"negative_square_beyond_the_range", -1e155, 2.0, fault_kind::power_overflow, FE_OVERFLOW},
};

class power_failure_test : public ::testing::TestWithParam<failing_power> {};

TEST_P(power_failure_test, is_named_by_the_stepwise_power_and_flagged_by_the_plain_one) {
    const failing_power& p = GetParam();
    {
        const mphi::analysis_scope scope;
        volatile double result = mphi::power(p.base, p.exponent);
        EXPECT_EQ(std::fetestexcept(mphi::fault_flags), p.flag);
        EXPECT_EQ(mphi::classify_power(p.base, p.exponent, result) != mphi::power_failure::none, true);
    }
    {
        const mphi::analysis_scope scope;
        (void)mphi::power(mphi::stepwise(p.base), mphi::stepwise(p.exponent));
        EXPECT_EQ(mphi::first_fault(), p.fault);
    }
}

INSTANTIATE_TEST_SUITE_P(all, power_failure_test, ::testing::ValuesIn(failing_powers),
                         [](const auto& info) { return std::string(info.param.what); });

// A fault before the power is the first one, whatever the power does.
TEST(stepwise_power, keeps_an_earlier_fault) {
    const mphi::analysis_scope scope;
    const mphi::stepwise big = mphi::stepwise(1e300) * 1e300;
    (void)mphi::power(mphi::stepwise(-2.0), mphi::stepwise(0.5));
    (void)big;
    EXPECT_EQ(mphi::first_fault(), fault_kind::overflow);
}

// A NaN or an infinite argument is no failure of the power: pow raises no flag for it, the
// judgement raises none either (its comparisons are quiet), and the stepwise power records
// nothing, whatever comes of the NaN later. A NaN strength once came out as an overflow of
// the power, read from the flag of a comparison.
struct passing_power {
    const char* what;
    double base;
    double exponent;
};

void PrintTo(const passing_power& p, std::ostream* out) { *out << p.what; }

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const passing_power non_finite_powers[] = {
    {"nan_base_half", nan, 0.5},
    {"nan_base_two_thirds", nan, 2.0 / 3.0},
    {"nan_square", nan, 2.0},
    {"nan_exponent", 30.0, nan},
    {"nan_exponent_of_a_negative_base", -3.0, nan},
    {"infinite_base_half", inf, 0.5},
    {"infinite_square", inf, 2.0},
    {"negative_infinite_base_half", -inf, 0.5},
    {"infinite_exponent", 0.5, inf},
};

class non_finite_power_test : public ::testing::TestWithParam<passing_power> {};

TEST_P(non_finite_power_test, raises_and_records_nothing) {
    const passing_power& p = GetParam();
    {
        const mphi::analysis_scope scope;
        const double result = mphi::power(p.base, p.exponent);
        const mphi::power_failure failure = mphi::classify_power(p.base, p.exponent, result);
        EXPECT_EQ(std::fetestexcept(mphi::fault_flags), 0);
        EXPECT_EQ(failure, std::isinf(result) && std::isfinite(p.base) && std::isfinite(p.exponent)
                               ? mphi::power_failure::overflow
                               : mphi::power_failure::none);
    }
    {
        const mphi::analysis_scope scope;
        (void)mphi::power(mphi::stepwise(p.base), mphi::stepwise(p.exponent));
        EXPECT_EQ(mphi::first_fault(), fault_kind::none);
    }
}

INSTANTIATE_TEST_SUITE_P(all, non_finite_power_test, ::testing::ValuesIn(non_finite_powers),
                         [](const auto& info) { return std::string(info.param.what); });

// The arguments the concrete law and the set-up give pow: strain ratios from 0 (and
// subnormal) to far beyond the peak, exponents r of the Mander curves from just above 1 to
// large, and the set-up's 0.5 and 2/3. On each, glibc's pow must raise none of the fault
// flags (only then is a flag after an evaluation a fault), and the stepwise power must give
// the bits of the plain one.
TEST(power, raises_no_fault_flag_on_valid_arguments) {
    std::vector<double> bases = {0.0, std::numeric_limits<double>::denorm_min(), 1e-310,
                                 std::numeric_limits<double>::min(), 1e-200, 1.0};
    for (double x = 1e-6; x < 5e3; x *= 1.0137) bases.push_back(x);
    std::vector<double> exponents = {0.5, static_cast<double>(2.0f / 3.0f), 2.0};
    for (double r = 1.0000001; r < 300; r *= 1.091) exponents.push_back(r);

    const mphi::analysis_scope scope;
    for (double x : bases) {
        for (double r : exponents) {
            volatile double value = mphi::power(x, r);
            if (std::isinf(value)) {  // a genuine overflow
                mphi::clear_fault_flags();
                continue;
            }
            ASSERT_EQ(std::fetestexcept(mphi::fault_flags), 0) << "pow(" << x << ", " << r << ")";
            ASSERT_EQ(std::bit_cast<std::uint64_t>(
                          mphi::power(mphi::stepwise(x), mphi::stepwise(r)).value()),
                      std::bit_cast<std::uint64_t>(static_cast<double>(value)))
                << "power(" << x << ", " << r << ")";
            ASSERT_EQ(mphi::first_fault(), fault_kind::none);
        }
    }
}

// The quiet-range batch: bases in [0, 1000], any length (the calls go eight at a time); an
// exponent outside (1, 64], or a square, goes value by value.
TEST(power_each_bounded, gives_the_bits_of_power_value_by_value) {
    for (double exponent : {1.0000001, 1.37, 2.0, 3.0, 31.9, 64.0, 0.5, 70.0}) {
        for (std::size_t length : {0u, 1u, 3u, 4u, 5u, 8u, 9u, 17u, 40u}) {
            std::vector<double> values;
            for (std::size_t i = 0; i < length; ++i) values.push_back(i == 0 ? 0.0 : 1000.0 / (i * 1.3));
            std::vector<double> expected;
            for (double x : values) expected.push_back(mphi::power(x, exponent));
            mphi::power_each_bounded(values, exponent);
            for (std::size_t i = 0; i < length; ++i) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(values[i]), std::bit_cast<std::uint64_t>(expected[i]))
                    << exponent << " " << length << " " << i;
            }
        }
    }
}

TEST(power, is_the_library_power_and_an_exact_square) {
    EXPECT_EQ(mphi::power(30.0, 0.5), std::pow(30.0, 0.5));
    EXPECT_EQ(mphi::power(22.0, static_cast<double>(2.0f / 3.0f)), std::pow(22.0, static_cast<double>(2.0f / 3.0f)));
    const double x = 0.1 + 1e-17;
    EXPECT_EQ(mphi::power(x, 2.0), x * x);
    EXPECT_EQ(mphi::power(-3.0, 2.0), 9.0);
    EXPECT_EQ(mphi::power(-2.0, 3.0), -8.0);
    EXPECT_EQ(mphi::power(0.0, 1.7), 0.0);
    EXPECT_EQ(mphi::power(0.0, 0.0), 1.0);
    // An underflow is not a failure: the tiny result is used.
    EXPECT_EQ(mphi::power(1e-200, 2.0), 1e-200 * 1e-200);
}

TEST(power, classifies_its_failures_from_the_arguments_and_the_result) {
    using mphi::power_failure;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(mphi::classify_power(-22.0, 0.6666666865348816, 0.0), power_failure::domain);
    EXPECT_EQ(mphi::classify_power(-1.0, 0.5, 0.0), power_failure::domain);
    EXPECT_EQ(mphi::classify_power(-2.0, 3.0, -8.0), power_failure::none);
    EXPECT_EQ(mphi::classify_power(0.0, -1.5, inf), power_failure::singularity);
    EXPECT_EQ(mphi::classify_power(10.0, 400.0, inf), power_failure::overflow);
    EXPECT_EQ(mphi::classify_power(1e-300, 2.0, 0.0), power_failure::none);
}

}  // namespace
