// The property records, the bar-row count and the set-up of the model from the input list.
#include "analysis/model_setup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <vector>

#include "fileio/input_reading.hpp"
#include "materials/properties.hpp"
#include "numerics/float_faults.hpp"
#include "section/discretisation.hpp"

namespace {

using mphi::input_values;

// The list as reading leaves it: the n-th number on record n.
input_values listed(std::initializer_list<double> numbers) {
    input_values input;
    std::size_t i = 0;
    for (double v : numbers) {
        input.values[i] = v;
        input.records[i] = static_cast<long>(i + 1);
        ++i;
    }
    return input;
}

// The set-up of the positions, as the program sets up what it read.
mphi::setup_outcome set_up(const input_values& input) {
    const mphi::analysis_scope scope;
    return mphi::set_up_model(mphi::section_of_values(input), {}, mphi::row_count_error(input, "input_2.txt"));
}

// fc = 30, K = 1.2, fy = 413.7, 300 x 500, bottom cover 37.3, top cover 40, side cover 35,
// two rows (942.5 bottom, 402.1 top).
input_values beam_input() {
    return listed({100, 30, 1.2, 413.7, 300, 500, 37.3, 40, 35, 2, 942.5, 402.1});
}

TEST(steel_props, yield_strain_is_the_single_precision_quotient) {
    const auto steel = mphi::make_steel_props(450);
    EXPECT_EQ(steel.yield_strain, 0.002195121953263879);
    EXPECT_NE(steel.yield_strain, 450.0 / 205000.0);  // 0.0021951219512195124
    EXPECT_EQ(steel.modulus, 205000.0);
    EXPECT_EQ(steel.yield_strength, 450.0);
}

TEST(steel_props, yield_strength_is_held_in_single_precision) {
    const auto steel = mphi::make_steel_props(413.7);
    EXPECT_EQ(steel.yield_strength, 413.70001220703125);
    // The strain is formed from the rounded strength, then rounded itself.
    EXPECT_EQ(steel.yield_strain, static_cast<double>(static_cast<float>(413.70001220703125 / 205000.0)));
}

TEST(concrete_props, fc_30_gives_the_documented_modulus_and_tensile_strength) {
    const auto concrete = mphi::make_concrete_props(30, 1.2);
    EXPECT_EQ(concrete.peak_strain, 0.0020000000949949026);
    EXPECT_EQ(concrete.strength, 30.0);
    EXPECT_EQ(concrete.confinement_ratio, 1.2);
    // The documented figures carry 8 and 6 significant digits.
    EXPECT_NEAR(concrete.modulus, 27386.128, 5e-4);
    EXPECT_NEAR(concrete.tensile_strength, -2.82651, 5e-6);
}

// Independent of the code's own grouping: long double, the constants at their
// single-precision values 0.36f and 2/3f. The double results go through one library power
// (within one ulp) and one product, so four units of 2^-53 bound the difference; the
// double constants 0.36 and 2/3 would move the tensile strength by about 4e-8 relatively.
TEST(concrete_props, match_a_hand_calculation_with_the_single_precision_constants) {
    const long double rel = 4 * std::numeric_limits<double>::epsilon() / 2;
    for (double fc : {8.5, 20.0, 30.0, 47.3, 99.0}) {
        SCOPED_TRACE(fc);
        const auto concrete = mphi::make_concrete_props(fc, 1.0);
        const long double ec = 5000.0L * std::sqrt(static_cast<long double>(fc));
        const long double ft = -(0.36000001430511475L *
                                 std::pow(static_cast<long double>(fc) - 8, 0.6666666865348816L));
        EXPECT_NEAR(concrete.modulus, static_cast<double>(ec), static_cast<double>(ec * rel));
        EXPECT_NEAR(concrete.tensile_strength, static_cast<double>(ft),
                    static_cast<double>(-ft * rel));
    }
}

TEST(concrete_props, fc_8_gives_a_tensile_strength_of_minus_zero) {
    const auto concrete = mphi::make_concrete_props(8, 1.0);
    EXPECT_EQ(concrete.tensile_strength, 0.0);
    EXPECT_TRUE(std::signbit(concrete.tensile_strength));
}

TEST(row_count, rounds_halves_away_from_zero) {
    const struct {
        double position_10;
        double count;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {3.5, 4}, {2.4, 2}, {0.5, 1}, {2.0, 2}, {9.5, 10}, {10.49, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(mphi::row_count(c.position_10), c.count) << "position 10 = " << c.position_10;
    }
}

TEST(row_count_problem, accepts_counts_that_round_into_one_to_ten) {
    for (double m : {1.0, 0.5, 2.0, 10.0, 10.4}) {
        auto input = beam_input();
        input.values[9] = m;
        EXPECT_FALSE(mphi::row_count_problem(input).has_value()) << "m = " << m;
    }
}

TEST(row_count_problem, names_the_record_and_the_count_read) {
    const struct {
        double position_10;
        const char* read_as;
    } cases[] = {{0, "reads 0;"}, {11, "reads 11;"}, {-1, "reads -1;"}, {10.6, "reads 10.6;"},
                 {0.49, "reads 0.49;"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position_10);
        auto input = beam_input();
        input.values[9] = c.position_10;
        const auto problem = mphi::row_count_problem(input);
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find("record 10: "), std::string::npos) << *problem;
        EXPECT_NE(problem->find(c.read_as), std::string::npos) << *problem;
        EXPECT_NE(problem->find("1 to 10"), std::string::npos) << *problem;
    }
}

TEST(row_count_problem, says_when_position_10_was_never_read) {
    const auto input = listed({100, 30, 1.2, 413.7, 300, 500, 37.3, 40, 35});
    const auto problem = mphi::row_count_problem(input);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->find("record"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("is not given"), std::string::npos) << *problem;
}

TEST(set_up_model, fills_the_records_from_the_list) {
    const auto setup = set_up(beam_input()).setup;
    const auto& g = setup.model.geometry;

    EXPECT_EQ(setup.axial_load, 100000.0);
    EXPECT_EQ(g.width, 300.0);
    EXPECT_EQ(g.height, 500.0);
    // The bottom cover enters as 37.29999923706055.
    EXPECT_EQ(g.depth_bottom_row, 462.70000076293945);
    EXPECT_EQ(g.depth_top_row, 40.0);
    EXPECT_EQ(g.side_cover, 35.0);
    EXPECT_EQ(g.area_bottom_row, 942.5);
    EXPECT_EQ(g.area_top_row, 402.1);
    for (const auto& row : g.inner_rows) {
        EXPECT_EQ(row.area, 0.0);
        EXPECT_EQ(row.depth, 0.0);
    }

    const auto concrete = mphi::make_concrete_props(30, 1.2);
    EXPECT_EQ(setup.model.concrete.peak_strain, concrete.peak_strain);
    EXPECT_EQ(setup.model.concrete.strength, concrete.strength);
    EXPECT_EQ(setup.model.concrete.modulus, concrete.modulus);
    EXPECT_EQ(setup.model.concrete.tensile_strength, concrete.tensile_strength);
    EXPECT_EQ(setup.model.concrete.confinement_ratio, concrete.confinement_ratio);
    EXPECT_EQ(setup.model.steel.modulus, 205000.0);
    EXPECT_EQ(setup.model.steel.yield_strength, 413.70001220703125);
    EXPECT_EQ(setup.model.steel.yield_strain, mphi::make_steel_props(413.7).yield_strain);
    EXPECT_EQ(setup.model.strip_y, mphi::strip_y_for_height(500));
}

TEST(set_up_model, starts_the_committed_tables_at_the_initial_moduli_and_the_trial_tables_empty) {
    const auto setup = set_up(beam_input()).setup;
    const double ec = setup.model.concrete.modulus;
    for (const auto& s : setup.tables.fiber_states_committed) {
        EXPECT_EQ(s.code, 0.0);
        EXPECT_EQ(s.strain, 0.0);
        EXPECT_EQ(s.stress, 0.0);
        EXPECT_EQ(s.tangent, ec);
    }
    for (const auto& s : setup.tables.bar_states_committed) {
        EXPECT_EQ(s.code, 0.0);
        EXPECT_EQ(s.strain, 0.0);
        EXPECT_EQ(s.stress, 0.0);
        EXPECT_EQ(s.tangent, 205000.0);
    }
    for (const auto& s : setup.tables.fiber_states_trial) EXPECT_EQ(s.tangent, 0.0);
    for (const auto& s : setup.tables.bar_states_trial) EXPECT_EQ(s.tangent, 0.0);
}

// A count of 2.5 means three rows; the numbers after position 10 + m are never used.
TEST(set_up_model, uses_the_rounded_row_count_and_ignores_later_positions) {
    auto input = beam_input();
    input.values[9] = 2.5;
    input.values[10] = 100;
    input.values[11] = 200;
    input.values[12] = 300;
    for (std::size_t i = 13; i < mphi::input_capacity; ++i) input.values[i] = 9999;
    const auto g = set_up(input).setup.model.geometry;

    EXPECT_EQ(g.area_bottom_row, 100.0);
    EXPECT_EQ(g.area_top_row, 300.0);
    EXPECT_EQ(g.inner_rows[0].area, 200.0);
    EXPECT_EQ(g.inner_rows[0].depth, 40 + (1 * (462.70000076293945 - 40)) / 2);
    for (std::size_t p = 1; p < g.inner_rows.size(); ++p) {
        EXPECT_EQ(g.inner_rows[p].area, 0.0);
        EXPECT_EQ(g.inner_rows[p].depth, 0.0);
    }
}

// The failures come back as the error of the set-up, with the texts of the report.
struct failing_setup {
    const char* what;
    std::size_t position;  // 0-based, and the number put there
    double value;
    char letter;
    int number;
    const char* message_start;
};

TEST(set_up_model, returns_the_first_failure_as_its_error) {
    const failing_setup cases[] = {
        {"a strength below 8", 1, 7.9, 'M', 6201, "**: DOMAIN error"},
        {"a negative strength", 1, -1, 'M', 6201, "**: DOMAIN error"},
        // The bottom cover overflows the single precision of the depth d.
        {"a bottom cover beyond the float range", 6, 1e39, 'M', 6104, "floating-point error: overflow"},
        {"a yield strength beyond the float range", 3, 1e39, 'M', 6104, "floating-point error: overflow"},
        {"eleven bar rows", 9, 11, 'F', 6601, "record 10: the number of bar rows reads 11;"},
    };
    for (const failing_setup& c : cases) {
        SCOPED_TRACE(c.what);
        auto input = beam_input();
        input.values[c.position] = c.value;
        const auto outcome = set_up(input);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->letter(), c.letter);
        EXPECT_EQ(outcome.error->number(), c.number);
        EXPECT_EQ(outcome.error->operation, c.letter == 'F' ? "READ" : "");
        EXPECT_EQ(outcome.error->message.rfind(c.message_start, 0), 0u) << outcome.error->message;
    }
}

// An empty input: the strength 0 fails in the tensile strength before the missing row
// count is looked at; a bad count with a bad strength reports the strength.
TEST(set_up_model, names_a_failed_power_before_an_unusable_row_count) {
    const auto empty = set_up(input_values{});
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->number(), 6201);
    auto input = beam_input();
    input.values[1] = 5;
    input.values[9] = 0;
    const auto both = set_up(input);
    ASSERT_TRUE(both.error);
    EXPECT_EQ(both.error->number(), 6201);
}

// A section given by value has no record to name.
TEST(set_up_model, checks_the_row_count_of_a_section_given_by_value) {
    mphi::section_input section = mphi::section_of_values(beam_input());
    section.bar_areas.assign(11, 100.0);
    const mphi::analysis_scope scope;
    const auto outcome = mphi::set_up_model(section);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->number(), 6601);
    EXPECT_EQ(outcome.error->message, "the number of bar rows is 11; it must be 1 to 10");
}

}  // namespace

// The rows a caller is shown are the rows the set-up analyses: the same areas and depths,
// listed from the bottom row, the rows between from the top down.
TEST(placed_bar_rows, are_the_rows_of_the_set_up_in_the_listed_order) {
    const std::initializer_list<double> areas_of_cases[] = {
        {500}, {942.5, 402.1}, {1000, 200, 300, 400}, {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
    for (const auto& areas : areas_of_cases) {
        SCOPED_TRACE(areas.size());
        mphi::section_input s = mphi::section_of_values(beam_input());
        s.bar_areas.assign(areas);
        const std::vector<mphi::placed_bar_row> placed = mphi::placed_bar_rows(s);
        const mphi::setup_outcome outcome = [&] {
            const mphi::analysis_scope scope;
            return mphi::set_up_model(s);
        }();
        ASSERT_FALSE(outcome.error);
        const mphi::section_geometry& g = outcome.setup.model.geometry;
        const std::size_t m = areas.size();
        ASSERT_EQ(placed.size(), std::max<std::size_t>(m, 2));
        // Row 2 is the bottom row and row 1 the top row of the set-up; 3 ... are the rows between.
        EXPECT_EQ(placed.front().depth, mphi::bar_row_depth(g, 2));
        EXPECT_EQ(placed.front().area, mphi::bar_row_area(g, 2));
        EXPECT_EQ(placed.back().depth, mphi::bar_row_depth(g, 1));
        EXPECT_EQ(placed.back().area, mphi::bar_row_area(g, 1));
        for (std::size_t j = 1; j + 1 < m; ++j) {
            EXPECT_EQ(placed[j].depth, mphi::bar_row_depth(g, static_cast<int>(j + 2)));
            EXPECT_EQ(placed[j].area, areas.begin()[j]);
            if (j > 1) {
                EXPECT_GT(placed[j].depth, placed[j - 1].depth);  // from the top down
            }
        }
    }
    // The bottom cover 37.3 in single precision: d = 500 - 37.29999923706055.
    mphi::section_input s = mphi::section_of_values(beam_input());
    EXPECT_EQ(mphi::placed_bar_rows(s).front().depth, 462.70000076293945);
    s.bar_areas.assign(11, 100);
    EXPECT_TRUE(mphi::placed_bar_rows(s).empty());
}
