// The cracking point of mphi against the uncracked transformed section,
// M_cr = (f_t + N/A_tr) I_tr / y_bottom shifted to mid-height, n = Es/Ec, bar areas added
// to the gross concrete, for four sections under no load, moderate compression and tension.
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

}  // namespace
}  // namespace mphi::verification
