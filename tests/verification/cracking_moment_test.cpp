// The cracking point of mphi against the uncracked transformed section,
// M_cr = (f_t + N/A_tr) I_tr / y_bottom shifted to mid-height, n = Es/Ec, bar areas added
// to the gross concrete, for four sections under no load, moderate compression and tension,
// and for a beam, a column, a wall and a tie beam under tensions up to 0.9 ft A_tr.
#include <gtest/gtest.h>

#include <cmath>

#include "verification/verification_checks.hpp"

namespace mphi::verification {
namespace {

TEST(cracking_moment, agrees_with_the_uncracked_transformed_section) {
    const std::vector<cracking_row> rows = cracking_rows();
    ASSERT_EQ(rows.size(), 12u);
    for (const cracking_row& r : rows) {
        SCOPED_TRACE(r.section + ", " + r.load_case);
        // The bound is the compression zone's Mander shortfall D times the largest lever
        // between where it acts and where a rotation about the bottom edge acts, plus the
        // solver's tol_N and the 300-strip error on that lever, plus the strip error of the
        // moment (derived beside cracking_rows). The tension branch (slope ft/εt = Ec) and
        // the bottom-edge strain add nothing beyond rounding.
        EXPECT_LE(std::fabs(r.mphi_moment - r.theory.moment), r.bound);
        EXPECT_LE(std::fabs(r.mphi_curvature - r.theory.curvature), r.curvature_bound);
        // The same fibre model integrated without strips: only the 300 strip centres
        // (midpoint rule, core band and crack front decided by the strip centre) and the
        // single-precision peak strain separate it from mphi (strip_sum_bound).
        EXPECT_LE(std::fabs(r.mphi_moment - r.exact_moment), r.strip_bound);
    }
}

TEST(cracking_moment, the_softer_compression_zone_needs_more_curvature_for_less_moment) {
    // Mander's curve lies below Ec·ε and its shortfall acts near the top face, above the
    // point about which the linear section rotates: mphi's cracking curvature is larger
    // and its cracking moment smaller than the formula's, never the other way round.
    for (const cracking_row& r : cracking_rows()) {
        SCOPED_TRACE(r.section + ", " + r.load_case);
        EXPECT_LT(r.mphi_moment, r.theory.moment);
        EXPECT_GT(r.mphi_curvature, r.theory.curvature);
    }
}

TEST(cracking_moment, under_tension_agrees_with_the_transformed_section_at_a_positive_curvature) {
    // Up to |ft| A_tr in tension the uncracked state exists, the bottom edge at the cracking
    // strain and the curvature positive; mphi's cracking point is that state, within the
    // same derived bounds as above (the compression zone, and with it Mander's shortfall,
    // vanishes from about half of ft A_tr on).
    const std::vector<cracking_row> rows = tension_cracking_rows();
    ASSERT_EQ(rows.size(), 16u);
    for (const cracking_row& r : rows) {
        SCOPED_TRACE(r.section + ", " + r.load_case);
        ASSERT_LT(r.axial_load, 0);
        ASSERT_GT(r.axial_load, r.concrete_tension_capacity);
        EXPECT_GT(r.mphi_curvature, 0);
        EXPECT_LE(std::fabs(r.mphi_moment - r.theory.moment), r.bound);
        EXPECT_LE(std::fabs(r.mphi_curvature - r.theory.curvature), r.curvature_bound);
        EXPECT_LE(std::fabs(r.mphi_moment - r.exact_moment), r.strip_bound);
        EXPECT_TRUE(r.curvatures_rise);
    }
    // The tie beam of the reference run tie-beam-tension (-300 kN): +16.97 kN·m by the
    // formula, mphi within 0.1 % of it.
    const cracking_row& tie = rows.back();
    ASSERT_EQ(tie.section, "tie beam 300x500");
    EXPECT_NEAR(tie.theory.moment, 16.97e6, 0.005e6);
    EXPECT_LE(std::fabs(tie.mphi_moment / tie.theory.moment - 1), 1e-3);
}

}  // namespace
}  // namespace mphi::verification
