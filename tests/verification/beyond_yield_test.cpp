// The response beyond yield against hand methods: a beam's nominal moment against the
// rectangular stress block (within 2 %: mphi's nominal point holds the top face at 0.004
// or the bottom bars at 0.015 instead of eps_cu = 0.003, on a moment plateau), and the
// equivalent yield curvature of columns beside the rule of thumb 2.1 eps_y / h.
#include "verification/beyond_yield_checks.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace mphi::verification;

TEST(beyond_yield_verification, nominal_moment_of_beams_with_top_steel_within_2_percent_of_the_stress_block) {
    const std::vector<stress_block_row> rows = stress_block_rows();
    ASSERT_EQ(rows.size(), 5u);
    for (const stress_block_row& r : rows) {
        SCOPED_TRACE(r.section);
        EXPECT_LE(std::fabs(r.mphi_nominal - r.block.moment), r.bound * r.block.moment);
    }
}

TEST(beyond_yield_verification, equivalent_yield_curvature_of_columns_near_the_rule_of_thumb) {
    const std::vector<yield_curvature_row> rows = yield_curvature_rows();
    ASSERT_EQ(rows.size(), 9u);
    for (const yield_curvature_row& r : rows) {
        SCOPED_TRACE(r.section);
        // The rule of thumb is quoted to about ±10 % for rectangular columns; a ratio far
        // outside a third either way would point at a fault, not at the rule.
        EXPECT_GT(r.equivalent_yield / r.rule_of_thumb, 0.67);
        EXPECT_LT(r.equivalent_yield / r.rule_of_thumb, 1.5);
        EXPECT_GE(r.equivalent_yield, r.first_yield);
    }
}

}  // namespace
