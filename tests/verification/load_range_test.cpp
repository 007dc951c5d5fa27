// The load range of a complete run: where mphi's searches can no longer balance the load
// and the program ends with M6300, measured on the beam 300x500 and confirmed on the
// program itself.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.hpp"
#include "verification/verification_checks.hpp"

namespace mphi::verification {
namespace {

const std::string no_equilibrium = "\r\nrun-time error M6300: MATH\r\n";

// The program's verdict at one load: "" for a complete run, else its M6300 message.
std::string program_stop(const section_input& section, double load_kn) {
    const auto run = mphi::testing::run_with_input(input_file_text(with_load(section, load_kn, "")));
    if (run.exit_status == 0) return "";
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(mphi::testing::report_heading(run.standard_error), no_equilibrium);
    return run.standard_error;
}

TEST(load_range, compression_ends_where_the_starting_curvature_cannot_carry_the_load) {
    const section_input beam = checked_sections()[0];
    const load_range range = measured_load_range_bounds(beam);
    // The concrete yield search first balances the section at the curvature 0.002/(h/2);
    // above the largest force the section carries there, that balancing fails, although
    // a state with the top face at 0.002 would carry more.
    EXPECT_LT(range.largest_at_start_curvature, range.squash_with_top_at_peak);
    const double limit = range.largest_at_start_curvature;
    EXPECT_EQ(program_stop(beam, limit - 1), "");
    EXPECT_NE(program_stop(beam, limit + 1).find("at the yield point"), std::string::npos);
}

TEST(load_range, tension_ends_at_the_steel_capacity) {
    const section_input beam = checked_sections()[0];
    const load_range range = measured_load_range_bounds(beam);
    // Up to |ft| A_tr the cracking point lies at a positive curvature, beyond it there is
    // none; either way the run goes on to first yield, every 10 kN up to -fy ΣAs (-556.3 kN).
    for (double kn = 0; kn > range.steel_tension_capacity; kn -= 10) {
        EXPECT_FALSE(replay_analysis(with_load(beam, kn, "")).stopped_at) << kn << " kN";
    }
    // No state carries more tension than the yielded steel: the cracking search's first
    // balance fails. Within tol_N = 1e-5 |N| of the capacity the residual still counts as
    // balanced, so the last complete run lies at most tol_N beyond it.
    const load_limit tension = bisect_load_limit(beam, -300, -700, 0.001);
    const double tol_kn = 1e-5 * -range.steel_tension_capacity;
    EXPECT_EQ(tension.stopped_at, "cracking point");
    EXPECT_LT(tension.first_stopped, range.steel_tension_capacity);
    EXPECT_GE(tension.last_complete, range.steel_tension_capacity - tol_kn);
    EXPECT_EQ(program_stop(beam, tension.last_complete), "");
    EXPECT_NE(program_stop(beam, tension.first_stopped).find("at the cracking point"), std::string::npos);
}

}  // namespace
}  // namespace mphi::verification
