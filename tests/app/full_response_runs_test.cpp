// mphi --full end to end, each run in a fresh folder: the two result files exactly as the
// plain run writes them, the response's two files beside them, and a refused setting or
// option reported before the analysis with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program_options.hpp"
#include "mphi/full_response_files.hpp"
#include "mphi/input_file.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;
using mphi::testing::program_run;
using mphi::testing::read_file;
using mphi::testing::scratch_directory;

// MPHI_EXAMPLES is a macro that must be defined when this test is compiled. Each folder used below
// it holds an input_2.txt; the folders whose results are compared whole also hold the reference
// output.txt and mom_curv.txt.
const fs::path examples = MPHI_EXAMPLES;

// Runs the program with dir as its folder and changes nothing in run_options but the arguments.
// The caller writes input_2.txt into dir beforehand and keeps dir alive afterwards, since the
// tests read the response's files from it once the run has returned.
program_run run_with(const scratch_directory& dir, std::vector<std::string> arguments) {
    mphi::testing::run_options options;
    options.arguments = std::move(arguments);
    return mphi::testing::run_program_in(dir.path(), options);
}

// The parameter is the name of a folder under examples, used both to find the files and to choose
// the expected governing material.
class example_run : public ::testing::TestWithParam<std::string> {};

TEST_P(example_run, writes_the_plain_files_unchanged_and_the_response_beside_them) {
    const fs::path example = examples / GetParam();
    scratch_directory dir;
    dir.write("input_2.txt", read_file(example / "input_2.txt"));
    const program_run run = run_with(dir, {"--full"});
    // The text files are compared byte for byte with the references, so --full may add files but
    // may not alter a digit or a line end of the plain results.
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.output, read_file(example / "output.txt"));
    EXPECT_EQ(run.mom_curv, read_file(example / "mom_curv.txt"));
    ASSERT_TRUE(fs::exists(dir.path() / "full_response.csv"));
    const std::string summary = read_file(dir.path() / "full_response.txt");
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // summary begins with this text; a match further on would give npos.
    EXPECT_EQ(summary.rfind("first_yield curvature ", 0), 0u) << summary;
    // What governed first yield is named as everywhere else: the example beam yields in its
    // bottom bars, the two columns at the top face.
    const std::string governs = GetParam() == "beam-350x700" ? "steel" : "concrete";
    // For the beam the text sought is ", governs steel\r\nnominal ": the material has to close its
    // record and the nominal record has to follow at once, so a record put between the two fails
    // here.
    EXPECT_NE(summary.find(", governs " + governs + "\r\nnominal "), std::string::npos) << summary;
    EXPECT_NE(summary.find("\r\nultimate curvature "), std::string::npos) << summary;
    // No setting is on the command line, so this record pins the defaults. Changing a default, or
    // the order in which the settings are written, must be matched here.
    EXPECT_NE(summary.find("\r\nsettings: spalling_strain 0.006, concrete_ultimate_strain 0.004, "
                           "steel_strain_limit 0.06, strength_drop 0.8, no hardening\r\n"),
              std::string::npos);
    const std::string csv = read_file(dir.path() / "full_response.csv");
    // Only the first two columns of the header are fixed, so columns may be added after them. The
    // unit holds a non-ASCII dot, so this source and the program must write it in the same
    // encoding.
    EXPECT_EQ(csv.rfind("curvature [1/mm],moment [kN·m],", 0), 0u);
    EXPECT_NE(csv.find(",first_yield\r\n"), std::string::npos);
    // Unlike first_yield above, this search has no leading comma, so the mark only has to end its
    // line and other text may stand before it in the field.
    EXPECT_NE(csv.find("ultimate\r\n"), std::string::npos);
}

// Each folder becomes a test of its own. googletest accepts only letters, digits and underscores
// in such a name, so the lambda turns "beam-350x700" into "beam_350x700"; two folders that differ
// only in '-' against '_' would clash.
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

// Hardening to an absurd ultimate strength: the bar forces overflow once the bottom row
// passes the onset, well beyond first yield.
TEST(full_response_run, a_stop_beyond_yield_reports_it_with_the_first_yield_files_complete) {
    const fs::path example = examples / "beam-350x700";
    scratch_directory dir;
    dir.write("input_2.txt", read_file(example / "input_2.txt"));
    // 1e308 is still a finite double, the largest being about 1.8e308, so it gets through as an
    // option value. A factor of 2 already takes it out of range, which is how the bar forces come
    // to overflow during the analysis.
    const program_run run = run_with(dir, {"--full", "--hardening-onset-strain", "0.008",
                                           "--hardening-ultimate-strain", "0.1",
                                           "--hardening-ultimate-strength", "1e308"});
    // The status is that of a failed run although output.txt and mom_curv.txt are complete: the
    // stop comes after the first-yield results, which must still match the references below.
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.standard_error, "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
    EXPECT_EQ(run.output, read_file(example / "output.txt"));
    EXPECT_EQ(run.mom_curv, read_file(example / "mom_curv.txt"));
    const std::string summary = read_file(dir.path() / "full_response.txt");
    // The summary repeats the code and the message of standard error in a single record, without
    // the "run-time error" heading.
    EXPECT_NE(summary.find("\r\nstopped beyond yield: M6104 floating-point error: overflow\r\n"),
              std::string::npos)
        << summary;
    // The line end before the word and the space after it keep the search to a record that starts
    // with "ultimate", away from names such as ultimate_strain in the hardening settings.
    EXPECT_EQ(summary.find("\r\nultimate "), std::string::npos) << summary;
    // The points up to the stop are kept, each line whole.
    const std::string csv = read_file(dir.path() / "full_response.csv");
    EXPECT_NE(csv.find(",first_yield\r\n"), std::string::npos);
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    // Neither file may be left behind under its .partial name, even when the response stops early.
    for (const char* partial : {".full_response.csv.partial", ".full_response.txt.partial"}) {
        EXPECT_FALSE(fs::exists(dir.path() / partial)) << partial;
    }
}

TEST(full_response_run, takes_the_settings_as_options) {
    scratch_directory dir;
    dir.write("input_2.txt", read_file(examples / "beam-350x700" / "input_2.txt"));
    // Both ways of giving a value are mixed on purpose of coverage: "--name value" as two
    // arguments and "--name=value" as one.
    const program_run run =
        run_with(dir, {"--full", "--hardening-onset-strain", "0.008", "--hardening-ultimate-strain=0.1",
                       "--hardening-ultimate-strength", "575", "--concrete-ultimate-strain", "0.004"});
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    const std::string summary = read_file(dir.path() / "full_response.txt");
    // The reference beam's peak with hardening, 499.158... kN·m.
    EXPECT_NE(summary.find("\r\npeak curvature 6.428505750793889E-005 1/mm, moment 499.15819201324"),
              std::string::npos)
        << summary;
    // The exponent is not among the arguments, so the 2 in this record is the default.
    EXPECT_NE(summary.find("hardening: onset_strain 0.008, ultimate_strain 0.1, ultimate_strength "
                           "575 MPa, exponent 2\r\n"),
              std::string::npos);
}

TEST(full_response_options, are_read_into_the_settings) {
    // Every value for which a default is shown in the settings record differs from it, for example
    // 0.007 against 0.006 for spalling and 0.7 against 0.8 for the drop, so an option that is read
    // but not stored cannot pass unnoticed.
    const std::vector<std::string_view> arguments = {
        "--full", "--spalling-strain=0.007", "--concrete-ultimate-strain", "0.02",
        "--steel-strain-limit", "0.05", "--strength-drop=0.7", "--hardening-onset-strain=0.008",
        "--hardening-ultimate-strain", "0.1", "--hardening-ultimate-strength", "575",
        "--hardening-exponent", "3"};
    const mphi::option_parsing parsed = mphi::parse_program_options(arguments);
    // This has to be an ASSERT: the next line dereferences options, which is empty when the
    // arguments are refused, and problem then tells why.
    ASSERT_TRUE(parsed.options) << parsed.problem;
    const mphi::full_response_settings& s = parsed.options->full_settings;
    EXPECT_TRUE(parsed.options->full);
    // Exact comparison of doubles works here because the parsed text and the literal stand for the
    // same decimal number and must round to the same double.
    EXPECT_EQ(s.spalling_strain, 0.007);
    EXPECT_EQ(s.concrete_ultimate_strain, 0.02);
    EXPECT_EQ(s.steel_strain_limit, 0.05);
    EXPECT_EQ(s.strength_drop, 0.7);
    ASSERT_TRUE(s.hardening);
    EXPECT_EQ(s.hardening->onset_strain, 0.008);
    EXPECT_EQ(s.hardening->ultimate_strain, 0.1);
    EXPECT_EQ(s.hardening->ultimate_strength, 575);
    EXPECT_EQ(s.hardening->exponent, 3);
    // An empty argument list is valid and must leave both the response and its hardening off.
    const mphi::option_parsing plain = mphi::parse_program_options({});
    ASSERT_TRUE(plain.options);
    EXPECT_FALSE(plain.options->full || plain.options->full_settings.hardening);
}

// One refused command line. The name also becomes the test's name, so it must be unique and made
// of letters, digits and underscores.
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
    // Only a part of the report is compared, so a case can give just the words that tell its
    // refusal apart, such as "together" for an incomplete group.
    EXPECT_NE(run.standard_error.find(c.message), std::string::npos) << run.standard_error;
    // output is optional: a run refused before the files are opened leaves none, and one refused
    // later may leave an empty one. Both count as no result.
    EXPECT_EQ(run.output.value_or(""), "");
    // The summary may likewise be absent or empty. The existence check comes first so that the
    // file is read only if it is there.
    EXPECT_FALSE(fs::exists(dir.path() / "full_response.txt") &&
                 !read_file(dir.path() / "full_response.txt").empty());
}

// Status 2 goes with text that breaks the option rules, status 1 with values that parse but cannot
// be used: a strength_drop of "half" is no number, while 1 is a number out of range. The refused
// 0.003 appears as 0.0030000000000000001 because it is written with 17 significant digits. In
// "3,,3" the empty middle entry is what the report quotes. The overlapping hoops have a spacing of
// 10 equal to their diameter of 10, which leaves no gap between them.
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
    {"material_without_full", {"--no-tension"}, 2, "need --full"},
    {"modulus_not_a_number", {"--full", "--steel-modulus", "stiff"}, 2,
     "--steel-modulus=MPA: \"stiff\" is not a finite number"},
    {"legs_not_whole", {"--full", "--hoop-legs-x", "2.5"}, 2,
     "--hoop-legs-x=N: \"2.5\" is not a whole number of 1 or more"},
    {"bars_per_row_gap", {"--full", "--bars-per-row", "3,,3"}, 2,
     "--bars-per-row=N,N,...: \"\" is not a whole number of 1 or more"},
    {"rule_unknown", {"--full", "--confinement-rule", "largest"}, 2,
     "\"largest\" is not surface, minimum or mean"},
    {"hoops_incomplete", {"--full", "--hoop-spacing", "100"}, 2, "together"},
    {"modulus_negative", {"--full", "--steel-modulus", "-5"}, 1, "run-time error F6701: "},
    {"tension_twice_refused", {"--full", "--no-tension", "--tensile-strength", "2"}, 1,
     "run-time error F6701: "},
    {"hoops_overlapping", {"--full", "--hoop-diameter", "10", "--hoop-spacing", "10",
                           "--hoop-legs-x", "2", "--hoop-legs-y", "2",
                           "--hoop-yield-strength", "420", "--bars-per-row", "2,2"},
     1, "run-time error F6701: "},
};

INSTANTIATE_TEST_SUITE_P(full_response, refused, ::testing::ValuesIn(refused_runs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// full_response.txt as the library forms it for the section of the example with the hoops.
std::string expected_summary(const fs::path& input, const mphi::hoops& h,
                             const std::vector<int>& bars, const mphi::material_settings& m) {
    const mphi::input_reading reading = mphi::read_input(input.string());
    // The rule is fixed to mean, so a run compared with this text must be given --confinement-rule
    // mean.
    const mphi::hoop_confinement_outcome o =
        mphi::hoop_confinement(*reading.section, h, bars, mphi::confinement_rule::mean, m);
    mphi::full_response_settings settings;
    settings.materials = m;
    // The materials are already in the settings passed here, and the returned set serves both the
    // analysis and its records, so the two cannot disagree.
    settings = mphi::settings_with_hoops(settings, *o.result);
    // The response is taken on the section from the hoop result, not on the one read from the
    // file.
    const mphi::full_response_result r = mphi::full_response(o.result->section, settings);
    std::string text;
    for (const std::string& record : mphi::full_response_summary_records(r, settings)) text += record + "\r\n";
    const mphi::derived_quantities q =
        mphi::derived_quantities_of(o.result->section, m, mphi::confinement_source::hoops);
    // The material records follow the response's records, as in the file. &*o.result makes a plain
    // pointer to the held result, valid as long as o lives.
    for (const std::string& record : mphi::material_records(m, &*o.result, q)) text += record + "\r\n";
    return text;
}

TEST(full_response_run, takes_the_hoops_and_the_materials_as_options) {
    const fs::path input = examples / "column-500x500-high-load" / "input_2.txt";
    scratch_directory dir;
    dir.write("input_2.txt", read_file(input));
    const program_run run = run_with(
        dir, {"--full", "--hoop-diameter", "10", "--hoop-spacing=80", "--hoop-legs-x", "3",
              "--hoop-legs-y", "3", "--hoop-yield-strength", "420", "--hoop-ultimate-strain",
              "0.09", "--bars-per-row", "3,2,2,3", "--confinement-rule", "mean",
              "--steel-modulus", "200000", "--no-tension", "--peak-strain", "0.0022"});
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
    // These three values repeat --steel-modulus, --no-tension and --peak-strain from the command
    // line above and must be changed together with them.
    mphi::material_settings m;
    m.steel_modulus = 200000;
    m.tension = false;
    m.peak_strain = 0.0022;
    const std::string summary = read_file(dir.path() / "full_response.txt");
    // The hoop values stand in the order of the options: diameter 10, spacing 80, 3 legs each way,
    // yield strength 420, ultimate strain 0.09. The whole file is compared, not just parts.
    EXPECT_EQ(summary, expected_summary(input, {10, 80, 3, 3, 420, 0.09}, {3, 2, 2, 3}, m));
    // The expected text comes from the same library functions as the file, so a change of wording
    // would alter both alike. These searches pin the wording on its own.
    EXPECT_NE(summary.find("\r\nmaterials: steel_modulus 200000 MPa, no tension, peak_strain 0.0022\r\n"),
              std::string::npos) << summary;
    EXPECT_NE(summary.find("\r\nhoops eps_cu "), std::string::npos);
    EXPECT_NE(summary.find("\r\nderived confinement_origin hoops\r\n"), std::string::npos);
    // The plain files are those of the confined section: its K is not the input's 1.3.
    EXPECT_NE(run.output, read_file(examples / "column-500x500-high-load" / "output.txt"));

    // A concrete ultimate strain given holds over the hoops' eps_cu.
    scratch_directory given;
    given.write("input_2.txt", read_file(input));
    const program_run at_0004 = run_with(
        given, {"--full", "--hoop-diameter", "10", "--hoop-spacing=80", "--hoop-legs-x", "3",
                "--hoop-legs-y", "3", "--hoop-yield-strength", "420", "--bars-per-row", "3,2,2,3",
                "--concrete-ultimate-strain", "0.004"});
    EXPECT_EQ(at_0004.exit_status, 0) << at_0004.standard_error;
    // The comma after 0.004 closes the number, so a longer value such as 0.0041 does not match.
    EXPECT_NE(read_file(given.path() / "full_response.txt").find("concrete_ultimate_strain 0.004,"),
              std::string::npos);
}

}  // namespace
