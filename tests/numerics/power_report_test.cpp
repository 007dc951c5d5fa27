// The power judges its failures from its arguments and, for an overflow, from the trap (or
// the infinite result when the traps are off); these tests hold it to the verdicts of
// classify_power, report for report, with and without the traps.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "numerics/float_environment.hpp"

namespace {

struct failing_power {
    const char* what;
    double base;
    double exponent;
    const char* report;  // the whole error report, as written to standard error
};

void PrintTo(const failing_power& p, std::ostream* out) { *out << p.what; }

const char* const domain_report = "\r\nrun-time error M6201: MATH\r\n- \\*\\*: DOMAIN error\r\n";
const char* const sing_report = "\r\nrun-time error M6202: MATH\r\n- \\*\\*: SING error\r\n";
const char* const overflow_report = "\r\nrun-time error M6203: MATH\r\n- \\*\\*: OVERFLOW error\r\n";

const failing_power failing_powers[] = {
    {"negative_base_two_thirds", -3.0, 2.0 / 3.0, domain_report},
    {"negative_base_half", -1e-300, 0.5, domain_report},
    {"zero_base_negative_exponent", 0.0, -1.5, sing_report},
    {"negative_zero_base_negative_exponent", -0.0, -2.0, sing_report},
    {"pow_beyond_the_double_range", 10.0, 400.0, overflow_report},
    {"mander_power_beyond_the_range", 1e300, 1.3, overflow_report},
    {"square_beyond_the_range", 1e200, 2.0, overflow_report},
    {"negative_square_beyond_the_range", -1e155, 2.0, overflow_report},
};

class power_failure_test : public ::testing::TestWithParam<failing_power> {};

TEST_P(power_failure_test, reports_with_the_traps_on) {
    const failing_power& p = GetParam();
    EXPECT_EXIT(
        {
            mphi::init_float_environment();
            volatile double result = mphi::power(p.base, p.exponent);
            (void)result;
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), std::string("^") + p.report + "$");
}

TEST_P(power_failure_test, reports_the_same_with_the_traps_off) {
    const failing_power& p = GetParam();
    EXPECT_EXIT(
        {
            volatile double result = mphi::power(p.base, p.exponent);
            (void)result;
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), std::string("^") + p.report + "$");
}

INSTANTIATE_TEST_SUITE_P(all, power_failure_test, ::testing::ValuesIn(failing_powers),
                         [](const auto& info) { return std::string(info.param.what); });

// A power that fails leaves no flag behind for the next fault: an overflow after a good
// power is a plain floating-point overflow.
TEST(power_flag, is_clear_after_a_power) {
    EXPECT_EXIT(
        {
            mphi::init_float_environment();
            volatile double big = mphi::power(1e150, 2.0);
            volatile double product = big * big;
            (void)product;
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "^\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n$");
}

// The arguments the concrete law and the set-up give pow: strain ratios from 0 (and
// subnormal) to far beyond the peak, exponents r of the Mander curves from just above 1 to
// large, and the set-up's 0.5 and 2/3. On each, glibc's pow must raise none of the trapped
// flags, and power (traps on, no holding) must give the bits of the held library call.
TEST(power_flag, glibc_pow_raises_no_trapped_flag_on_valid_arguments) {
    std::vector<double> bases = {0.0, std::numeric_limits<double>::denorm_min(), 1e-310,
                                 std::numeric_limits<double>::min(), 1e-200, 1.0};
    for (double x = 1e-6; x < 5e3; x *= 1.0137) bases.push_back(x);
    std::vector<double> exponents = {0.5, static_cast<double>(2.0f / 3.0f), 2.0};
    for (double r = 1.0000001; r < 300; r *= 1.091) exponents.push_back(r);

    std::feclearexcept(FE_ALL_EXCEPT);
    for (double x : bases) {
        for (double r : exponents) {
            if (std::isinf(mphi::raw_power(x, r))) continue;  // a genuine overflow
            volatile double value = std::pow(x, r);
            (void)value;
            ASSERT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0)
                << "pow(" << x << ", " << r << ")";
        }
    }

    mphi::init_float_environment();
    for (double x : bases) {
        for (double r : exponents) {
            const double held = mphi::raw_power(x, r);
            if (std::isinf(held)) continue;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(mphi::power(x, r)),
                      std::bit_cast<std::uint64_t>(held))
                << "power(" << x << ", " << r << ")";
        }
    }
    fedisableexcept(FE_ALL_EXCEPT);
    std::feclearexcept(FE_ALL_EXCEPT);
}

// The batch form of one run of strips: the same bits as power() value by value, and the
// first failing value reports first, whatever fails after it.
TEST(power_each, gives_the_bits_of_power_value_by_value) {
    for (double exponent : {1.37, 2.0, 3.0, 0.5}) {
        std::vector<double> values;
        for (double x = 0.0; x < 120.0; x = x * 1.7 + 1e-9) values.push_back(x);
        std::vector<double> expected;
        for (double x : values) expected.push_back(mphi::power(x, exponent));
        mphi::power_each(values, exponent);
        for (std::size_t i = 0; i < values.size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(values[i]), std::bit_cast<std::uint64_t>(expected[i]))
                << exponent << " " << i;
        }
    }
}

// The quiet-range batch: bases in [0, 1000], any length (the calls go four at a time); an
// exponent outside (1, 64], or a square, is handed to power_each with its checks.
TEST(power_each_bounded, gives_the_bits_of_power_value_by_value) {
    for (double exponent : {1.0000001, 1.37, 2.0, 3.0, 31.9, 64.0, 0.5, 70.0}) {
        for (std::size_t length : {0u, 1u, 3u, 4u, 5u, 9u, 40u}) {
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

TEST(power_each_bounded, leaves_other_exponents_to_the_checked_batch) {
    EXPECT_EXIT(
        {
            mphi::init_float_environment();
            std::vector<double> values(2, 0.0);
            mphi::power_each_bounded(values, -1.5);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), std::string("^") + sing_report + "$");
}

TEST(power_each, reports_the_first_failing_value) {
    struct batch {
        std::vector<double> values;
        double exponent;
        const char* report;
    } batches[] = {
        {{2.0, -1.0, 1e300}, 1.5, domain_report},   // DOMAIN before the later overflow
        {{2.0, 1e300, -1.0}, 1.5, overflow_report},  // the overflow comes first
        {{1.0, 0.0, -1.0}, -1.5, sing_report},
        {{1.0, -1.0, 1e200}, 2.0, overflow_report},  // a negative square is no failure
    };
    for (const batch& b : batches) {
        EXPECT_EXIT(
            {
                mphi::init_float_environment();
                std::vector<double> values = b.values;
                mphi::power_each(values, b.exponent);
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), std::string("^") + b.report + "$");
    }
}

}  // namespace
