/*
 * Pins the text of a run-time error report and the sorting of power failures. The report tests
 * compare texts from report_text, and a death test lets runtime_error_report end a child process.
 * The power tests set mphi::power against std::pow and plain multiplication, and give
 * classify_power fixed arguments and results.
 */
#include "fileio/error_report.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "numerics/power.hpp"

namespace {

TEST(report_text, is_an_empty_line_the_error_and_the_message_with_cr_lf) {
    EXPECT_EQ(mphi::report_text('F', 6103, "READ", "input_2.txt", "record 7: \"1.5x\" is not a number").text(),
              "\r\nrun-time error F6103: READ(input_2.txt)\r\n- record 7: \"1.5x\" is not a number\r\n");
    // With no operation and no file name the head line ends in MATH, without parentheses.
    EXPECT_EQ(mphi::report_text('M', 6201, {}, {}, "**: DOMAIN error").text(),
              "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n");
    EXPECT_EQ(mphi::report_text('F', 17, "CLOSE", "output.txt", "x").text(),
              "\r\nrun-time error F0017: CLOSE(output.txt)\r\n- x\r\n");
}

TEST(report_text, keeps_its_line_end_whatever_the_message) {
    // Only the last two bytes are compared, so the test holds whether or not a long text is cut.
    const std::string long_message(5000, 'm');
    const std::string text(mphi::report_text('F', 6103, "READ", std::string(259, 'n'), long_message).text());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(power, is_the_library_power_and_an_exact_square) {
    EXPECT_EQ(mphi::power(30.0, 0.5), std::pow(30.0, 0.5));
    EXPECT_EQ(mphi::power(22.0, static_cast<double>(2.0f / 3.0f)), std::pow(22.0, static_cast<double>(2.0f / 3.0f)));
    // 1e-17 is over half the spacing of doubles near 0.1 (about 1.39e-17), so x is the next double
    // above 0.1.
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
    // An infinite result is a singularity for a base of zero, but an overflow for 10 to the power
    // 400.
    EXPECT_EQ(mphi::classify_power(0.0, -1.5, inf), power_failure::singularity);
    EXPECT_EQ(mphi::classify_power(10.0, 400.0, inf), power_failure::overflow);
    EXPECT_EQ(mphi::classify_power(1e-300, 2.0, 0.0), power_failure::none);
}

using report_death_test = ::testing::Test;

TEST(report_death_test, ends_the_run_with_status_1_and_the_report_on_standard_error) {
    EXPECT_EXIT(mphi::runtime_error_report('F', 6501, "READ", "input_2.txt", "the end"),
                ::testing::ExitedWithCode(1), "run-time error F6501: READ\\(input_2.txt\\)\r\n- the end");
}

}  // namespace
