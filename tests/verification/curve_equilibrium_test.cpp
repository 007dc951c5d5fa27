// Axial equilibrium at every point of the curve, through mphi's own solver and section
// response, on every section with a recorded complete run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fileio/number_text.hpp"
#include "support/program_run.hpp"
#include "verification/verification_checks.hpp"

namespace mphi::verification {
namespace {

TEST(curve_equilibrium, every_point_carries_the_applied_load_within_tol_n) {
    const std::vector<equilibrium_row> rows = equilibrium_rows();
    ASSERT_EQ(rows.size(), 8u);
    for (const equilibrium_row& r : rows) {
        SCOPED_TRACE(r.section);
        ASSERT_EQ(r.run.points.size(), 13u);
        for (const curve_point& p : r.run.points) {
            // The solver's own stopping test: |N - N_sec| <= tol_N, the larger of 0.01 N and
            // 1e-5 |N|.
            EXPECT_LE(std::fabs(p.axial_force - r.axial_load), r.tol_n);
            // Evaluating the returned strain profile again from the same committed states
            // gives the same force to the last bit: the result belongs to its eps0.
            EXPECT_EQ(p.reevaluated_axial, p.axial_force);
        }
    }
}

TEST(curve_equilibrium, the_replay_is_the_program) {
    // The replay runs the library's searches and solver in the program's order; the
    // program's files must hold exactly its numbers.
    for (const section_input& input : recorded_sections()) {
        SCOPED_TRACE(input.name);
        const replayed_run run = replay_analysis(input);
        std::string output;
        for (double v : {run.cracking.moment / 1000000, run.cracking.curvature,
                         run.yield.moment / 1000000, run.yield.curvature}) {
            output += number_record(std::vector<double>{v});
        }
        std::string mom_curv;
        for (const curve_point& p : run.points) {
            mom_curv += number_record(std::vector<double>{p.curvature, p.moment});
        }
        const auto program = mphi::testing::run_with_input(input_file_text(input));
        ASSERT_EQ(program.exit_status, 0) << program.standard_error;
        EXPECT_EQ(program.output.value_or(""), output);
        EXPECT_EQ(program.mom_curv.value_or(""), mom_curv);
    }
}

}  // namespace
}  // namespace mphi::verification
