// First yield of singly reinforced beams (no top steel) against cracked elastic section
// theory, My = As fy (d - kd/3), and against the same beam with 1 mm² of top steel. Without
// top steel the section has a second balanced state with the bottom row at yield, where a
// sliver of concrete far past its peak balances the steel; the yield point must not be it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mphi/mphi.hpp"
#include "verification/section_theory.hpp"

namespace mphi::verification {
namespace {

struct beam {
    double load;  // kN
    double fc;
    double width;
    double height;
    double steel;  // mm², bottom row
};

// fc 25-40 MPa, b 250-400 mm, h 400-700 mm, steel ratios 0.3-1.2 % of b d, covers 50 mm,
// fy 500 MPa, K 1, under no load and under 200 kN of compression.
std::vector<beam> singly_reinforced_beams() {
    std::vector<beam> beams;
    for (double load : {0.0, 200.0}) {
        for (double fc : {25.0, 30.0, 35.0, 40.0}) {
            for (double b : {250.0, 300.0, 400.0}) {
                for (double h : {400.0, 550.0, 700.0}) {
                    for (double as : {600.0, 1000.0, 1600.0, 2200.0}) {
                        const double rho = as / (b * (h - 50));
                        if (rho >= 0.003 && rho <= 0.012) beams.push_back({load, fc, b, h, as});
                    }
                }
            }
        }
    }
    return beams;
}

section_input input_of(const beam& s, double top_steel) {
    return {s.load, s.fc, 1.0, 500, s.width, s.height, 50, 50, 40, {s.steel, top_steel}};
}

std::string name_of(const beam& s) {
    return std::to_string(s.load) + " kN, fc " + std::to_string(s.fc) + ", " +
           std::to_string(s.width) + "x" + std::to_string(s.height) + ", As " +
           std::to_string(s.steel);
}

TEST(singly_reinforced_beam, yields_on_the_near_branch_as_cracked_elastic_theory_says) {
    const std::vector<beam> beams = singly_reinforced_beams();
    ASSERT_GT(beams.size(), 200u);
    for (const beam& s : beams) {
        SCOPED_TRACE(name_of(s));
        const analysis_result without_top = analyse(input_of(s, 0));
        const analysis_result with_top = analyse(input_of(s, 1));
        ASSERT_TRUE(without_top.complete()) << without_top.error->message;
        ASSERT_TRUE(with_top.complete()) << with_top.error->message;
        const section_state& yield = without_top.yield->point;
        EXPECT_GT(yield.curvature, 0.0);
        // The top face at or below the peak strain 0.002 (as the analysis holds it); under
        // 200 kN the smaller sections are past the balanced load and the top face governs.
        const double top_face_strain = yield.ref_strain + yield.curvature * (s.height / 2);
        if (without_top.yield->governs == yield_limit::bottom_bars_yield) {
            EXPECT_LE(top_face_strain, 0.0020000000949949026);
        } else {
            EXPECT_NE(s.load, 0.0);
            EXPECT_NEAR(top_face_strain, 0.0020000000949949026, 1e-15);  // a few roundings
        }

        // 1 mm² of top steel changes the section by a hair, not the branch.
        EXPECT_NEAR(yield.moment / with_top.yield->point.moment, 1.0, 0.01);
        if (s.load == 0) {
            // Theory takes the concrete as linear and carrying no tension; at first yield of
            // these ratios the top face stays below 0.0016, where Mander's curve is within a
            // few per cent of linear: 3 %.
            const double d = s.height - 50;
            const double modular_ratio = 205000 / (5000 * std::sqrt(s.fc));
            const cracked_elastic theory =
                cracked_elastic_yield(s.width, d, s.steel, modular_ratio, 500.0 / 205000, 500);
            EXPECT_NEAR(yield.moment / theory.moment, 1.0, 0.03);
        }
    }
}

}  // namespace
}  // namespace mphi::verification
