// Holding the SSE traps around the strip runs of an evaluation: a fault raised meanwhile is
// reported to the caller instead of trapping, its flag is cleared, and the traps come back.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <limits>

#include "numerics/float_environment.hpp"

namespace {

constexpr int trapped = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

volatile double zero = 0.0;
volatile double largest = std::numeric_limits<double>::max();
volatile double result = 0.0;

TEST(sse_traps, report_a_fault_raised_while_held_and_come_back) {
    mphi::init_float_environment();
    const unsigned held = mphi::hold_sse_traps();
    result = 1.0 / zero;
    result = largest * 2.0;
    result = 1.0 / 3.0;  // inexact, which is kept
    EXPECT_TRUE(mphi::release_sse_traps(held));
    EXPECT_EQ(fetestexcept(trapped), 0);
    EXPECT_NE(fetestexcept(FE_INEXACT), 0);
    EXPECT_EQ(fegetexcept(), trapped);
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
}

TEST(sse_traps, report_nothing_when_nothing_faulted) {
    mphi::init_float_environment();
    const unsigned held = mphi::hold_sse_traps();
    result = 1.0 / 3.0;
    EXPECT_FALSE(mphi::release_sse_traps(held));
    EXPECT_EQ(fegetexcept(), trapped);
    fedisableexcept(FE_ALL_EXCEPT);
    feclearexcept(FE_ALL_EXCEPT);
}

TEST(sse_traps, trap_again_after_the_release) {
    EXPECT_EXIT(
        {
            mphi::init_float_environment();
            mphi::release_sse_traps(mphi::hold_sse_traps());
            result = 1.0 / zero;
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "M6103: MATH");
}

}  // namespace
