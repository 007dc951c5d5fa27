/*
 * Pins the exact bytes of a run-time error report, and that its last CR LF survives a long file
 * name and message.
 */
#include "fileio/report_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(report_text, is_an_empty_line_the_error_and_the_message_with_cr_lf) {
    EXPECT_EQ(mphi::report_text('F', 6103, "READ", "input_2.txt", "record 7: \"1.5x\" is not a number").text(),
              "\r\nrun-time error F6103: READ(input_2.txt)\r\n- record 7: \"1.5x\" is not a number\r\n");
    // Without an operation and a file name the line says MATH.
    EXPECT_EQ(mphi::report_text('M', 6201, {}, {}, "**: DOMAIN error").text(),
              "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n");
    // The number is padded to four digits, so 17 becomes F0017.
    EXPECT_EQ(mphi::report_text('F', 17, "CLOSE", "output.txt", "x").text(),
              "\r\nrun-time error F0017: CLOSE(output.txt)\r\n- x\r\n");
}

TEST(report_text, keeps_its_line_end_whatever_the_message) {
    const std::string long_message(5000, 'm');
    const std::string text(mphi::report_text('F', 6103, "READ", std::string(259, 'n'), long_message).text());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
