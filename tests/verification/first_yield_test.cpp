// First yield of an under-reinforced beam without axial load against cracked elastic
// section theory: k from ρn, φy = εy/(d - kd), My = As fy (d - kd/3).
#include <gtest/gtest.h>

#include "verification/verification_checks.hpp"

namespace mphi::verification {
namespace {

TEST(first_yield, lies_between_cracked_elastic_theory_and_its_softened_form) {
    const std::vector<first_yield_row> rows = first_yield_rows();
    ASSERT_EQ(rows.size(), 4u);
    for (const first_yield_row& r : rows) {
        SCOPED_TRACE("rho " + std::to_string(r.rho));
        // Lower end: the textbook section (Ec, no tension), less the strip and solver
        // slack; upper end: compression at the secant of the top strain and the concrete
        // tension triangle down to the cracking strain (derived beside first_yield_rows).
        EXPECT_LE(r.curvature_low, r.theory.curvature);
        EXPECT_GE(r.mphi_curvature, r.curvature_low);
        EXPECT_LE(r.mphi_curvature, r.curvature_high);
        EXPECT_GE(r.mphi_moment, r.moment_low);
        EXPECT_LE(r.mphi_moment, r.moment_high);
    }
}

TEST(first_yield, concrete_nonlinearity_grows_with_the_reinforcement_ratio) {
    // More steel, deeper compression zone, larger top strain, softer concrete: the shift
    // of the yield curvature from cracked elastic theory grows with ρ, and so does the
    // part of it that Mander's curve alone makes.
    double last_shift = 0.0;
    double last_mander_shift = 0.0;
    for (const first_yield_row& r : first_yield_rows()) {
        SCOPED_TRACE("rho " + std::to_string(r.rho));
        const double shift = r.mphi_curvature / r.theory.curvature - 1;
        const double mander_shift = r.curvature_mander_only / r.theory.curvature - 1;
        EXPECT_GT(shift, last_shift);
        EXPECT_GT(mander_shift, last_mander_shift);
        EXPECT_GT(r.mphi_k, r.theory.k);
        last_shift = shift;
        last_mander_shift = mander_shift;
    }
}

}  // namespace
}  // namespace mphi::verification
