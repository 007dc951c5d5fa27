// Points 1-3 of the curve (zero curvature, half the cracking curvature, the cracking
// curvature) against the same transformed section with each fibre at Mander's secant for
// the strain it reaches.
#include <gtest/gtest.h>

#include <cmath>

#include "verification/verification_checks.hpp"

namespace mphi::verification {
namespace {

TEST(elastic_start, moment_and_axial_force_agree_with_the_secant_section) {
    const std::vector<elastic_start_row> rows = elastic_start_rows();
    ASSERT_EQ(rows.size(), 21u);
    for (const elastic_start_row& r : rows) {
        SCOPED_TRACE(r.section + ", point " + std::to_string(r.point));
        // At mphi's strains the exact section carries the applied load up to the 300-strip
        // error of the force and the solver's tol_N (axial_bound), and its moment differs
        // from mphi's by at most the strip error of the moment (strip_sum_bound: midpoint
        // rule, core band limits and crack front between strip centres, single-precision
        // peak strain).
        EXPECT_LE(std::fabs(r.reference_axial - r.axial_load), r.axial_bound);
        EXPECT_LE(std::fabs(r.mphi_moment - r.reference_moment), r.moment_bound);
    }
}

TEST(elastic_start, moment_at_zero_curvature_is_the_load_times_the_secant_centroid) {
    // Point 1 is a uniform strain. A section symmetric about mid-height (the column, the
    // ten rows) then has no moment to rounding; the beam's unsymmetric bars and core band
    // move the secant centroid off mid-height, and mphi's moment about mid-height is the
    // load times that offset.
    for (const elastic_start_row& r : elastic_start_rows()) {
        if (r.point != 1) continue;
        SCOPED_TRACE(r.section);
        EXPECT_EQ(r.curvature, 0.0);
        if (r.section.rfind("beam", 0) == 0 && r.axial_load != 0) {
            EXPECT_LT(r.mphi_moment, -1e5);  // centroid below mid-height: more steel at the bottom
        } else {
            // Rounding of 310 terms of up to |N| h each.
            EXPECT_LE(std::fabs(r.mphi_moment), 1e-12 * std::fabs(r.axial_load) * 1000);
        }
    }
}

TEST(elastic_start, the_section_at_ec_overstates_the_moment) {
    // Every compressed fibre's secant lies below Ec, so the same strains at Ec give more
    // moment once the section is bent (under the column's 2500 kN the core's secant at
    // point 3 is 0.79 Ec and the moment at Ec some 14 % too high).
    for (const elastic_start_row& r : elastic_start_rows()) {
        if (r.point == 1) continue;
        SCOPED_TRACE(r.section + ", point " + std::to_string(r.point));
        EXPECT_GT(r.linear_moment, r.reference_moment);
    }
}

}  // namespace
}  // namespace mphi::verification
