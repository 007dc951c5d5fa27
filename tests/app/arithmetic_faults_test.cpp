// Whole runs that stop on an arithmetic fault: invalid operation, division by zero and
// overflow, found from the floating-point flags in every build (the sanitizer build
// included), and failed powers. Records written before the fault
// stay in their file; a result file that received no record keeps what it held before.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.hpp"

using mphi::testing::program_run;
using mphi::testing::read_file;

namespace {

// The recorded cracking beam with some of its records replaced (position 1 = axial load).
std::string beam_with(std::initializer_list<std::pair<int, const char*>> changes) {
    const char* values[] = {"100", "30", "1.2", "413.7", "300", "500", "40",
                            "40",  "35", "2",   "942.5", "402.1"};
    for (const auto& [position, value] : changes) values[position - 1] = value;
    std::string input;
    for (const char* value : values) input += std::string(value) + "\r\n";
    return input;
}

struct stop_case {
    const char* name;
    std::string input;
    std::string heading;  // the report's first two lines
    int output_records;   // records of output.txt written before the fault
    int curve_records;    // records of mom_curv.txt written before the fault
};

const std::string old_output = std::string(12, 'o') + "\r\n";
// Old curve content longer than any partial curve, so that a leftover would show.
const std::string old_curve = [] {
    std::string old;
    for (int i = 0; i < 40; ++i) old += std::string(50, 'c') + "\r\n";
    return old;
}();

const stop_case stop_cases[] = {
    // 0/0 in the width weighting of the concrete law.
    {"zero_width", beam_with({{5, "0"}}), "\r\nrun-time error M6101: MATH\r\n", 0, 0},
    // h / 2 = 0 divides the curvature of the crack-limit profile.
    {"zero_height", beam_with({{6, "0"}}), "\r\nrun-time error M6103: MATH\r\n", 0, 0},
    // A bar area of 1e300 takes the section's tangent stiffness beyond the double range
    // in the cracking search.
    {"huge_bar_area", beam_with({{11, "1e300"}}), "\r\nrun-time error M6104: MATH\r\n", 0, 0},
    // The yield strength is held in single precision: 1e300 overflows on the rounding.
    {"huge_yield_strength", beam_with({{4, "1e300"}}), "\r\nrun-time error M6104: MATH\r\n", 0, 0},
    // fc above 100 MPa makes the concrete law's exponent negative; the first curve point
    // (no curvature, no strain) then takes 0 to that power.
    {"first_curve_point", beam_with({{2, "130"}}), "\r\nrun-time error M6202: MATH\r\n", 4, 0},
    // A negative top bar area and a core weaker than the cover (K 0.95) let the strain run
    // away at the last curve point, where the concrete law's power overflows.
    {"last_curve_point",
     "0\r\n30\r\n0.95\r\n413.7\r\n350\r\n700\r\n40\r\n40\r\n35\r\n3\r\n637.1\r\n1328.7\r\n"
     "-1120.9\r\n",
     "\r\nrun-time error M6203: MATH\r\n", 4, 12},
};

// Whether the file is made of whole records of the given length, each ended by CR LF.
bool whole_records(const std::string& file, std::size_t length) {
    if (file.size() % length != 0) return false;
    for (std::size_t end = length; end <= file.size(); end += length) {
        if (file.compare(end - 2, 2, "\r\n") != 0 || file.find('\n', end - length) != end - 1) {
            return false;
        }
    }
    return true;
}

void PrintTo(const stop_case& c, std::ostream* out) { *out << c.name; }

class early_stop : public ::testing::TestWithParam<stop_case> {};

TEST_P(early_stop, reports_once_and_keeps_every_record_written_before) {
    const stop_case& c = GetParam();
    const program_run fresh = mphi::testing::run_with_input(c.input);
    const program_run over_old = mphi::testing::run_program(
        {{"input_2.txt", c.input}, {"output.txt", old_output}, {"mom_curv.txt", old_curve}});

    for (const program_run* run : {&fresh, &over_old}) {
        EXPECT_EQ(run->exit_status, 1);
        EXPECT_EQ(run->signal, 0);
        EXPECT_TRUE(mphi::testing::is_one_report(run->standard_error)) << run->standard_error;
        EXPECT_EQ(mphi::testing::report_heading(run->standard_error), c.heading);
        EXPECT_EQ(run->standard_output, "");
    }
    // In a fresh folder the result files hold exactly the records written before the fault.
    EXPECT_EQ(fresh.output.value_or("<missing>").size(), 27u * static_cast<unsigned>(c.output_records));
    EXPECT_EQ(fresh.mom_curv.value_or("<missing>").size(), 52u * static_cast<unsigned>(c.curve_records));
    EXPECT_TRUE(whole_records(fresh.output.value_or(""), 27));
    EXPECT_TRUE(whole_records(fresh.mom_curv.value_or(""), 52));
    // Over the files of an earlier run: the same records, nothing of the old content after
    // them; a file that received no record is untouched.
    EXPECT_EQ(over_old.output, c.output_records > 0 ? fresh.output : old_output);
    EXPECT_EQ(over_old.mom_curv, c.curve_records > 0 ? fresh.mom_curv : old_curve);
}

// Nobody reads the report when standard error is a pipe whose reader is gone; the run
// still closes its files with the records written before the fault, and ends with 1.
TEST(early_stop_unread, keeps_the_records_when_the_report_cannot_be_delivered) {
    const stop_case& c = stop_cases[std::size(stop_cases) - 1];
    const program_run delivered = mphi::testing::run_with_input(c.input);
    mphi::testing::scratch_directory directory;
    directory.write("input_2.txt", c.input);
    mphi::testing::run_options options;
    options.standard_error_unread = true;
    const program_run unread = mphi::testing::run_program_in(directory.path(), options);

    EXPECT_EQ(unread.signal, 0);
    EXPECT_EQ(unread.exit_status, 1);
    EXPECT_EQ(unread.output, delivered.output);
    EXPECT_EQ(unread.mom_curv, delivered.mom_curv);
    EXPECT_EQ(unread.mom_curv.value_or("").size(), 52u * static_cast<unsigned>(c.curve_records));
}

// The signal mask is inherited: a parent that blocked SIGFPE changes nothing, for no fault
// is ever a signal; each still ends with its report and records.
TEST(early_stop_blocked, reports_a_fault_when_the_parent_blocked_the_floating_point_signal) {
    for (const stop_case& c : stop_cases) {
        mphi::testing::scratch_directory directory;
        directory.write("input_2.txt", c.input);
        mphi::testing::run_options options;
        options.floating_point_signal_blocked = true;
        const program_run run = mphi::testing::run_program_in(directory.path(), options);

        EXPECT_EQ(run.signal, 0) << c.name;
        EXPECT_EQ(run.exit_status, 1) << c.name;
        EXPECT_EQ(mphi::testing::report_heading(run.standard_error), c.heading) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(all, early_stop, ::testing::ValuesIn(stop_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
