/*
 * Checks how a double becomes text and how such texts are set into records. A table fixes the
 * exact text for each form: fixed notation for magnitudes from 1 to just below 1e7, exponent
 * notation for other finite values, zero included. A sweep over nearly the whole double range then
 * checks that no text outgrows field_width. The record tests rely on that bound, since each value
 * is set to the right in a field of fixed width, and they compare whole lines, blanks and line
 * ends included.
 */
#include "fileio/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "support/case_names.hpp"

namespace {

// A value and its exact text. The unnamed namespace keeps this type apart from the text_case of
// the input file tests, which has other members.
struct text_case {
    double value;
    const char* text;
};

// Shows the expected text for a failing row; it must stay in the namespace of text_case for
// GoogleTest to find it.
void PrintTo(const text_case& c, std::ostream* out) { *out << c.text; }

class number_text_table : public ::testing::TestWithParam<text_case> {};

TEST_P(number_text_table, gives_sixteen_digits_in_the_form_of_the_magnitude) {
    EXPECT_EQ(mphi::number_text(GetParam().value), GetParam().text);
}

// Digits beyond the sixteenth are written as zeros: 123456.78901234567 is rounded to
// 123456.7890123457 and then filled up to 15 decimals. The exponent has three digits, and neither
// -0.0 nor a negative NaN shows its sign.
INSTANTIATE_TEST_SUITE_P(
    fixed_and_exponent_forms, number_text_table,
    ::testing::Values(
        text_case{1.0, "1.000000000000000"}, text_case{-2.5, "-2.500000000000000"},
        text_case{123.456, "123.456000000000000"},
        text_case{123456.78901234567, "123456.789012345700000"},
        text_case{1234567.0, "1234567.000000000000000"},
        text_case{-1234567.5, "-1234567.500000000000000"},
        text_case{9999999.99999999, "9999999.999999991000000"},
        text_case{1.0e7, "1.000000000000000E+007"}, text_case{12345678.0, "1.234567800000000E+007"},
        text_case{99999999.9, "9.999999990000001E+007"}, text_case{0.5, "5.000000000000000E-001"},
        text_case{0.1, "1.000000000000000E-001"},
        text_case{0.9999999999999999, "9.999999999999999E-001"},
        text_case{-0.001, "-1.000000000000000E-003"}, text_case{0.0, "0.000000000000000E+000"},
        text_case{-0.0, "0.000000000000000E+000"}, text_case{1.0e-100, "1.000000000000000E-100"},
        text_case{6.02e23, "6.020000000000000E+023"},
        text_case{std::numeric_limits<double>::max(), "1.797693134862316E+308"},
        text_case{std::numeric_limits<double>::denorm_min(), "4.940656458412465E-324"},
        // Digits 17 rounded half up to 16: ...25 becomes ...3, not the even ...2.
        text_case{0.12345678901234525, "1.234567890123453E-001"},
        // A carry through every digit raises the exponent.
        text_case{9.99999999999999995e-5, "1.000000000000000E-004"},
        // The largest doubles of the fixed form.
        text_case{std::nextafter(1.0e7, 0.0), "9999999.999999998000000"},
        text_case{-std::nextafter(1.0e7, 0.0), "-9999999.999999998000000"},
        text_case{std::nextafter(1.0, 2.0), "1.000000000000000"},
        text_case{-531020.0393553742, "-531020.039355374200000"},
        // No analysis writes these; a caller of the library may hand them over.
        text_case{std::numeric_limits<double>::infinity(), "Infinity"},
        text_case{-std::numeric_limits<double>::infinity(), "-Infinity"},
        text_case{std::numeric_limits<double>::quiet_NaN(), "NaN"},
        text_case{-std::numeric_limits<double>::quiet_NaN(), "NaN"}),
    [](const auto& info) { return mphi::testing::case_name(info.index, info.param.text); });

TEST(number_text, is_never_longer_than_its_field) {
    // Starts among the subnormals and multiplies by 7.3, about 716 steps, so mantissas vary while
    // all magnitudes are crossed. The last multiplication may overflow to infinity, which merely
    // ends the loop.
    for (double v = 1e-310; v < 1e308; v *= 7.3) {
        // The neighbouring doubles on either side are tried as well, because they tend to have
        // long digit strings.
        for (double signed_v : {v, -v, std::nextafter(v, 0.0), -std::nextafter(v, std::numeric_limits<double>::infinity())}) {
            EXPECT_LE(mphi::number_text(signed_v).size(), mphi::field_width) << signed_v;
        }
    }
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(number_record, lays_out_fields_of_24_columns_with_cr_lf) {
    const double one[] = {1.0};
    EXPECT_EQ(mphi::number_record(one), blanks(8) + "1.000000000000000\r\n");
    // 27 is one leading blank, a field of 24 columns and CR LF. The text has 17 characters, so 8
    // blanks come before it: the leading one and 7 of padding.
    EXPECT_EQ(mphi::number_record(one).size(), 27u);

    const double two[] = {0.5, 2.5};
    EXPECT_EQ(mphi::number_record(two),
              blanks(3) + "5.000000000000000E-001" + blanks(8) + "2.500000000000000\r\n");
    // Two values take 2 * 25 columns, and CR LF is written once at the end: 52.
    EXPECT_EQ(mphi::number_record(two).size(), 52u);

    const double negative_and_small[] = {-123.456, 0.00001};
    EXPECT_EQ(mphi::number_record(negative_and_small),
              blanks(5) + "-123.456000000000000" + blanks(3) + "1.000000000000000E-005\r\n");

    const double zero[] = {0.0};
    EXPECT_EQ(mphi::number_record(zero), blanks(3) + "0.000000000000000E+000\r\n");

    // This text has 24 characters and fills its field, so only the leading blank is left. That
    // blank is what keeps two such values from running together.
    const double widest[] = {-1234567.5};
    EXPECT_EQ(mphi::number_record(widest), " -1234567.500000000000000\r\n");
}

TEST(number_record, starts_a_new_record_after_three_values) {
    // The first three values fill one record of 3 * 25 columns; the fourth goes on a record of its
    // own, laid out like any other and ended by its own CR LF.
    const double four[] = {1.0, 2.0, 3.0, 4.0};
    EXPECT_EQ(mphi::number_record(four), blanks(8) + "1.000000000000000" + blanks(8) + "2.000000000000000" +
                                             blanks(8) + "3.000000000000000\r\n" + blanks(8) +
                                             "4.000000000000000\r\n");
}

}  // namespace
