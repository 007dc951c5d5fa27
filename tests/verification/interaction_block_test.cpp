#include "verification/interaction_block.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace mphi::verification {
namespace {

// The block puts the parabola where the fibre model has Mander's unconfined curve (below it
// by up to 3 % of fc under the peak for fc 40) and leaves out the concrete in tension: the
// fibre model's first-yield moment lies within 1 % of the block's, its curvature within 4 %.
TEST(interaction_block, the_first_yield_curve_lies_near_the_rectangular_stress_block_at_three_loads) {
    const std::vector<interaction_block_row> rows = interaction_block_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].governs, "steel");
    EXPECT_EQ(rows[2].governs, "concrete");
    for (const interaction_block_row& r : rows) {
        EXPECT_NEAR(r.mphi_moment / r.block_moment, 1, 0.01) << r.load_name;
        EXPECT_NEAR(r.mphi_curvature / r.block_curvature, 1, 0.04) << r.load_name;
    }
}

}  // namespace
}  // namespace mphi::verification
