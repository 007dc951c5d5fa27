/*
 * Checks that a token either becomes a double or is given the one error code that fits it, and
 * that repeat counts are judged by stricter rules of their own. The first table covers both
 * outcomes of the conversion and compares the value only where no fault is expected. The second
 * asks only which error, if any, a count deserves; it refuses forms the conversion takes, such as
 * an exponent.
 */
#include "fileio/number_token.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "support/case_names.hpp"

namespace {

using code = mphi::error_code;
// For tokens that are well formed but too large for a double, such as 1.8e308, where the largest
// double is about 1.798e308.
constexpr code beyond = code::number_out_of_range;
constexpr code not_number = code::not_a_number;

struct token_case {
    const char* token;
    std::optional<code> fault;  // nothing when the token reads as a value
    // Compared only when fault is empty; the 0 in the faulty rows is a filler and says nothing
    // about what the conversion returns.
    double value;
};

void PrintTo(const token_case& c, std::ostream* out) { *out << c.token; }

class token_table : public ::testing::TestWithParam<token_case> {};

TEST_P(token_table, converts_or_names_the_error) {
    const mphi::token_value got = mphi::convert_token(GetParam().token);
    EXPECT_EQ(got.fault, GetParam().fault) << GetParam().token;
    if (!GetParam().fault) {
        // The comparison is exact, with no tolerance, so the conversion must give the very double
        // the compiler makes of the literal.
        EXPECT_EQ(got.value, GetParam().value) << GetParam().token;
    }
}

// The exponent may follow E, D or just a sign: 4137-1 is 4137 * 10^-1 = 413.7, and 2+4 is 20000.
// Too small a number becomes 0 without a fault, while too large a one is an error. The literal
// before "100" is closed first because a hex escape would otherwise swallow the digits after it.
INSTANTIATE_TEST_SUITE_P(
    forms, token_table,
    ::testing::Values(
        token_case{"5", {}, 5}, token_case{"5.", {}, 5}, token_case{".5", {}, 0.5},
        token_case{"-.5e1", {}, -5}, token_case{"1.5D2", {}, 150}, token_case{"1.5d2", {}, 150},
        token_case{"1.5E+3", {}, 1500}, token_case{"1.5-3", {}, 0.0015}, token_case{"2+4", {}, 20000},
        token_case{"00012", {}, 12}, token_case{"+7", {}, 7}, token_case{"4137-1", {}, 413.7},
        token_case{"30D0", {}, 30}, token_case{"3.0E2", {}, 300},
        token_case{"1e-999", {}, 0.0}, token_case{"4.9406564584124654e-324", {},
                                                 std::numeric_limits<double>::denorm_min()},
        token_case{"1.7976931348623157e308", {}, std::numeric_limits<double>::max()},
        // Many digits are read to the nearest double, not cut.
        token_case{"0.1000000000000000055511151231257827021181583404541015625000001", {}, 0.1},
        token_case{"1e999", beyond, 0}, token_case{"-1e999", beyond, 0},
        token_case{"1.8e308", beyond, 0}, token_case{"1.5x", not_number, 0},
        token_case{"abc", not_number, 0}, token_case{"T", not_number, 0},
        token_case{".", not_number, 0}, token_case{"+", not_number, 0},
        token_case{"-", not_number, 0}, token_case{"1.2.3", not_number, 0},
        token_case{"1e", not_number, 0}, token_case{"1e+", not_number, 0},
        token_case{"1.5-", not_number, 0}, token_case{"e5", not_number, 0},
        token_case{"1e5e", not_number, 0}, token_case{"1ee5", not_number, 0},
        token_case{"1e5.0", not_number, 0}, token_case{"0x10", not_number, 0},
        token_case{"inf", not_number, 0}, token_case{"nan", not_number, 0},
        token_case{"1)", not_number, 0}, token_case{"\xEF\xBB\xBF" "100", not_number, 0},
        token_case{"--5", not_number, 0}, token_case{"1E5D2", not_number, 0}),
    [](const auto& info) { return mphi::testing::case_name(info.index, info.param.token); });

// A sign is allowed and negative counts pass; the limits are those of a signed 32-bit integer,
// tried on both sides. An empty token or a lone + gives the same error as 0, whereas 1.0 is
// refused for its form although its value is whole.
TEST(repeat_count, accepts_whole_numbers_in_the_32_bit_range) {
    struct count_case {
        const char* token;
        std::optional<code> error;
    } cases[] = {
        {"3", {}},
        {"+3", {}},
        {"-3", {}},
        {"0003", {}},
        {"2147483647", {}},
        {"-2147483648", {}},
        {"2147483648", code::repeat_count_too_large},
        {"-2147483649", code::repeat_count_too_large},
        {"99999999999999999999999", code::repeat_count_too_large},
        {"1.0", code::repeat_count_not_whole},
        {"3x", code::repeat_count_not_whole},
        {"1e2", code::repeat_count_not_whole},
        {"0", code::repeat_count_zero},
        {"-0", code::repeat_count_zero},
        {"", code::repeat_count_zero},
        {"+", code::repeat_count_zero},
    };
    // The token is added to the message because all rows share one test; EXPECT lets the remaining
    // rows run after a failure.
    for (const auto& c : cases) EXPECT_EQ(mphi::repeat_count_error(c.token), c.error) << c.token;
}

}  // namespace
