// mphi --interaction: the two result files keep their bytes, and interaction.csv beside them
// holds the library's diagram of the section as its CSV text.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "mphi/input_file.hpp"
#include "mphi/interaction.hpp"
#include "mphi/interaction_csv.hpp"
#include "tests/support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using mphi::testing::names_in;

mphi::testing::program_run run_with(const std::vector<std::string>& arguments,
                                    const mphi::testing::scratch_directory& directory) {
    mphi::testing::run_options options;
    options.arguments = arguments;
    return mphi::testing::run_program_in(directory.path(), options);
}

std::string expected_csv(const fs::path& input) {
    const mphi::input_reading reading = mphi::read_input(input.string());
    return mphi::interaction_csv_text(mphi::interaction(*reading.section));
}

class interaction_option_on : public ::testing::TestWithParam<std::string> {};

TEST_P(interaction_option_on, writes_the_diagram_beside_the_two_files_which_keep_their_bytes) {
    const fs::path example = fs::path(MPHI_EXAMPLES) / GetParam();
    mphi::testing::scratch_directory directory;
    directory.write("input_2.txt", mphi::testing::read_file(example / "input_2.txt"));
    const auto run = run_with({"--interaction"}, directory);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.standard_output, "");
    EXPECT_EQ(run.output.value_or("-"), mphi::testing::read_file(example / "output.txt"));
    EXPECT_EQ(run.mom_curv.value_or("-"), mphi::testing::read_file(example / "mom_curv.txt"));
    EXPECT_EQ(mphi::testing::read_file(directory.path() / "interaction.csv"),
              expected_csv(example / "input_2.txt"));
    EXPECT_EQ(names_in(directory.path()),
              (std::set<std::string>{"input_2.txt", "output.txt", "mom_curv.txt", "interaction.csv"}));
}

INSTANTIATE_TEST_SUITE_P(examples, interaction_option_on,
                         ::testing::Values("beam-350x700", "column-450x450-concrete-governs"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The diagram does not depend on the file's load: a load beyond the section stops the run as
// ever (its report, exit status 1), and the diagram is written all the same.
TEST(interaction_option, a_run_that_stops_at_its_load_still_writes_the_diagram) {
    mphi::testing::scratch_directory directory;
    const std::string input =
        "20000\r\n35\r\n1.1\r\n500\r\n350\r\n700\r\n50\r\n50\r\n40\r\n2\r\n1473\r\n402\r\n";
    directory.write("input_2.txt", input);
    const auto plain = run_with({}, directory);
    const auto run = run_with({"--interaction"}, directory);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.exit_status, plain.exit_status);
    EXPECT_EQ(run.standard_error, plain.standard_error);
    EXPECT_EQ(run.output, plain.output);
    EXPECT_EQ(run.mom_curv, plain.mom_curv);
    EXPECT_EQ(mphi::testing::read_file(directory.path() / "interaction.csv"),
              expected_csv(directory.path() / "input_2.txt"));
}

// A folder in the file's place: the diagram cannot be renamed into place. The run reports
// the write, and the result files keep their records; no partial file is left.
TEST(interaction_option, a_diagram_that_cannot_be_written_is_reported_as_a_write) {
    mphi::testing::scratch_directory directory;
    directory.write("input_2.txt",
                    "50\r\n35\r\n1.1\r\n500\r\n350\r\n700\r\n50\r\n50\r\n40\r\n2\r\n1473\r\n402\r\n");
    fs::create_directory(directory.path() / "interaction.csv");
    const auto run = run_with({"--interaction"}, directory);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.standard_error.find("run-time error F6421: WRITE(interaction.csv)"),
              std::string::npos)
        << run.standard_error;
    EXPECT_EQ(run.output.value_or("-"),
              mphi::testing::read_file(fs::path(MPHI_EXAMPLES) / "beam-350x700" / "output.txt"));
    EXPECT_EQ(names_in(directory.path()),
              (std::set<std::string>{"input_2.txt", "output.txt", "mom_curv.txt", "interaction.csv"}));
}

// A diagram beyond the file-size limit, which the two result files stay below: a full
// disk (F6422) for the diagram, the result files whole, no diagram and no partial file.
TEST(interaction_option, a_diagram_beyond_the_file_size_limit_is_a_full_disk) {
    mphi::testing::scratch_directory directory;
    directory.write("input_2.txt",
                    "50\r\n35\r\n1.1\r\n500\r\n350\r\n700\r\n50\r\n50\r\n40\r\n2\r\n1473\r\n402\r\n");
    mphi::testing::run_options options;
    options.arguments = {"--interaction"};
    options.file_size_limit = 4096;
    const auto run = mphi::testing::run_program_in(directory.path(), options);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.standard_error.find("run-time error F6422: WRITE(interaction.csv)"), std::string::npos)
        << run.standard_error;
    EXPECT_EQ(run.output.value_or("-"),
              mphi::testing::read_file(fs::path(MPHI_EXAMPLES) / "beam-350x700" / "output.txt"));
    EXPECT_EQ(run.mom_curv.value_or("-"),
              mphi::testing::read_file(fs::path(MPHI_EXAMPLES) / "beam-350x700" / "mom_curv.txt"));
    EXPECT_EQ(names_in(directory.path()),
              (std::set<std::string>{"input_2.txt", "output.txt", "mom_curv.txt"}));
}

// With --full the two options combine: the same two result files and full response as
// --full alone, and the diagram of the section with the run's settings beside them.
TEST(interaction_option, combines_with_full_and_its_settings) {
    const fs::path example = fs::path(MPHI_EXAMPLES) / "column-450x450-concrete-governs";
    mphi::testing::scratch_directory alone;
    mphi::testing::scratch_directory both;
    for (const auto* directory : {&alone, &both}) {
        directory->write("input_2.txt", mphi::testing::read_file(example / "input_2.txt"));
    }
    const auto full = run_with({"--full", "--steel-modulus=200000"}, alone);
    const auto run = run_with({"--full", "--interaction", "--steel-modulus=200000"}, both);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.output, full.output);
    EXPECT_EQ(run.mom_curv, full.mom_curv);
    for (const char* name : {"full_response.csv", "full_response.txt"}) {
        EXPECT_EQ(mphi::testing::read_file(both.path() / name),
                  mphi::testing::read_file(alone.path() / name))
            << name;
    }
    const mphi::input_reading reading = mphi::read_input((example / "input_2.txt").string());
    mphi::interaction_options options;
    options.materials.steel_modulus = 200000;
    options.beyond_yield.materials = options.materials;
    EXPECT_EQ(mphi::testing::read_file(both.path() / "interaction.csv"),
              mphi::interaction_csv_text(mphi::interaction(*reading.section, options)));
    EXPECT_FALSE(fs::exists(alone.path() / "interaction.csv"));
}

TEST(interaction_option, without_it_no_diagram_is_written) {
    mphi::testing::scratch_directory directory;
    directory.write("input_2.txt",
                    "50\r\n35\r\n1.1\r\n500\r\n350\r\n700\r\n50\r\n50\r\n40\r\n2\r\n1473\r\n402\r\n");
    const auto run = run_with({}, directory);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(directory.path() / "interaction.csv"));
}

TEST(interaction_option, combines_with_nothing_it_cannot_and_is_given_once) {
    mphi::testing::scratch_directory directory;
    directory.write("input_2.txt", "50\r\n");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--interaction", "--interaction"}, {"--interaction", "--check"},
          {"--interaction=yes"}}) {
        const auto run = run_with(arguments, directory);
        EXPECT_EQ(run.exit_status, 2) << arguments.back();
    }
    EXPECT_FALSE(fs::exists(directory.path() / "interaction.csv"));
}

}  // namespace
