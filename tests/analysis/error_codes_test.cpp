// The error table and the names of the public enums: every code once, in the order of the
// enum, each name and code text read back to its value; the codes the golden runs report
// are all in it with their operation.
#include "mphi/error_codes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <regex>
#include <set>
#include <string>

#include "mphi/mphi.hpp"
#include "mphi/result_files.hpp"
#include "support/program_run.hpp"

namespace {

namespace fs = std::filesystem;

TEST(error_code_table, holds_every_code_once_with_its_name_and_text) {
    std::set<std::string> texts;
    std::set<std::string_view> names;
    std::size_t position = 0;
    for (const mphi::error_code_entry& e : mphi::error_code_table()) {
        SCOPED_TRACE(std::string(e.name));
        EXPECT_EQ(static_cast<std::size_t>(e.code), position++);
        EXPECT_EQ(&mphi::entry_of(e.code), &e);
        EXPECT_TRUE(names.insert(e.name).second);
        EXPECT_EQ(mphi::name_of(e.code), e.name);
        EXPECT_EQ(mphi::from_name<mphi::error_code>(e.name), e.code);
        EXPECT_FALSE(e.description.empty());
        if (e.code == mphi::error_code::cancelled) {
            EXPECT_EQ(mphi::code_text(e.code), "");
            continue;
        }
        const std::string text = mphi::code_text(e.code);
        EXPECT_TRUE(texts.insert(text).second) << text;
        EXPECT_EQ(mphi::error_code_of_text(text), e.code);
        EXPECT_EQ(mphi::error_code_of(e.letter, e.number), e.code);
        EXPECT_EQ(e.operation.empty(), e.letter == 'M');
    }
    EXPECT_EQ(mphi::from_name<mphi::error_code>("no_such_error"), std::nullopt);
    EXPECT_EQ(mphi::error_code_of_text("M0000"), std::nullopt);
    // One number, two letters: the code tells them apart.
    EXPECT_EQ(mphi::error_code_of('F', 6101), mphi::error_code::repeat_count_not_whole);
    EXPECT_EQ(mphi::error_code_of('M', 6101), mphi::error_code::invalid_operation);
}

// Every report of the golden runs names a code of the table, with the table's operation
// (CLOSE for a write that failed as the files were closed).
TEST(error_code_table, knows_every_code_of_the_golden_reports) {
    const std::regex report("run-time error ([FM][0-9]{4}): ([A-Z]+)");
    std::size_t reports = 0;
    for (const auto& entry : fs::directory_iterator(MPHI_TEST_DATA "/golden")) {
        const fs::path stderr_file = entry.path() / "stderr.txt";
        if (!fs::exists(stderr_file)) continue;
        const std::string text = mphi::testing::read_file(stderr_file);
        std::smatch match;
        if (!std::regex_search(text, match, report)) continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++reports;
        const auto code = mphi::error_code_of_text(match[1].str());
        ASSERT_TRUE(code) << match[1];
        const std::string operation = match[2].str() == "MATH" ? "" : match[2].str();
        if (operation != "CLOSE") {
            EXPECT_EQ(mphi::entry_of(*code).operation, operation);
        }
    }
    EXPECT_GT(reports, 20u);
}

TEST(enum_names, read_back_to_their_values) {
    using mphi::cracking_kind;
    using mphi::yield_limit;
    for (cracking_kind kind : {cracking_kind::found, cracking_kind::load_above_crack_limit,
                               cracking_kind::cracked_through_by_tension}) {
        EXPECT_EQ(mphi::from_name<cracking_kind>(mphi::name_of(kind)), kind);
    }
    EXPECT_EQ(mphi::name_of(yield_limit::bottom_bars_yield), "steel");
    EXPECT_EQ(mphi::name_of(yield_limit::top_face_peak_strain), "concrete");
    EXPECT_EQ(mphi::from_name<yield_limit>("steel"), yield_limit::bottom_bars_yield);
    EXPECT_EQ(mphi::from_name<yield_limit>("concrete"), yield_limit::top_face_peak_strain);
    EXPECT_EQ(mphi::from_name<yield_limit>("bottom_bars_yield"), std::nullopt);
    EXPECT_EQ(mphi::from_name<cracking_kind>(""), std::nullopt);
}

// The library's own errors name what they refuse where a file error names its file.
TEST(library_errors, name_the_field_or_the_setting_in_the_report) {
    EXPECT_EQ(mphi::report_text(mphi::not_finite_error("fc", std::numeric_limits<double>::quiet_NaN())),
              "\r\nrun-time error F6700: INPUT(fc)\r\n- fc is NaN; it must be a finite number\r\n");
    EXPECT_EQ(mphi::report_text(mphi::not_finite_error("axial_load", -std::numeric_limits<double>::infinity())),
              "\r\nrun-time error F6700: INPUT(axial_load)\r\n- axial_load is -infinity; it must be a finite "
              "number\r\n");
    const mphi::analysis_error refused = mphi::refused_setting("ultimate_strain", "must be above 0.002");
    EXPECT_EQ(refused.code, mphi::error_code::setting_refused);
    EXPECT_EQ(mphi::report_text(refused),
              "\r\nrun-time error F6701: SETTING(ultimate_strain)\r\n- ultimate_strain: must be above 0.002\r\n");
}

// A section given in C++ without its confinement is unconfined (K = 1), as in Python and
// the input file's examples, and analyses.
TEST(section_input, defaults_to_no_confinement) {
    mphi::section_input beam;
    beam.axial_load = 50;
    beam.fc = 35;
    beam.fy = 500;
    beam.width = 350;
    beam.height = 700;
    beam.cover_bottom = 50;
    beam.cover_top = 50;
    beam.cover_side = 40;
    beam.bar_areas = {1473, 402};
    EXPECT_EQ(beam.confinement, 1.0);
    const mphi::analysis_result result = mphi::analyse(beam);
    EXPECT_TRUE(result.complete()) << (result.error ? result.error->message : "");
    EXPECT_EQ(result.curve.size(), mphi::n_curve_points);
}

}  // namespace
