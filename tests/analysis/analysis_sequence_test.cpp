// The analysis sequence: the 13 curvatures of the curve, the classification of the load
// at its two boundaries (exactly equal ratios), and whole runs that cannot balance the load.
#include "analysis/analysis_sequence.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fileio/number_text.hpp"
#include "fileio/number_token.hpp"
#include "section/discretisation.hpp"
#include "solution/characteristic_points.hpp"
#include "solution/equilibrium.hpp"
#include "support/program_run.hpp"
#include "support/solution_setups.hpp"

namespace mphi {
namespace {

namespace fs = std::filesystem;
using solution_testing::single_tolerance;

constexpr double single_tenth = 0.10000000149011612;

// ---------------------------------------------------------------------------------------
// Curvatures of the curve

struct curvature_case {
    const char* what;
    double cracking;
    double yield;
};

const curvature_case curvature_cases[] = {
    {"beam", 3.401916970926478e-07, 5.106343624943001e-06},
    {"column", 2.449771560744783e-06, 7.624961403730589e-06},
    {"no cracking point", 0.0, 3.553908761458040e-06},
    {"cracking above yield: steps backwards", 5e-6, 3e-6},
    {"negative cracking curvature", -4.410606099509198e-05, 7.5840294543512316e-07},
};

TEST(curve_curvatures, puts_points_1_to_3_and_13_where_they_belong) {
    for (const curvature_case& c : curvature_cases) {
        SCOPED_TRACE(c.what);
        const auto phi = curve_curvatures(c.cracking, c.yield);
        EXPECT_TRUE(solution_testing::same_bits(phi[0], 0.0));
        EXPECT_EQ(phi[1], 0.5 * c.cracking);
        EXPECT_EQ(phi[2], c.cracking);
        EXPECT_EQ(phi[12], c.yield);
    }
}

TEST(curve_curvatures, builds_points_4_to_12_by_repeated_addition_of_a_single_precision_tenth) {
    bool some_point_differs_from_a_product = false;
    for (const curvature_case& c : curvature_cases) {
        SCOPED_TRACE(c.what);
        const auto phi = curve_curvatures(c.cracking, c.yield);
        const double increment = (c.yield - c.cracking) * single_tenth;
        double expected = c.cracking;
        for (int point = 4; point <= 12; ++point) {
            expected = increment + expected;
            EXPECT_EQ(phi[static_cast<std::size_t>(point - 1)], expected) << "point " << point;
            const double by_product = c.cracking + (point - 3) * increment;
            if (by_product != expected) some_point_differs_from_a_product = true;
        }
        // Point 12 lies nine single-precision tenths of the way from point 3 to point 13.
        // Nine sums each round within half an ulp of a value below |phi_cr| + |phi_y|.
        const double fraction = (phi[11] - c.cracking) / (c.yield - c.cracking);
        EXPECT_NEAR(fraction, 0.9000000134110451,
                    8 * DBL_EPSILON * (std::fabs(c.cracking) + std::fabs(c.yield)) /
                        std::fabs(c.yield - c.cracking));
    }
    // Otherwise the table could not tell repeated addition from multiplication.
    EXPECT_TRUE(some_point_differs_from_a_product);
    EXPECT_EQ(single_tenth, static_cast<double>(0.1f));
}

TEST(curve_curvatures, steps_backwards_without_sorting) {
    {
        const auto phi = curve_curvatures(5e-6, 3e-6);
        for (int i = 3; i < 13; ++i) EXPECT_LT(phi[i], phi[i - 1]) << "point " << i + 1;
    }
    {
        // A negative cracking curvature: points 2 and 3 go below zero, then the curve turns.
        const auto phi = curve_curvatures(-4e-5, 8e-7);
        EXPECT_LT(phi[1], 0.0);
        EXPECT_LT(phi[2], phi[1]);
        for (int i = 3; i < 13; ++i) EXPECT_GT(phi[i], phi[i - 1]) << "point " << i + 1;
    }
    {
        // No cracking point: three points at zero, then tenths of the yield curvature.
        const auto phi = curve_curvatures(0.0, 3.553908761458040e-06);
        EXPECT_EQ(phi[1], 0.0);
        EXPECT_EQ(phi[2], 0.0);
        EXPECT_EQ(phi[3], 3.553908761458040e-06 * single_tenth);
    }
}

// ---------------------------------------------------------------------------------------
// Whole runs

std::vector<std::string> records_of(const std::string& file) {
    std::vector<std::string> records;
    std::size_t start = 0;
    for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
        records.push_back(file.substr(start, end - start));
    }
    EXPECT_EQ(start, file.size()) << "text after the last line end";
    return records;
}

// Field k (0 or 1) of a result record: a blank, then 24 columns per value, a blank between.
std::string field(const std::string& record, std::size_t k) {
    return record.substr(1 + 25 * k, field_width);
}

std::string input_text(const std::string& load, const std::vector<std::string>& section) {
    std::string text = load + "\r\n";
    for (const std::string& line : section) text += line + "\r\n";
    return text;
}

double parsed(const std::string& text) {
    const token_value t = convert_token(text);
    EXPECT_FALSE(t.fault) << text;
    return t.value;
}

model_setup section_of(const std::vector<std::string>& section) {
    input_values input;
    std::size_t i = 1;
    for (const std::string& line : section) input.values[i++] = parsed(line);
    return setup_of_values(input);
}

// A load in kN, written with 17 significant digits, that the program reads and multiplies
// by 1000 into exactly the given force in N; nothing when no double near force/1000 does.
std::optional<std::string> kilonewton_text_for(double force) {
    double candidate = force / 1000;
    for (int k = 0; k < 6; ++k) candidate = std::nextafter(candidate, -INFINITY);
    for (int k = 0; k < 13; ++k, candidate = std::nextafter(candidate, INFINITY)) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", candidate);
        if (parsed(text) * 1000 == force) return std::string(text);
    }
    return std::nullopt;
}

// The decimal text of the nearest load (in kN) strictly below or above the given one.
std::string neighbour_kilonewton(const std::string& load, double direction) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", std::nextafter(parsed(load), direction));
    return text;
}

const std::vector<std::string> beam_350x700 = {"35", "1.1", "500", "350", "700", "50",
                                               "50", "40", "2",   "1473", "402"};
const std::string zero_record_field = "  0.000000000000000E+000";

std::vector<fs::path> example_folders() {
    std::vector<fs::path> folders;
    for (const char* root : {MPHI_EXAMPLES, MPHI_TEST_DATA "/reference-runs"}) {
        for (const auto& entry : fs::directory_iterator(root)) {
            const fs::path folder = entry.path();
            if (mphi::testing::read_file(folder / "exit_status.txt").substr(0, 1) == "0") {
                folders.push_back(folder);
            }
        }
    }
    return folders;
}

TEST(analysis_sequence_run, ends_the_curve_at_the_yield_curvature_exactly) {
    const std::vector<fs::path> folders = example_folders();
    ASSERT_GE(folders.size(), 3u);
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(folder.string());
        const auto run =
            mphi::testing::run_with_input(mphi::testing::read_file(folder / "input_2.txt"));
        ASSERT_EQ(run.exit_status, 0) << run.standard_error;
        const auto output = records_of(run.output.value_or(""));
        const auto curve = records_of(run.mom_curv.value_or(""));
        ASSERT_EQ(output.size(), 4u);
        ASSERT_EQ(curve.size(), 13u);
        EXPECT_EQ(field(curve[12], 0), field(output[3], 0));
        EXPECT_EQ(field(curve[0], 0), zero_record_field);
    }
}

TEST(analysis_sequence_run, takes_a_load_exactly_at_the_crack_limit_as_too_high_for_cracking) {
    model_setup s = section_of(beam_350x700);
    const double crack_limit =
        mphi::classify_load(s.axial_load, s.model, s.tables).crack_limit_force;
    const std::optional<std::string> load = kilonewton_text_for(crack_limit);
    ASSERT_TRUE(load) << "no decimal load gives " << crack_limit << " N";
    ASSERT_EQ(parsed(*load) * 1000, crack_limit);

    // cracking_ratio = load_ratio: no cracking search, and the first three curve points are
    // three equilibria at zero curvature, which the repeated commits leave alike.
    const auto run = mphi::testing::run_with_input(input_text(*load, beam_350x700));
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const auto output = records_of(run.output.value_or(""));
    const auto curve = records_of(run.mom_curv.value_or(""));
    ASSERT_EQ(output.size(), 4u);
    ASSERT_EQ(curve.size(), 13u);
    EXPECT_EQ(field(output[0], 0), zero_record_field);
    EXPECT_EQ(field(output[1], 0), zero_record_field);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(field(curve[i], 0), zero_record_field) << "point " << i + 1;
        EXPECT_EQ(field(curve[i], 1), field(curve[0], 1)) << "point " << i + 1;
    }
    EXPECT_NE(field(curve[3], 0), zero_record_field);

    // The comparison is strict: the next smaller load runs the cracking search.
    const auto below =
        mphi::testing::run_with_input(input_text(neighbour_kilonewton(*load, -INFINITY), beam_350x700));
    ASSERT_EQ(below.exit_status, 0) << below.standard_error;
    const auto below_output = records_of(below.output.value_or(""));
    ASSERT_EQ(below_output.size(), 4u);
    EXPECT_NE(field(below_output[0], 0), zero_record_field);
    EXPECT_NE(field(below_output[1], 0), zero_record_field);
}

TEST(analysis_sequence_run, takes_a_load_exactly_at_the_balanced_profile_as_steel_yielding) {
    model_setup s = section_of(beam_350x700);
    const double balanced =
        mphi::classify_load(s.axial_load, s.model, s.tables).balanced_force;
    const std::optional<std::string> load = kilonewton_text_for(balanced);
    ASSERT_TRUE(load) << "no decimal load gives " << balanced << " N";
    ASSERT_EQ(parsed(*load) * 1000, balanced);

    // What each yield search gives at this load, from the tables the sequence hands them
    // (the cracking search runs first but changes no committed state).
    const characteristic_point steel =
        yield_point_steel(balanced, single_tolerance, s.model, s.tables);
    const characteristic_point concrete =
        yield_point_concrete(balanced, single_tolerance, s.model, s.tables);
    ASSERT_EQ(steel.status, search_status::balanced);
    ASSERT_EQ(concrete.status, search_status::balanced);
    ASSERT_NE(number_text(steel.curvature), number_text(concrete.curvature));
    // The steel search puts the bottom bar row at the tensile yield strain.
    const double h = s.model.geometry.height;
    const double d = s.model.geometry.depth_bottom_row;
    const double eps_y = s.model.steel.yield_strain;
    EXPECT_NEAR(steel.ref_strain + steel.curvature * (h / 2 - d), -eps_y,
                2 * DBL_EPSILON * (std::fabs(steel.ref_strain) + eps_y));

    // balanced_ratio = load_ratio: the steel search runs.
    const auto run = mphi::testing::run_with_input(input_text(*load, beam_350x700));
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const auto output = records_of(run.output.value_or(""));
    ASSERT_EQ(output.size(), 4u);
    EXPECT_EQ(output[2], number_record(std::array{steel.moment / 1000000}).substr(0, 25));
    EXPECT_EQ(output[3], number_record(std::array{steel.curvature}).substr(0, 25));

    // The next larger load is above the balanced ratio: the concrete search runs.
    const std::string above_load = neighbour_kilonewton(*load, INFINITY);
    const double above_force = parsed(above_load) * 1000;
    ASSERT_GT(above_force, balanced);
    model_setup t = section_of(beam_350x700);
    mphi::classify_load(t.axial_load, t.model, t.tables);
    const characteristic_point above_concrete =
        yield_point_concrete(above_force, single_tolerance, t.model, t.tables);
    const auto above = mphi::testing::run_with_input(input_text(above_load, beam_350x700));
    ASSERT_EQ(above.exit_status, 0) << above.standard_error;
    const auto above_output = records_of(above.output.value_or(""));
    ASSERT_EQ(above_output.size(), 4u);
    EXPECT_EQ(above_output[3], number_record(std::array{above_concrete.curvature}).substr(0, 25));
    EXPECT_NE(above_output[3], output[3]);
}

// ---------------------------------------------------------------------------------------
// Loads that cannot be balanced

struct failing_run {
    const char* what;
    std::string load;   // kN
    const char* where;  // the search the report names
    std::size_t output_records;
    std::size_t curve_records;
};

TEST(analysis_sequence_run, stops_with_one_report_when_the_load_cannot_be_balanced) {
    const failing_run cases[] = {
        // Far beyond the compression the section can carry (about 9000 kN): no cracking
        // search, records 1 and 2 are written as 0, then the yield search cannot balance.
        {"compression far beyond the capacity", "100000", "at the yield point", 2, 0},
        // More tension than all the steel carries (937.5 kN): the cracking search fails
        // before anything is written.
        {"tension beyond the steel", "-4000", "at the cracking point", 0, 0},
    };
    for (const failing_run& c : cases) {
        SCOPED_TRACE(c.what);
        const auto started = std::chrono::steady_clock::now();
        const auto run = mphi::testing::run_with_input(input_text(c.load, beam_350x700), 60);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        ASSERT_FALSE(run.timed_out);
        EXPECT_LT(took.count(), 30.0);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_TRUE(mphi::testing::is_one_report(run.standard_error)) << run.standard_error;
        EXPECT_EQ(mphi::testing::report_heading(run.standard_error),
                  "\r\nrun-time error M6300: MATH\r\n");
        const std::string message = run.standard_error.substr(
            std::min(run.standard_error.size(), mphi::testing::report_heading(run.standard_error).size()));
        EXPECT_EQ(message.rfind("- no equilibrium: the axial load cannot be balanced ", 0), 0u) << message;
        EXPECT_NE(message.find(c.where), std::string::npos) << message;
        EXPECT_EQ(run.standard_output, "");

        ASSERT_TRUE(run.output && run.mom_curv);
        const auto output = records_of(*run.output);
        const auto curve = records_of(*run.mom_curv);
        EXPECT_EQ(output.size(), c.output_records);
        EXPECT_EQ(curve.size(), c.curve_records);
        // Without a cracking point its two records are 0; with nothing written the file is
        // empty.
        const std::string zero = number_record(std::array{0.0});
        if (c.output_records == 2) {
            EXPECT_EQ(*run.output, zero + zero);
        }
        if (c.output_records == 0) {
            EXPECT_EQ(*run.output, "");
        }
    }
}

TEST(analysis_sequence_run, keeps_the_cracking_records_written_before_the_yield_search_fails) {
    // A confinement ratio below 1 puts the confined peak strain below zero: the cracking
    // point exists, the yield search of the top face cannot balance the load.
    const std::vector<std::string> weak_core = {"39.44", "0.800", "577", "340", "420", "45.1",
                                                "54.1",  "49",    "6",   "545.3", "363.5",
                                                "363.5", "181.7", "90.8", "181.7"};
    model_setup s = section_of(weak_core);
    const double load = 4222.1e3;
    const load_classification classes = mphi::classify_load(load, s.model, s.tables);
    ASSERT_GT(classes.cracking_ratio, classes.load_ratio);
    const auto cracking = cracking_point(load, single_tolerance, s.model, s.tables);
    ASSERT_TRUE(cracking);
    ASSERT_EQ(cracking->status, search_status::balanced);
    const std::string expected_output = number_record(std::array{cracking->moment / 1000000}) +
                                        number_record(std::array{cracking->curvature});

    const auto run = mphi::testing::run_with_input(input_text("4222.1", weak_core));
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.standard_error.find("at the yield point"), std::string::npos) << run.standard_error;
    EXPECT_EQ(run.output.value_or("<missing>"), expected_output);
    EXPECT_EQ(run.mom_curv.value_or("<missing>"), "");
}

TEST(analysis_sequence_run, gives_no_yield_point_where_the_load_alone_takes_the_section_past_yield) {
    // The column 500x500 of fc 40, K 1.2 and 3928 mm² of steel at fy 500: its steel carries
    // 1964 kN in tension, its squash load 0.85 fc b h + fy As is 10464 kN. At these loads the
    // yield searches end balanced at zero or negative curvature.
    struct load_case {
        const char* what;
        double load;  // kN
    };
    const load_case cases[] = {
        {"tension equal to the steel's capacity (zero curvature)", -1964},
        {"11200 kN, just past the load at which the first yield reaches zero curvature", 11200},
        {"11500 kN", 11500},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.what);
        const section_input column{c.load, 40, 1.2, 500, 500, 500, 50, 50, 40, {1473, 982, 1473}};
        const analysis_result r = analyse(column);
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->letter(), 'M');
        EXPECT_EQ(r.error->number(), 6301);
        EXPECT_EQ(r.error->message,
                  "no yield point at positive curvature: the axial load alone takes the section "
                  "past first yield");
        // The cracking result stays as the partial result; nothing after it.
        EXPECT_TRUE(r.cracking.has_value());
        EXPECT_FALSE(r.yield.has_value());
        EXPECT_TRUE(r.curve.empty());
        EXPECT_FALSE(r.cancelled);
    }
}

TEST(analysis_sequence_run, names_the_steel_capacity_when_the_tension_is_beyond_it) {
    // The beam's steel carries 500 (1473 + 402) N = 937.5 kN at yield.
    const section_input beyond{-4000, 35, 1.1, 500, 350, 700, 50, 50, 40, {1473, 402}};
    const analysis_result r = analyse(beyond);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, error_code::no_equilibrium);
    EXPECT_EQ(r.error->message.rfind("no equilibrium: the axial load cannot be balanced at the "
                                     "cracking point: the tension of 4000 kN is beyond what all "
                                     "the steel carries at yield, fy As = 937.5 kN (",
                                     0),
              0u)
        << r.error->message;
    // Within the capacity a search that fails says nothing of it: a compression far beyond
    // the section.
    const section_input compressed{100000, 35, 1.1, 500, 350, 700, 50, 50, 40, {1473, 402}};
    const analysis_result c = analyse(compressed);
    ASSERT_TRUE(c.error.has_value());
    EXPECT_EQ(c.error->message.find("steel carries"), std::string::npos) << c.error->message;
}

TEST(analysis_sequence_run, names_the_compression_capacity_when_the_load_is_beyond_it) {
    const section_input compressed{100000, 35, 1.1, 500, 350, 700, 50, 50, 40, {1473, 402}};
    const compression_capacity_result capacity = compression_capacity(compressed);
    ASSERT_FALSE(capacity.error.has_value());
    char capacity_text[32];
    std::snprintf(capacity_text, sizeof capacity_text, "%.6g", capacity.force);
    const analysis_result r = analyse(compressed);
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, error_code::no_equilibrium);
    // The reason before the search's details; the first line and the code as before.
    EXPECT_EQ(r.error->message.rfind("no equilibrium: the axial load cannot be balanced at the ", 0), 0u);
    EXPECT_NE(r.error->message.find(std::string(": the compression of 100000 kN is beyond what the "
                                                "section carries in compression, ") +
                                    capacity_text + " kN (no balance after"),
              std::string::npos)
        << r.error->message;
    // With material settings the capacity is the one of the model the settings form.
    analysis_options softer;
    softer.materials.peak_strain = 0.003;
    const analysis_result s = analyse(compressed, softer);
    ASSERT_TRUE(s.error.has_value());
    EXPECT_NE(s.error->message.find("beyond what the section carries in compression"),
              std::string::npos)
        << s.error->message;
}

TEST(analysis_sequence_run, follows_a_tension_up_to_the_steel_capacity_with_rising_curvatures) {
    // The steel of the beam carries 937.5 kN in tension. Under a modest tension the section
    // cracks at a positive curvature; under one that the uncracked section cannot carry
    // there is no cracking point. Either way the curvatures rise from point 1 to point 13.
    for (const char* load : {"-100", "-300", "-700", "-900", "-937"}) {
        SCOPED_TRACE(load);
        const auto run = mphi::testing::run_with_input(input_text(load, beam_350x700));
        ASSERT_EQ(run.exit_status, 0) << run.standard_error;
        const auto output = records_of(run.output.value_or(""));
        const auto curve = records_of(run.mom_curv.value_or(""));
        ASSERT_EQ(output.size(), 4u);
        ASSERT_EQ(curve.size(), 13u);
        auto value = [](const std::string& record, std::size_t k) {
            const std::string text = field(record, k);
            return parsed(text.substr(text.find_first_not_of(' ')));
        };
        EXPECT_GE(value(output[1], 0), 0.0);
        for (std::size_t i = 1; i < curve.size(); ++i) {
            EXPECT_LE(value(curve[i - 1], 0), value(curve[i], 0)) << "point " << i + 1;
        }
        EXPECT_LT(value(curve[2], 0), value(curve[3], 0));
    }
}

}  // namespace
}  // namespace mphi
