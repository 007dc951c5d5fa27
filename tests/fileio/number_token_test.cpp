#include "fileio/number_token.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "support/case_names.hpp"

namespace {

struct token_case {
    const char* token;
    int number;  // 0 when the token reads as a value
    double value;
};

void PrintTo(const token_case& c, std::ostream* out) { *out << c.token; }

class token_table : public ::testing::TestWithParam<token_case> {};

TEST_P(token_table, converts_or_names_the_error) {
    const mphi::token_value got = mphi::convert_token(GetParam().token);
    EXPECT_EQ(got.number, GetParam().number) << GetParam().token;
    if (GetParam().number == 0) {
        EXPECT_EQ(got.value, GetParam().value) << GetParam().token;
    }
}

INSTANTIATE_TEST_SUITE_P(
    forms, token_table,
    ::testing::Values(
        token_case{"5", 0, 5}, token_case{"5.", 0, 5}, token_case{".5", 0, 0.5},
        token_case{"-.5e1", 0, -5}, token_case{"1.5D2", 0, 150}, token_case{"1.5d2", 0, 150},
        token_case{"1.5E+3", 0, 1500}, token_case{"1.5-3", 0, 0.0015}, token_case{"2+4", 0, 20000},
        token_case{"00012", 0, 12}, token_case{"+7", 0, 7}, token_case{"4137-1", 0, 413.7},
        token_case{"30D0", 0, 30}, token_case{"3.0E2", 0, 300},
        token_case{"1e-999", 0, 0.0}, token_case{"4.9406564584124654e-324", 0,
                                                 std::numeric_limits<double>::denorm_min()},
        token_case{"1.7976931348623157e308", 0, std::numeric_limits<double>::max()},
        // Many digits are read to the nearest double, not cut.
        token_case{"0.1000000000000000055511151231257827021181583404541015625000001", 0, 0.1},
        token_case{"1e999", 6102, 0}, token_case{"-1e999", 6102, 0}, token_case{"1.8e308", 6102, 0},
        token_case{"1.5x", 6103, 0}, token_case{"abc", 6103, 0}, token_case{"T", 6103, 0},
        token_case{".", 6103, 0}, token_case{"+", 6103, 0}, token_case{"-", 6103, 0},
        token_case{"1.2.3", 6103, 0}, token_case{"1e", 6103, 0}, token_case{"1e+", 6103, 0},
        token_case{"1.5-", 6103, 0}, token_case{"e5", 6103, 0}, token_case{"1e5e", 6103, 0},
        token_case{"1ee5", 6103, 0}, token_case{"1e5.0", 6103, 0}, token_case{"0x10", 6103, 0},
        token_case{"inf", 6103, 0}, token_case{"nan", 6103, 0}, token_case{"1)", 6103, 0},
        token_case{"\xEF\xBB\xBF" "100", 6103, 0}, token_case{"--5", 6103, 0},
        token_case{"1E5D2", 6103, 0}),
    [](const auto& info) { return mphi::testing::case_name(info.index, info.param.token); });

TEST(repeat_count, accepts_whole_numbers_in_the_32_bit_range) {
    struct count_case {
        const char* token;
        int error;
    } cases[] = {
        {"3", 0},          {"+3", 0},          {"-3", 0},           {"0003", 0},
        {"2147483647", 0}, {"-2147483648", 0}, {"2147483648", 6100}, {"-2147483649", 6100},
        {"99999999999999999999999", 6100},     {"1.0", 6101},        {"3x", 6101},
        {"1e2", 6101},     {"0", 6502},        {"-0", 6502},         {"", 6502},
        {"+", 6502},
    };
    for (const auto& c : cases) EXPECT_EQ(mphi::repeat_count_error(c.token), c.error) << c.token;
}

}  // namespace
