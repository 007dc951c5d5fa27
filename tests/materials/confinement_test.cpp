#include "mphi/confinement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace mphi {
namespace {

// The published column: fc 30 MPa, 500 x 800 with 40 mm cover to the hoops' outside, 10 mm
// hoops at 125 mm with 4 legs each way, fyh 500 MPa, 12 bars of 314 mm² with twelve clear
// gaps of 150 mm; core to the hoop centreline 410 x 710 mm.
mander_inputs published_column() {
    const double ab = std::numbers::pi * 10 * 10 / 4;
    mander_inputs in;
    in.bc = 410;
    in.dc = 710;
    in.clear_spacing = 125 - 10;
    in.clear_gaps = std::vector<double>(12, 150.0);
    in.rho_cc = 12 * 314.0 / (410 * 710);
    in.rho_x = 4 * ab / (125 * 710);
    in.rho_y = 4 * ab / (125 * 410);
    in.fyh = 500;
    in.fc = 30;
    return in;
}

TEST(mander_confinement, published_column_with_the_smaller_pressure) {
    mander_inputs in = published_column();
    in.rule = confinement_rule::minimum;
    const mander_outcome o = mander_confinement(in);
    ASSERT_TRUE(o.result) << o.refusal->field << ": " << o.refusal->reason;
    // The published value is printed to four decimals.
    EXPECT_NEAR(o.result->fcc, 37.5859, 0.5e-4);
    EXPECT_EQ(o.result->gap_squares, 12 * 150.0 * 150.0);
    EXPECT_EQ(o.result->fcc, o.result->K * 30);
    // eps_cc = eps_c0 (1 + 5 (K - 1)) with eps_c0 the single-precision 0.002.
    EXPECT_EQ(o.result->peak_strain,
              static_cast<double>(0.002f) * (1 + 5 * (o.result->K - 1)));
}

TEST(mander_confinement, the_surface_lies_between_the_smaller_and_the_mean_pressure) {
    // Pressures of the published column (f'ly about 1.7 f'lx) and stronger and weaker ones.
    for (const double hoop_yield : {250.0, 500.0, 1000.0}) {
        for (const double legs_y : {4.0, 6.0, 8.0}) {
            mander_inputs in = published_column();
            in.fyh = hoop_yield;
            in.rho_y = in.rho_y * legs_y / 4;
            double k[3];
            for (const confinement_rule rule :
                 {confinement_rule::surface, confinement_rule::minimum, confinement_rule::mean}) {
                in.rule = rule;
                const mander_outcome o = mander_confinement(in);
                ASSERT_TRUE(o.result);
                k[static_cast<int>(rule)] = o.result->K;
            }
            EXPECT_GT(k[0], k[1]) << "fyh " << hoop_yield << ", legs " << legs_y;
            EXPECT_LT(k[0], k[2]) << "fyh " << hoop_yield << ", legs " << legs_y;
        }
    }
}

TEST(surface_confinement_ratio, equals_the_closed_form_at_equal_pressures) {
    // The closed form is Mander's fit of the surface's compressive meridian: 1e-4 in K is
    // the accuracy of that fit over the range of pressures used in practice.
    for (const double ratio : {0.0001, 0.001, 0.01, 0.03, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3}) {
        const double fc = 30;
        const double pressure = ratio * fc;
        const std::optional<double> k = surface_confinement_ratio(pressure, pressure, fc);
        ASSERT_TRUE(k) << ratio;
        EXPECT_NEAR(*k, closed_form_confinement_ratio(pressure, fc), 1e-4) << "f'l/fc " << ratio;
    }
}

TEST(surface_confinement_ratio, the_root_is_bisected_to_the_last_bit) {
    const double fc = 30;
    const double px = 1.2;
    const double py = 2.1;
    const double k = *surface_confinement_ratio(px, py, fc);
    const double s1 = -px / fc;
    const double s2 = -py / fc;
    // The excess changes sign between -k and its neighbour on one side.
    const double below = std::nextafter(-k, -20.0);
    const double above = std::nextafter(-k, 0.0);
    const double at = surface_excess(s1, s2, -k);
    EXPECT_TRUE((surface_excess(s1, s2, below) > 0 && at <= 0) ||
                (at > 0 && surface_excess(s1, s2, above) <= 0))
        << "K " << k;
}

TEST(surface_excess, is_zero_on_the_compressive_meridian_of_the_surface) {
    // At equal lateral pressures cos(theta) = 1/2 and tau_surf is the compressive meridian C.
    const double s = -0.1;
    const double s3 = -1.5;
    const double oct = (s + s + s3) / 3;
    const double c = 0.122965 - 1.150502 * oct - 0.315545 * oct * oct;
    const double tau_oct = std::sqrt(2.0) * (s - s3) / 3;
    // A few ulps of the chain of about 30 operations.
    EXPECT_NEAR(surface_excess(s, s, s3), tau_oct - c, 1e-14);
}

TEST(confined_ultimate_strain, follows_the_one_point_four_rule) {
    EXPECT_EQ(confined_ultimate_strain(0.01, 0.02, 400, 0.1, 40), 0.004 + 1.4 * 0.03 * 400 * 0.1 / 40);
}

struct refused_case {
    const char* name;
    void (*change)(mander_inputs&);
    const char* field;
};

void PrintTo(const refused_case& c, std::ostream* os) { *os << c.name; }

class mander_refusals : public testing::TestWithParam<refused_case> {};

TEST_P(mander_refusals, name_the_field) {
    mander_inputs in = published_column();
    GetParam().change(in);
    const mander_outcome o = mander_confinement(in);
    ASSERT_FALSE(o.result);
    ASSERT_TRUE(o.refusal);
    EXPECT_EQ(o.refusal->field, GetParam().field) << o.refusal->reason;
    EXPECT_FALSE(o.refusal->reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    inputs, mander_refusals,
    testing::Values(
        refused_case{"clear_spacing_zero", [](mander_inputs& in) { in.clear_spacing = 0; },
                     "clear_spacing"},
        refused_case{"core_width_negative", [](mander_inputs& in) { in.bc = -1; }, "bc"},
        refused_case{"core_depth_not_a_number", [](mander_inputs& in) { in.dc = std::nan(""); },
                     "dc"},
        refused_case{"negative_gap", [](mander_inputs& in) { in.clear_gaps[3] = -1; },
                     "clear_gaps"},
        refused_case{"gaps_leave_nothing_confined",
                     [](mander_inputs& in) { in.clear_gaps = std::vector<double>(12, 500.0); },
                     "clear_gaps"},
        refused_case{"steel_fills_the_core", [](mander_inputs& in) { in.rho_cc = 1; }, "rho_cc"},
        refused_case{"no_hoop_steel", [](mander_inputs& in) { in.rho_x = in.rho_y = 0; }, "rho_x"},
        refused_case{"strength_zero", [](mander_inputs& in) { in.fc = 0; }, "fc"},
        refused_case{"hoop_yield_infinite",
                     [](mander_inputs& in) { in.fyh = std::numeric_limits<double>::infinity(); },
                     "fyh"}),
    [](const testing::TestParamInfo<refused_case>& info) { return std::string(info.param.name); });

TEST(rectangular_hoop_gaps, around_the_perimeter_and_down_both_sides) {
    // 4 bars of 20 mm top and bottom over bc = 330, a middle row of 2 bars of 16 mm;
    // rows at 40, 250 and 460 mm.
    const std::vector<hooped_bar_row> rows{{40, 4, 20}, {250, 2, 16}, {460, 4, 20}};
    const std::vector<double> gaps = rectangular_hoop_gaps(330, rows);
    const std::vector<double> expected{90, 90, 90, 90, 90, 90, 192, 192, 192, 192};
    EXPECT_EQ(gaps, expected);
    // A row of one bar has no end bars at the side: the side gap spans it.
    const std::vector<hooped_bar_row> with_single{{40, 4, 20}, {250, 1, 16}, {460, 4, 20}};
    const std::vector<double> spanning{90, 90, 90, 90, 90, 90, 400, 400};
    EXPECT_EQ(rectangular_hoop_gaps(330, with_single), spanning);
}

}  // namespace
}  // namespace mphi
