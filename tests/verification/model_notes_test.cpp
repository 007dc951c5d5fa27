// What the model assumes, shown on mphi itself: the behaviours docs/VERIFICATION.md lists
// under "Model notes".
#include <gtest/gtest.h>

#include <cmath>

#include "verification/verification_checks.hpp"

namespace mphi::verification {
namespace {

TEST(model_notes, the_tension_cut_off_allows_two_balanced_states_a_hair_apart) {
    // At point 12 of the beam the axial force is not monotonic in eps0 (a strip that
    // crosses the cracking strain drops its tension at once): two states balance the load
    // about 1e-6 apart in eps0, and mphi settles on one of them.
    const replayed_run run = replay_analysis(checked_sections()[0]);
    const double mphi_eps0 = run.points[11].ref_strain;
    const std::vector<balanced_state> states = balanced_states_near(checked_sections()[0], 12, 2e-5, 40000);
    ASSERT_GE(states.size(), 2u);
    int mphi_found = 0;
    for (const balanced_state& s : states) {
        if (std::fabs(s.ref_strain - mphi_eps0) <= 1.5e-9) ++mphi_found;  // one sample step
        EXPECT_LT(std::fabs(s.ref_strain - mphi_eps0), 2e-6);
        EXPECT_LT(std::fabs(s.moment / run.points[11].moment - 1), 1e-3);
    }
    EXPECT_EQ(mphi_found, 1);
}

TEST(model_notes, a_tension_beyond_the_uncracked_capacity_gives_no_cracking_point) {
    // Beyond |ft| A_tr even the least compressed uncracked state carries less tension than
    // the load: the tension cracks the section through by itself. The run goes on without a
    // cracking point (records 1 and 2 are 0, points 1-3 at zero curvature; the reference
    // run column-cracked-through-by-tension holds the program's bytes) up to first yield.
    const std::vector<cracked_through_row> rows = cracked_through_rows();
    ASSERT_EQ(rows.size(), 6u);
    for (const cracked_through_row& r : rows) {
        SCOPED_TRACE(r.section + ", " + r.load_case);
        ASSERT_LT(r.axial_load, r.concrete_tension_capacity);
        ASSERT_GT(r.axial_load, r.steel_tension_capacity);
        const replayed_run& run = r.run;
        ASSERT_FALSE(run.stopped_at) << *run.stopped_at;
        EXPECT_TRUE(run.cracking_searched);
        EXPECT_EQ(run.cracking.moment, 0.0);
        EXPECT_EQ(run.cracking.curvature, 0.0);
        ASSERT_EQ(run.points.size(), 13u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(run.points[i].curvature, 0.0);
        for (std::size_t i = 3; i < 13; ++i) EXPECT_GT(run.points[i].curvature, run.points[i - 1].curvature);
    }
}

TEST(model_notes, curve_points_step_backwards_when_cracking_lies_beyond_yield) {
    // A lightly reinforced beam in tension yields its bottom bars at a smaller curvature
    // than it cracks: points 4 ... 12 walk from the cracking curvature back to the yield
    // curvature.
    const section_input light{"beam 300x500, 50 mm² top and bottom",
                              {-40, 30, 1.2, 413.7, 300, 500, 40, 40, 35, 2, 50, 50}};
    const replayed_run run = replay_analysis(light);
    ASSERT_FALSE(run.stopped_at);
    ASSERT_GT(run.cracking.curvature, run.yield.curvature);
    for (std::size_t i = 3; i < 13; ++i) EXPECT_LT(run.points[i].curvature, run.points[i - 1].curvature);
}

TEST(model_notes, confinement_lowers_the_early_stresses_and_nothing_crushes) {
    // With Ec fixed and the confined peak strain (1 + 5 (K - 1)) 0.002, the confined curve
    // lies below the unconfined one at small strains and above it beyond the peak; neither
    // has a strain limit.
    const concrete_stresses small = concrete_law_stresses(30, 1.3, 0.001);
    const concrete_stresses large = concrete_law_stresses(30, 1.3, 0.004);
    const concrete_stresses far = concrete_law_stresses(30, 1.3, 0.02);
    EXPECT_LT(small.confined, small.unconfined);
    EXPECT_GT(large.confined, large.unconfined);
    EXPECT_GT(far.unconfined, 0.1 * 30);
    EXPECT_GT(far.confined, 0.5 * 30);
}

}  // namespace
}  // namespace mphi::verification
