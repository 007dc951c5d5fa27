// The program's options: the parser as a value, then the program with them. An option
// that is refused touches no file; --check reads and warns but analyses and writes nothing;
// without options the program is as it always was (the other end-to-end tests).
#include "app/program_options.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "mphi/input_file.hpp"
#include "mphi/mphi.hpp"
#include "support/program_run.hpp"

namespace fs = std::filesystem;

namespace mphi {
namespace {

// One row of the parser table. When problem is not empty the parser must give no options, so help
// and check are then not compared and stand as false.
struct parse_case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // The views point at string literals, which live as long as the program, so copying a row
    // leaves no view dangling.
    std::vector<std::string_view> arguments;
    const char* problem;  // "" when the options are taken
    bool help;
    bool check;
};

// The rows fix the exact wording of each refusal. Order matters in two of them: {"--check",
// "--bogus"} is refused although the first option is good, and {"--help", "--check"} names --check
// although it comes second.
const parse_case parse_cases[] = {
    {"none", {}, "", false, false},
    {"help", {"--help"}, "", true, false},
    {"check", {"--check"}, "", false, true},
    {"unknown", {"--full-response"}, "unknown option --full-response", false, false},
    {"single_dash", {"-check"}, "unexpected argument \"-check\"", false, false},
    {"plain_word", {"input_2.txt"}, "unexpected argument \"input_2.txt\"", false, false},
    {"double_dash_alone", {"--"}, "unexpected argument \"--\"", false, false},
    {"flag_with_value", {"--check=yes"}, "--check takes no value", false, false},
    {"twice", {"--help", "--help"}, "--help given twice", false, false},
    {"check_with_another", {"--help", "--check"}, "--check stands alone", false, false},
    {"unknown_after_a_good_one", {"--check", "--bogus"}, "unknown option --bogus", false, false},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// parse_case. Without it a failing row would be shown as raw bytes instead of its name.
void PrintTo(const parse_case& c, std::ostream* out) { *out << c.name; }

class option_parser : public ::testing::TestWithParam<parse_case> {};

TEST_P(option_parser, takes_or_refuses_the_arguments) {
    const parse_case& c = GetParam();
    const option_parsing parsed = parse_program_options(c.arguments);
    EXPECT_EQ(parsed.problem, c.problem);
    // Options and problem exclude each other: a row with an empty problem must yield options, any
    // other row must yield none. The std::string is there to test the characters of a const char*.
    ASSERT_EQ(parsed.options.has_value(), std::string(c.problem).empty());
    // A refused row passes the assertion above with no options, so they may be read only behind
    // this test.
    if (parsed.options) {
        EXPECT_EQ(parsed.options->help, c.help);
        EXPECT_EQ(parsed.options->check, c.check);
    }
}

INSTANTIATE_TEST_SUITE_P(all, option_parser, ::testing::ValuesIn(parse_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(option_help, lists_every_option_after_the_usage_line) {
    // The usage line is spelled out in full, so adding, renaming or reordering an option in it
    // means changing this text too.
    EXPECT_EQ(usage_line(),
              "usage: mphi [--help] [--check] [--interaction] [--full] [--spalling-strain=STRAIN] "
              "[--concrete-ultimate-strain=STRAIN] [--steel-strain-limit=STRAIN] "
              "[--strength-drop=FRACTION] [--hardening-onset-strain=STRAIN] "
              "[--hardening-ultimate-strain=STRAIN] [--hardening-ultimate-strength=MPA] "
              "[--hardening-exponent=P]");
    const std::string help = help_text();
    // Searching backwards from position 0 can match only at position 0, which makes this a test
    // for a prefix: the help must open with the usage line on a line of its own.
    EXPECT_EQ(help.rfind(usage_line() + "\n", 0), 0u);
    // The newline on both sides requires the option to stand alone on its line, indented by two
    // blanks. A mention inside the usage line or a description does not count.
    for (const char* option : {"\n  --help\n", "\n  --check\n", "\n  --interaction\n",
                               "\n  --full\n", "\n  --strength-drop=FRACTION\n"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.back(), '\n');
}

// ---------------------------------------------------------------------------------------
// The program with options

mphi::testing::program_run run_with(const std::vector<std::string>& arguments,
                                    const mphi::testing::scratch_directory& directory) {
    // Only the arguments are set; all other run options keep their defaults.
    mphi::testing::run_options options;
    options.arguments = arguments;
    return mphi::testing::run_program_in(directory.path(), options);
}

// Directory iteration has no specified order, so the names are sorted to make the result
// comparable with a fixed list. Subdirectories are listed by name but not entered.
std::vector<std::string> files_in(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Twelve records ended by CR LF: nine section numbers, the number of bar rows (2), then one area
// for each row (1473 and 402).
const std::string beam_input =
    "50\r\n35\r\n1.1\r\n500\r\n350\r\n700\r\n50\r\n50\r\n40\r\n2\r\n1473\r\n402\r\n";

// The folder holds no input file, so ending with 0 also shows that --help does not depend on one.
TEST(program_options_run, help_prints_the_options_and_ends_with_0_touching_nothing) {
    mphi::testing::scratch_directory directory;
    const auto run = run_with({"--help"}, directory);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_output, help_text());
    EXPECT_EQ(run.standard_error, "");
    EXPECT_TRUE(files_in(directory.path()).empty());
}

TEST(program_options_run, a_refused_option_prints_one_usage_line_and_ends_with_2_touching_nothing) {
    // The first element names its type because the element type of the list is deduced from it;
    // the plain braces after it are then converted to the same vector type.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, {"--check", "--help"}, {"--check=1"}, {"input_2.txt"}}) {
        SCOPED_TRACE(arguments.front());
        mphi::testing::scratch_directory directory;
        // A usable input is present on purpose: a run that went on in spite of the bad option
        // would have something to analyse, and its result files would show up in the listing
        // below.
        directory.write("input_2.txt", beam_input);
        const auto run = run_with(arguments, directory);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.standard_output, "");
        // One line: what is wrong, then the usage.
        EXPECT_EQ(run.standard_error.rfind("mphi: ", 0), 0u) << run.standard_error;
        // The first newline must be the last character, so there is exactly one line. On empty
        // output both sides would wrap to the same largest value, so it is the prefix check above
        // that catches silence.
        EXPECT_EQ(run.standard_error.find('\n'), run.standard_error.size() - 1);
        EXPECT_NE(run.standard_error.find(" (" + usage_line() + ")\n"), std::string::npos);
        EXPECT_EQ(files_in(directory.path()), std::vector<std::string>{"input_2.txt"});
        // If the run reports no input, the empty text stands in for it and fails the comparison,
        // because beam_input is not empty.
        EXPECT_EQ(run.input.value_or(""), beam_input);
    }
}

// Two side covers of 200 take 400 from a width of 350, which leaves -50 for the core. The section
// still reads without error, so the run ends with 0 and only warns.
TEST(program_options_run, check_reads_and_warns_without_analysing_or_writing) {
    mphi::testing::scratch_directory directory;
    // A side cover of 200 mm in a width of 350: no confined core is left.
    const std::string input =
        "50\r\n35\r\n1.1\r\n500\r\n350\r\n700\r\n50\r\n50\r\n200\r\n2\r\n1473\r\n402\r\n";
    directory.write("input_2.txt", input);
    const auto run = run_with({"--check"}, directory);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    // The expected warnings come from the library, reading the same file, so their wording can
    // change without touching this test. Only the line format "warning: field: message" is fixed
    // here.
    const auto reading = mphi::read_input((directory.path() / "input_2.txt").string());
    ASSERT_TRUE(reading.section);
    const auto warnings = mphi::check_section(*reading.section);
    // Without this, an empty list would let the loop below pass having checked nothing.
    ASSERT_FALSE(warnings.empty());
    for (const auto& w : warnings) {
        EXPECT_NE(run.standard_output.find("warning: " + w.field + ": " + w.message + "\n"),
                  std::string::npos)
            << run.standard_output;
    }
    EXPECT_EQ(files_in(directory.path()), std::vector<std::string>{"input_2.txt"});
}

TEST(program_options_run, check_prints_the_reading_notes_before_the_warnings) {
    mphi::testing::scratch_directory directory;
    // A decimal comma in K, one bar area missing, and so a top row without steel.
    directory.write("input_2.txt",
                    "50\r\n35\r\n1,1\r\n500\r\n350\r\n700\r\n50\r\n50\r\n40\r\n2\r\n1473\r\n");
    const auto run = run_with({"--check"}, directory);
    EXPECT_EQ(run.exit_status, 0);
    // The whole output is compared, so these two notes, in record order, must be all that is
    // printed. Record 10 asks for 2 bar rows but only record 11 follows, hence the note on record
    // 12.
    EXPECT_EQ(run.standard_output,
              "note: record 3: `1,1` read as 1 \u2014 the decimal separator is the point\n"
              "note: record 12 missing: a bar area taken as 0\n");
    EXPECT_EQ(files_in(directory.path()), std::vector<std::string>{"input_2.txt"});
}

// An empty file counts as read: the run ends with 0 and the note must open the output. Only the
// start of the note is compared, and the warning about fc may stand anywhere in the output.
TEST(program_options_run, check_of_an_empty_file_says_fc_is_0_for_want_of_numbers) {
    mphi::testing::scratch_directory directory;
    directory.write("input_2.txt", "");
    const auto run = run_with({"--check"}, directory);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_output.rfind("note: the file gave no numbers: every value is taken as "
                                        "0, so fc is 0",
                                        0),
              0u)
        << run.standard_output;
    EXPECT_NE(run.standard_output.find("warning: fc: "), std::string::npos);
    EXPECT_EQ(files_in(directory.path()), std::vector<std::string>{"input_2.txt"});
}

// The second record, 35x, is not a number. Unlike a doubtful section, this is a failure: status 1
// and a report on standard error, whose heading begins with an empty line.
TEST(program_options_run, check_of_a_file_it_cannot_read_gives_the_reading_report_and_1) {
    mphi::testing::scratch_directory directory;
    directory.write("input_2.txt", "50\r\n35x\r\n");
    const auto run = run_with({"--check"}, directory);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_TRUE(mphi::testing::is_one_report(run.standard_error)) << run.standard_error;
    EXPECT_EQ(mphi::testing::report_heading(run.standard_error),
              "\r\nrun-time error F6103: READ(input_2.txt)\r\n");
    EXPECT_EQ(files_in(directory.path()), std::vector<std::string>{"input_2.txt"});
}

// A missing file ends with 1 where an empty one ends with 0, and the explanation goes to standard
// output. The empty listing shows that trying to open the input did not create it.
TEST(program_options_run, check_of_a_missing_file_says_so_and_creates_nothing) {
    mphi::testing::scratch_directory directory;
    const auto run = run_with({"--check"}, directory);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_NE(run.standard_output.find("fc is 0 because the file gave no numbers"),
              std::string::npos)
        << run.standard_output;
    EXPECT_TRUE(files_in(directory.path()).empty());
}

}  // namespace
}  // namespace mphi
