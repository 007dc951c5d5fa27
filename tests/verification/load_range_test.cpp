// The load range of a complete run: where mphi's searches can no longer balance the load
// (M6300), or the first yield lies at zero or negative curvature (M6301), measured on the
// beam 300x500 and confirmed on the program itself.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.hpp"
#include "verification/verification_checks.hpp"

namespace mphi::verification {
namespace {

const std::string no_equilibrium = "\r\nrun-time error M6300: MATH\r\n";
const std::string no_yield_point = "\r\nrun-time error M6301: MATH\r\n";

// The program's verdict at one load: "" for a complete run, else its report, whose heading
// must be the one expected.
std::string program_stop(const section_input& section, double load_kn,
                         const std::string& heading = no_equilibrium) {
    const auto run = mphi::testing::run_with_input(input_file_text(with_load(section, load_kn, "")));
    if (run.exit_status == 0) return "";
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(mphi::testing::report_heading(run.standard_error), heading);
    return run.standard_error;
}

TEST(load_range, compression_ends_where_the_first_yield_reaches_zero_curvature) {
    const section_input beam = checked_sections()[0];
    const load_range range = measured_load_range_bounds(beam);
    // Short of the load that the concrete yield search's starting curvature 0.002/(h/2)
    // carries, the search's state with the top face at 0.002 reaches zero curvature: from
    // there the load alone takes the section past first yield.
    const load_limit compression =
        bisect_load_limit(beam, 0.0, range.largest_at_start_curvature - 1, 0.01);
    EXPECT_EQ(compression.stopped_at, "yield point (M6301)");
    const replayed_run last = replay_analysis(with_load(beam, compression.last_complete, ""));
    const replayed_run first = replay_analysis(with_load(beam, compression.first_stopped, ""));
    EXPECT_FALSE(last.steel_governs);
    EXPECT_GT(last.yield.curvature, 0.0);
    EXPECT_EQ(first.yield.status, search_status::balanced);
    EXPECT_LE(first.yield.curvature, 0.0);
    EXPECT_EQ(program_stop(beam, compression.last_complete), "");
    EXPECT_NE(program_stop(beam, compression.first_stopped, no_yield_point), "");
    // Beyond the starting curvature's load the search cannot balance the section at all.
    EXPECT_LT(range.largest_at_start_curvature, range.squash_with_top_at_peak);
    EXPECT_NE(program_stop(beam, range.largest_at_start_curvature + 1).find("at the yield point"),
              std::string::npos);
}

TEST(load_range, tension_ends_at_the_steel_capacity) {
    const section_input beam = checked_sections()[0];
    const load_range range = measured_load_range_bounds(beam);
    // Up to |ft| A_tr the cracking point lies at a positive curvature, beyond it there is
    // none; either way the run goes on to first yield, every 10 kN up to -fy ΣAs (-556.3 kN).
    for (double kn = 0; kn > range.steel_tension_capacity; kn -= 10) {
        EXPECT_FALSE(replay_analysis(with_load(beam, kn, "")).stopped_at) << kn << " kN";
    }
    // Within tol_N = 1e-5 |N| of the capacity the residual counts as balanced: the yield
    // search then balances the load at zero curvature with every bar at yield, and the run
    // ends with M6301. The last complete run lies short of the capacity by about tol_N.
    const load_limit tension = bisect_load_limit(beam, -300, -700, 0.001);
    const double tol_kn = 1e-5 * -range.steel_tension_capacity;
    EXPECT_EQ(tension.stopped_at, "yield point (M6301)");
    EXPECT_GT(tension.first_stopped, range.steel_tension_capacity);
    EXPECT_LT(tension.last_complete - range.steel_tension_capacity, tol_kn + 0.001);
    EXPECT_EQ(program_stop(beam, tension.last_complete), "");
    EXPECT_NE(program_stop(beam, tension.first_stopped, no_yield_point), "");
    EXPECT_EQ(replay_analysis(with_load(beam, range.steel_tension_capacity, "")).stop_number, 6301);
    // No state carries more tension than the yielded steel: beyond the capacity the
    // cracking search's first balance fails.
    const double beyond = range.steel_tension_capacity - 2 * tol_kn;
    EXPECT_EQ(replay_analysis(with_load(beam, beyond, "")).stopped_at, "cracking point");
    EXPECT_NE(program_stop(beam, beyond).find("at the cracking point"), std::string::npos);
}

}  // namespace
}  // namespace mphi::verification
