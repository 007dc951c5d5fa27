/*
 * Compares hoop_confinement, which turns a column section, its hoops and its bars per row into a
 * confinement ratio K, a confined strength and an ultimate strain, with values worked out in the
 * tests. The tests start from fresh copies of one shared column, change what they need and then
 * read either the result or the error. Refused input has to give F6701 with the name of the
 * offending field in the message, and the last test asks the same number of
 * mander_confinement_checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "mphi/mphi.hpp"
#include "support/column_sections.hpp"

namespace mphi {
namespace {

section_input column() { return testing::hooped_column(); }
hoops column_hoops() { return testing::hooped_column_hoops(); }
const std::vector<int>& column_bars = testing::hooped_column_bars;

// Relative agreement of a chain of a few dozen roundings with the hand calculation below.
constexpr double chain_tolerance = 1e-13;

TEST(hoop_confinement, gives_the_chain_of_a_hand_calculation) {
    const hoop_confinement_outcome o =
        hoop_confinement(column(), column_hoops(), column_bars, confinement_rule::minimum);
    ASSERT_TRUE(o.result) << o.error->message;
    const hoop_confinement_result& r = *o.result;
    EXPECT_EQ(r.core_width, 320);
    EXPECT_EQ(r.core_depth, 500);
    EXPECT_EQ(r.clear_spacing, 90);
    // Top and bottom: 3 gaps of 320 / 3 - 20; each side: 2 gaps of 250 - 20.
    const double along = 320.0 / 3 - 20;
    ASSERT_EQ(r.clear_gaps.size(), 10u);
    const double squares = 6 * along * along + 4 * 230.0 * 230.0;
    EXPECT_NEAR(r.gap_squares, squares, squares * chain_tolerance);
    const double rho_cc = 10 * std::numbers::pi * 100 / (320 * 500);
    EXPECT_NEAR(r.rho_cc, rho_cc, rho_cc * chain_tolerance);
    // The squares sum to about 256,667, so the factors are 0.733 for the gaps between bars, 0.859
    // and 0.91 for the clear spacing against twice each core dimension, and 0.980 in the divisor:
    // ke is about 0.584.
    const double ke = (1 - squares / (6 * 320 * 500)) * (1 - 90.0 / 640) * (1 - 90.0 / 1000) /
                      (1 - rho_cc);
    EXPECT_NEAR(r.ke, ke, ke * chain_tolerance);
    const double ab = std::numbers::pi * 25;
    // Both ratios lie between 0.0039 and 0.0078, where neighbouring doubles are about 8.7e-19
    // apart, so 1e-18 allows one rounding step and no more.
    EXPECT_NEAR(r.rho_x, 4 * ab / (100 * 500), 1e-18);
    EXPECT_NEAR(r.rho_y, 3 * ab / (100 * 320), 1e-18);
    // With the minimum rule the weaker direction sets the pressure: 0.584 * 0.00628 * 420 is about
    // 1.54, which gives a K near 1.318.
    const double smaller = ke * std::min(r.rho_x, r.rho_y) * 420;
    const double k = -1.254 + 2.254 * std::sqrt(1 + 7.94 * smaller / 30) - 2 * smaller / 30;
    EXPECT_NEAR(r.K, k, k * chain_tolerance);
    EXPECT_EQ(r.fcc, r.K * 30);
    const double ecu = 0.004 + 1.4 * (r.rho_x + r.rho_y) * 420 * 0.10 / r.fcc;
    EXPECT_NEAR(r.ultimate_strain, ecu, ecu * chain_tolerance);
    EXPECT_EQ(r.section.confinement, r.K);
    EXPECT_EQ(r.section.bar_areas, column().bar_areas);
    // The section with that K analyses.
    EXPECT_TRUE(analyse(r.section).complete());
}

TEST(hoop_confinement, one_listed_row_stands_at_both_faces_with_its_count) {
    // One listed row of 4 bars is placed at the top and at the bottom: 3 gaps along each and
    // one down each side; rho_cc counts the listed area once.
    section_input s = column();
    // The listed area is shared by the 4 bars, so each has pi * 100 and a diameter of 20; the side
    // gap is then 500 - 20 = 480.
    s.bar_areas = {4 * std::numbers::pi * 100};
    const hoop_confinement_outcome o = hoop_confinement(s, column_hoops(), {4});
    ASSERT_TRUE(o.result) << o.error->message;
    const double along = 320.0 / 3 - 20;
    const std::vector<double> expected{along, along, along, along, along, along, 480, 480};
    EXPECT_EQ(o.result->clear_gaps, expected);
    EXPECT_EQ(o.result->rho_cc, s.bar_areas[0] / (320 * 500));
}

TEST(hoop_confinement, closer_hoops_confine_more) {
    // These are the values the hand formulas give at zero hoop pressure (-1.254 + 2.254 = 1), so
    // the first pass also proves that the widest spacing still confines.
    double k_before = 1;
    double ecu_before = 0.004;
    for (const double spacing : {200.0, 100.0, 50.0}) {
        hoops h = column_hoops();
        h.spacing = spacing;
        const hoop_confinement_outcome o = hoop_confinement(column(), h, column_bars);
        ASSERT_TRUE(o.result) << o.error->message;
        EXPECT_GT(o.result->K, k_before) << spacing;
        EXPECT_GT(o.result->ultimate_strain, ecu_before) << spacing;
        k_before = o.result->K;
        ecu_before = o.result->ultimate_strain;
    }
}

TEST(hoop_confinement, the_given_peak_strain_sets_the_confined_peak_strain) {
    material_settings m;
    m.peak_strain = 0.0025;
    const hoop_confinement_outcome o =
        hoop_confinement(column(), column_hoops(), column_bars, confinement_rule::surface, m);
    ASSERT_TRUE(o.result);
    // The given strain is narrowed to single precision before it is used, so the exact comparison
    // has to start from 0.0025f. For K = 1.3 the factor would be 1 + 5 * 0.3 = 2.5.
    EXPECT_EQ(o.result->peak_strain,
              static_cast<double>(0.0025f) * (1 + 5 * (o.result->K - 1)));
}

struct refused_hoops {
    const char* name;
    // A plain function pointer, so the lambdas in the list below cannot capture anything; what
    // they change has to come in through the arguments.
    void (*change)(section_input&, hoops&, std::vector<int>&);
    const char* field;
};

void PrintTo(const refused_hoops& c, std::ostream* os) { *os << c.name; }

class hoop_refusals : public ::testing::TestWithParam<refused_hoops> {};

TEST_P(hoop_refusals, are_settings_refused_naming_the_field) {
    section_input s = column();
    hoops h = column_hoops();
    std::vector<int> bars = column_bars;
    GetParam().change(s, h, bars);
    const hoop_confinement_outcome o = hoop_confinement(s, h, bars);
    ASSERT_FALSE(o.result);
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->letter(), 'F');
    EXPECT_EQ(o.error->number(), 6701);
    EXPECT_NE(o.error->message.find(GetParam().field), std::string::npos) << o.error->message;
}

INSTANTIATE_TEST_SUITE_P(
    settings, hoop_refusals,
    ::testing::Values(
        refused_hoops{"one_leg_along_the_width",
                      [](section_input&, hoops& h, std::vector<int>&) { h.legs_x = 1; },
                      "hoops.legs_x"},
        refused_hoops{"one_leg_along_the_depth",
                      [](section_input&, hoops& h, std::vector<int>&) { h.legs_y = 1; },
                      "hoops.legs_y"},
        refused_hoops{"hoops_touching",
                      [](section_input&, hoops& h, std::vector<int>&) { h.spacing = 10; },
                      "hoops.spacing"},
        refused_hoops{"counts_for_two_of_three_rows",
                      [](section_input&, hoops&, std::vector<int>& n) { n = {4, 4}; },
                      "bars_per_row"},
        refused_hoops{"one_bar_at_the_top",
                      [](section_input&, hoops&, std::vector<int>& n) { n = {4, 2, 1}; },
                      "bars_per_row"},
        refused_hoops{"bars_overlapping",
                      [](section_input& s, hoops&, std::vector<int>&) {
                          // Four bars across a core 320 wide have centres 106.7 apart, less than
                          // this diameter, so the clear gap would be negative.
                          s.bar_areas[0] = 4 * std::numbers::pi * 100 * 100;  // 200 mm bars
                      },
                      "bars_per_row"},
        refused_hoops{"gaps_leave_nothing_confined",
                      [](section_input& s, hoops&, std::vector<int>& n) {
                          // Two thin bars in each of two rows leave gaps close to the full core
                          // width w and depth d. The share lost is then about (w² + d²) / (3wd),
                          // which passes 1 once the core is some 2.6 times as deep as it is wide.
                          s.bar_areas = {1, 1};
                          s.height = 3000;
                          n = {2, 2};
                      },
                      "clear_gaps"},
        refused_hoops{"no_core_width",
                      [](section_input& s, hoops&, std::vector<int>&) { s.cover_side = 200; },
                      "cover_side"},
        refused_hoops{"hoop_yield_not_a_number",
                      [](section_input&, hoops& h, std::vector<int>&) {
                          // Every ordered comparison with NaN is false, so a check for values at
                          // or below zero would not catch it by itself.
                          h.yield_strength = std::nan("");
                      },
                      "hoops.yield_strength"}),
    [](const ::testing::TestParamInfo<refused_hoops>& info) { return std::string(info.param.name); });

TEST(mander_confinement_checked, refuses_with_f6701) {
    mander_inputs in;
    const mander_confinement_outcome o = mander_confinement_checked(in);
    ASSERT_TRUE(o.error);
    EXPECT_EQ(o.error->number(), 6701);
    EXPECT_NE(o.error->message.find("bc"), std::string::npos);
}

}  // namespace
}  // namespace mphi
