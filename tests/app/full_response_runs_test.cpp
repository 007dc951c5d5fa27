// mphi --full end to end, each run in a fresh folder: the two result files exactly as the
// plain run writes them, the response's two files beside them, and a refused setting or
// option reported before the analysis with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_options.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using mphi::testing::program_run;
using mphi::testing::read_file;
using mphi::testing::scratch_directory;

const fs::path examples = MPHI_EXAMPLES;

program_run run_with(const scratch_directory& dir, std::vector<std::string> arguments) {
    mphi::testing::run_options options;
    options.arguments = std::move(arguments);
    return mphi::testing::run_program_in(dir.path(), options);
}

class example_run : public ::testing::TestWithParam<std::string> {};

TEST_P(example_run, writes_the_plain_files_unchanged_and_the_response_beside_them) {
    const fs::path example = examples / GetParam();
    scratch_directory dir;
    dir.write("input_2.txt", read_file(example / "input_2.txt"));
    const program_run run = run_with(dir, {"--full"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.output, read_file(example / "output.txt"));
    EXPECT_EQ(run.mom_curv, read_file(example / "mom_curv.txt"));
    ASSERT_TRUE(fs::exists(dir.path() / "full_response.csv"));
    const std::string summary = read_file(dir.path() / "full_response.txt");
    EXPECT_EQ(summary.rfind("first_yield curvature ", 0), 0u) << summary;
    EXPECT_NE(summary.find("\r\nultimate curvature "), std::string::npos) << summary;
    EXPECT_NE(summary.find("\r\nsettings: spalling_strain 0.006, concrete_ultimate_strain 0.004, "
                           "steel_strain_limit 0.06, strength_drop 0.8, no hardening\r\n"),
              std::string::npos);
    const std::string csv = read_file(dir.path() / "full_response.csv");
    EXPECT_EQ(csv.rfind("curvature [1/mm],moment [kN·m],", 0), 0u);
    EXPECT_NE(csv.find(",first_yield\r\n"), std::string::npos);
    EXPECT_NE(csv.find("ultimate\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(full_response, example_run,
                         ::testing::Values("beam-350x700", "column-450x450-concrete-governs",
                                           "column-500x500-high-load"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

TEST(full_response_run, takes_the_settings_as_options) {
    scratch_directory dir;
    dir.write("input_2.txt", read_file(examples / "beam-350x700" / "input_2.txt"));
    const program_run run =
        run_with(dir, {"--full", "--hardening-onset-strain", "0.008", "--hardening-ultimate-strain=0.1",
                       "--hardening-ultimate-strength", "575", "--concrete-ultimate-strain", "0.004"});
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    const std::string summary = read_file(dir.path() / "full_response.txt");
    // The reference beam's peak with hardening, 499.158... kN·m.
    EXPECT_NE(summary.find("\r\npeak curvature 6.428505750793889E-005 1/mm, moment 499.15819201324"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("hardening: onset_strain 0.008, ultimate_strain 0.1, ultimate_strength "
                           "575 MPa, exponent 2\r\n"),
              std::string::npos);
}

TEST(full_response_options, are_read_into_the_settings) {
    const std::vector<std::string_view> arguments = {
        "--full", "--spalling-strain=0.007", "--concrete-ultimate-strain", "0.02",
        "--steel-strain-limit", "0.05", "--strength-drop=0.7", "--hardening-onset-strain=0.008",
        "--hardening-ultimate-strain", "0.1", "--hardening-ultimate-strength", "575",
        "--hardening-exponent", "3"};
    const mphi::option_parsing parsed = mphi::parse_program_options(arguments);
    ASSERT_TRUE(parsed.options) << parsed.problem;
    const mphi::full_response_settings& s = parsed.options->full_settings;
    EXPECT_TRUE(parsed.options->full);
    EXPECT_EQ(s.spalling_strain, 0.007);
    EXPECT_EQ(s.concrete_ultimate_strain, 0.02);
    EXPECT_EQ(s.steel_strain_limit, 0.05);
    EXPECT_EQ(s.strength_drop, 0.7);
    ASSERT_TRUE(s.hardening);
    EXPECT_EQ(s.hardening->onset_strain, 0.008);
    EXPECT_EQ(s.hardening->ultimate_strain, 0.1);
    EXPECT_EQ(s.hardening->ultimate_strength, 575);
    EXPECT_EQ(s.hardening->exponent, 3);
    const mphi::option_parsing plain = mphi::parse_program_options({});
    ASSERT_TRUE(plain.options);
    EXPECT_FALSE(plain.options->full || plain.options->full_settings.hardening);
}

struct refused_run {
    const char* name;
    std::vector<std::string> arguments;
    int exit_status;      // 2: refused by the option rules, 1: a setting the analysis refuses
    const char* message;  // part of standard error
};

class refused : public ::testing::TestWithParam<refused_run> {};

TEST_P(refused, is_reported_before_any_analysis) {
    const refused_run& c = GetParam();
    scratch_directory dir;
    dir.write("input_2.txt", read_file(examples / "beam-350x700" / "input_2.txt"));
    const program_run run = run_with(dir, c.arguments);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_NE(run.standard_error.find(c.message), std::string::npos) << run.standard_error;
    EXPECT_EQ(run.output.value_or(""), "");
    EXPECT_FALSE(fs::exists(dir.path() / "full_response.txt") &&
                 !read_file(dir.path() / "full_response.txt").empty());
}

const refused_run refused_runs[] = {
    {"setting_without_full", {"--strength-drop", "0.5"}, 2,
     "mphi: the settings of the response beyond yield need --full (usage: mphi "},
    {"not_a_number", {"--full", "--strength-drop", "half"}, 2,
     "--strength-drop=FRACTION: \"half\" is not a finite number"},
    {"value_missing", {"--full", "--spalling-strain"}, 2, "--spalling-strain needs a value"},
    {"hardening_incomplete", {"--full", "--hardening-onset-strain", "0.01"}, 2, "together"},
    {"drop_out_of_range", {"--full", "--strength-drop", "1"}, 1,
     "run-time error F6701: SETTING(strength_drop)\r\n- strength_drop: 1 is refused:"},
    {"spalling_too_early", {"--full", "--spalling-strain=0.003"}, 1,
     "- spalling_strain: 0.0030000000000000001 is refused:"},
};

INSTANTIATE_TEST_SUITE_P(full_response, refused, ::testing::ValuesIn(refused_runs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
