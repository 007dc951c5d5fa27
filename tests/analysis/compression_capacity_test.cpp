// The model's compression capacity: the largest force of a uniform strain, found by the
// scan and the golden-section refinement, against a finer scan of its own and against the
// closed form of a section whose laws all peak at one strain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "analysis/model_setup.hpp"
#include "mphi/mphi.hpp"
#include "numerics/float_faults.hpp"
#include "section/section_response.hpp"

namespace {

mphi::section_input column(double fc, double k, double fy, std::vector<double> areas) {
    mphi::section_input s;
    s.fc = fc;
    s.confinement = k;
    s.fy = fy;
    s.width = 450;
    s.height = 450;
    s.cover_bottom = 50;
    s.cover_top = 50;
    s.cover_side = 40;
    s.bar_areas = std::move(areas);
    return s;
}

// N (kN) of the uniform strain, as the analysis sums it.
double force_at(const mphi::section_input& section, double strain) {
    const mphi::analysis_scope scope;
    mphi::setup_outcome outcome = mphi::set_up_model(section);
    mphi::state_tables& t = outcome.setup.tables;
    return mphi::section_response(strain, 0.0, outcome.setup.model, t.fiber_states_trial,
                                  t.bar_states_trial)
               .axial /
           1000;
}

struct capacity_case {
    const char* what;
    mphi::section_input section;
};

void PrintTo(const capacity_case& c, std::ostream* out) { *out << c.what; }

class compression_capacity_test : public ::testing::TestWithParam<capacity_case> {};

// No strain of a scan ten times finer, and twice as long, carries more.
TEST_P(compression_capacity_test, is_the_largest_force_of_a_uniform_strain) {
    const mphi::section_input& s = GetParam().section;
    const mphi::compression_capacity_result capacity = mphi::compression_capacity(s);
    ASSERT_FALSE(capacity.error) << capacity.error->message;
    EXPECT_EQ(capacity.force, force_at(s, capacity.strain));
    const double peak = std::max({0.002, (1 + 5 * (s.confinement - 1)) * 0.002, s.fy / 205000});
    for (int i = 0; i <= 2000; ++i) {
        const double strain = 2 * peak * i / 2000;
        // A force of the finer scan may pass the capacity by the rounding of the strip
        // sums only (some 1e-13 of it), where it lands on the same peak.
        EXPECT_LE(force_at(s, strain), capacity.force * (1 + 1e-12)) << "strain " << strain;
    }
}

INSTANTIATE_TEST_SUITE_P(
    sections, compression_capacity_test,
    ::testing::Values(capacity_case{"unconfined_steel_yielding_before_the_concrete_peak",
                                    column(30, 1.0, 300, {1000, 1000})},
                      capacity_case{"unconfined_steel_yielding_after_the_concrete_peak",
                                    column(30, 1.0, 500, {1500, 600, 1500})},
                      capacity_case{"confined_core_peaking_late", column(40, 1.4, 500, {2000, 2000})},
                      capacity_case{"weak_confinement", column(25, 0.9, 420, {800})},
                      capacity_case{"high_strength_many_rows",
                                    column(90, 1.2, 550, std::vector<double>(10, 600))}),
    [](const auto& info) { return std::string(info.param.what); });

// Unconfined concrete and steel that yields before 0.002 all reach their peak at the
// concrete's peak strain: the capacity is fc b h + fy As there (the bars are not deducted
// from the concrete), with the strip sum's rounding.
TEST(compression_capacity, is_fc_b_h_plus_fy_as_where_every_law_peaks_at_0_002) {
    const mphi::section_input s = column(30, 1.0, 300, {1000, 1000});
    const mphi::compression_capacity_result capacity = mphi::compression_capacity(s);
    ASSERT_FALSE(capacity.error);
    const double fy = static_cast<float>(300.0);
    const double closed_form = (30.0 * 450 * 450 + fy * 2000) / 1000;
    // The peak of Mander's curve is flat to second order: the forces of strains within
    // about 1e-8 of it differ by the rounding of the 300 strip forces' sum alone (some
    // 1e-13), so the strain is found to 1e-8 of itself and the force to 1e-12.
    EXPECT_NEAR(capacity.force, closed_form, closed_form * 1e-12);
    EXPECT_NEAR(capacity.strain, static_cast<double>(0.002f), 0.002 * 1e-8);
    EXPECT_GT(capacity.force, mphi::squash_load(s));  // the code value takes 0.85 fc
}

TEST(compression_capacity, is_an_error_for_a_section_that_does_not_set_up) {
    mphi::section_input nan_strength = column(30, 1.0, 300, {1000});
    nan_strength.fc = std::numeric_limits<double>::quiet_NaN();
    mphi::section_input too_many_rows = column(30, 1.0, 300, std::vector<double>(11, 100));
    mphi::section_input weak = column(7, 1.0, 300, {1000});
    for (const auto& [s, code] : {std::pair{nan_strength, "F6700"}, std::pair{too_many_rows, "F6601"},
                                  std::pair{weak, "M6201"}}) {
        const mphi::compression_capacity_result capacity = mphi::compression_capacity(s);
        ASSERT_TRUE(capacity.error);
        EXPECT_EQ(capacity.error->code_text(), code);
        EXPECT_EQ(capacity.force, 0.0);
    }
}

}  // namespace
