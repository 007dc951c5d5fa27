// Whole runs on faulty input files: the exact report, exit status 1, and result files
// that received no record.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/program_run.hpp"

namespace {

using mphi::testing::program_run;
using mphi::testing::run_program;
using mphi::testing::run_with_input;

// The lightly loaded 300 x 500 beam, one number per line.
std::vector<std::string> beam_lines() {
    // Index 9 holds the number of bar rows, 2, and the two bar areas follow it. Indexes count from
    // 0 and records from 1, so index 3 is record 4 in the reports.
    return {"100", "30", "1.2", "413.7", "300", "500", "40", "40", "35", "2", "942.5", "402.1"};
}

// The last line gets its end too. Adding one more "\n" to the result therefore makes an empty
// record 13 after the beam's 12 numbers.
std::string joined(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::string bytes;
    for (const auto& line : lines) bytes += line + end;
    return bytes;
}

// Replaces one record of the valid beam so that the fault under test is the only one. The index
// counts from 0 and must be below 12.
std::string with_line(std::size_t index, const std::string& text) {
    auto lines = beam_lines();
    lines[index] = text;
    return joined(lines);
}

// The name serves as the test's name as well as its printed form, so it must be unique and made of
// letters, digits and underscores.
struct faulty_input {
    const char* name;
    std::string input;
    std::string report;  // the whole standard error
};

// The case's name in place of its bytes (which hold pointers) in the test's listing.
void PrintTo(const faulty_input& c, std::ostream* out) { *out << c.name; }

// Each case is a complete input text together with the exact report it must cause.
class faulty_input_run : public ::testing::TestWithParam<faulty_input> {};

TEST_P(faulty_input_run, stops_with_its_report_before_any_record) {
    const program_run run = run_with_input(GetParam().input);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.standard_error, GetParam().report);
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.output, "") << "created by the opening, never written";
    // Comparing with "" demands a file that exists and is empty; a missing file holds no value and
    // would compare unequal.
    EXPECT_EQ(run.mom_curv, "");
}

// Builds the report of a fault met while reading: "6103" gives a first line with F6103 and
// READ(input_2.txt), then the message after a dash. The math reports have another heading and are
// written out in the table.
std::string read_fault(const std::string& number, const std::string& message) {
    return "\r\nrun-time error F" + number + ": READ(input_2.txt)\r\n- " + message + "\r\n";
}

// The beam's 12 numbers and 9 more make 21, so record 21 is the first one too many. The byte order
// mark is a literal of its own because digits directly after \xBF would be read as part of the
// escape. The empty input gives no row count either, yet it ends with the math report: the
// strength is used before the row count is checked, and an edit that swaps the two changes this
// case.
INSTANTIATE_TEST_SUITE_P(
    reports, faulty_input_run,
    ::testing::Values(
        faulty_input{"not_a_number", with_line(3, "413.7x"),
                     read_fault("6103", "record 4: \"413.7x\" is not a number")},
        faulty_input{"beyond_double_range", with_line(4, "3e400"),
                     read_fault("6102", "record 5: \"3e400\" is beyond the range of a double")},
        faulty_input{"blank_line_after_the_last_value", joined(beam_lines()) + "\n",
                     read_fault("6501", "the input file ends after record 13 where a value is still sought")},
        faulty_input{"blank_record_of_spaces_at_the_end", joined(beam_lines()) + "   ",
                     read_fault("6501", "the input file ends after record 13 where a value is still sought")},
        faulty_input{"zero_repeat_count", with_line(2, "0*1.2"),
                     read_fault("6502", "record 3: repeat count \"0*\" is zero")},
        faulty_input{"quoted_text", with_line(1, "'thirty'"),
                     read_fault("6504", "record 2: quoted text or a parenthesised pair where a number is expected")},
        faulty_input{"byte_order_mark", "\xEF\xBB\xBF" + joined(beam_lines()),
                     read_fault("6103", "record 1: \"\\xEF\\xBB\\xBF100\" is not a number")},
        faulty_input{"twenty_one_numbers", joined(beam_lines()) + joined({"1", "2", "3", "4", "5", "6", "7", "8", "9"}),
                     read_fault("6600", "record 21: more than 20 numbers in the input file")},
        faulty_input{"eleven_bar_rows", with_line(9, "11"),
                     read_fault("6601", "record 10: the number of bar rows reads 11; it must be 1 to 10")},
        faulty_input{"no_bar_rows", with_line(9, "0.4"),
                     read_fault("6601", "record 10: the number of bar rows reads 0.4; it must be 1 to 10")},
        faulty_input{"bar_rows_not_given", joined({"100", "30", "1.2", "413.7", "300", "500"}),
                     read_fault("6601", "the number of bar rows is not given; it must be 1 to 10")},
        faulty_input{"strength_below_8", with_line(1, "7.5"),
                     "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n"},
        faulty_input{"negative_strength", with_line(1, "-30"),
                     "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n"},
        faulty_input{"empty_input", "", "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(input_reading, twenty_numbers_and_null_values_after_them_are_accepted) {
    // Ten rows fill the list exactly; a comma record and blank records after it are no numbers.
    const std::string ten_rows = joined({"800", "40", "1.5", "500", "500", "800", "60", "60", "45", "10", "1963", "402",
                                         "402", "402", "402", "402", "402", "402", "402", "1963", ",", "", "/"});
    // Ten values up to and including the row count of 10, then ten bar areas, make exactly the 20
    // numbers allowed. The blank record passes here because "/" follows it, whereas a blank record
    // at the very end of the file is refused with F6501.
    const program_run run = run_with_input(ten_rows);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
}

TEST(input_reading, a_missing_input_file_is_created_empty_and_ends_with_the_domain_report) {
    // With no files given the folder starts without input_2.txt, and the run must end just as it
    // does for the empty input above.
    const program_run run = run_program({});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.standard_error, "\r\nrun-time error M6201: MATH\r\n- **: DOMAIN error\r\n");
    EXPECT_EQ(run.input, "");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.mom_curv, "");
}

TEST(input_reading, result_files_that_receive_no_record_keep_their_content) {
    // "abc" in record 4 stops the run during reading, when the result files may be open but have
    // received nothing. Opening them must therefore not cut off what they hold.
    const program_run run = run_program({{"input_2.txt", with_line(3, "abc")},
                                         {"output.txt", "results of an earlier run\r\n"},
                                         {"mom_curv.txt", "curve of an earlier run\r\n"}});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, "results of an earlier run\r\n");
    EXPECT_EQ(run.mom_curv, "curve of an earlier run\r\n");
}

TEST(input_reading, line_ends_notes_and_number_forms_do_not_change_the_results) {
    const program_run plain = run_with_input(joined(beam_lines()));
    // The reference run must succeed first, or the variants could agree with it merely by failing
    // in the same way.
    ASSERT_EQ(plain.exit_status, 0);
    // The third text mixes the forms: 4137-1 is 4137 with exponent -1, thus 413.7, .4D2 is 40, and
    // words or a slash after a number are passed over. 3*942.5 must count as a single 942.5, since
    // the next bar area is taken from the next record.
    const std::vector<std::string> variants = {
        joined(beam_lines(), "\r\n"),
        joined(beam_lines()).substr(0, joined(beam_lines()).size() - 1),  // no final line end
        "100 kN axial\n30,\n\n1.2\n4137-1\n3.0E2\n500.\n40 / bottom\n.4D2\n35\t\n2\n3*942.5\n402.1",
    };
    // The input is printed with a failure because the variants have no names of their own.
    for (const auto& input : variants) {
        const program_run run = run_with_input(input);
        EXPECT_EQ(run.exit_status, 0) << input << run.standard_error;
        EXPECT_EQ(run.output, plain.output) << input;
        EXPECT_EQ(run.mom_curv, plain.mom_curv) << input;
    }
}

TEST(input_reading, a_repeat_count_at_the_end_of_a_line_loses_no_number) {
    // "3*" gives no value for the side cover, which stays 0; the row count is read from
    // the very next record.
    const program_run with_repeat = run_with_input(with_line(8, "3*"));
    // The same beam with an explicit 0 is the reference. Were the record after "3*" skipped, the
    // row count would be read as 942.5 instead of 2 and refused as not being 1 to 10.
    const program_run with_zero = run_with_input(with_line(8, "0"));
    ASSERT_EQ(with_zero.exit_status, 0);
    EXPECT_EQ(with_repeat.exit_status, 0) << with_repeat.standard_error;
    EXPECT_EQ(with_repeat.output, with_zero.output);
    EXPECT_EQ(with_repeat.mom_curv, with_zero.mom_curv);
}

}  // namespace
