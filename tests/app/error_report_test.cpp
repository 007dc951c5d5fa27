/*
 * Runs the fatal report in a death-test child process, because the call ends whatever process
 * makes it.
 */
#include "app/error_report.hpp"

#include <gtest/gtest.h>

namespace {

using report_death_test = ::testing::Test;

TEST(report_death_test, ends_the_run_with_status_1_and_the_report_on_standard_error) {
    // The expected text is a regular expression searched for in standard error, so literal
    // parentheses are escaped.
    EXPECT_EXIT(mphi::runtime_error_report(mphi::error_code::input_ends_early, "READ", "input_2.txt",
                                           "the end"),
                ::testing::ExitedWithCode(1), "run-time error F6501: READ\\(input_2.txt\\)\r\n- the end");
}

}  // namespace
