// The yield point of the example beam (examples/beam-350x700) through the library.
#include <cstdio>
#include <mphi/mphi.hpp>
#include <mphi/result_files.hpp>

int main() {
    mphi::section_input beam;  // the numbers of its input_2.txt
    beam.axial_load = 50;      // kN
    beam.fc = 35; beam.confinement = 1.1; beam.fy = 500;
    beam.width = 350; beam.height = 700;
    beam.cover_bottom = 50; beam.cover_top = 50; beam.cover_side = 40;
    beam.bar_areas = {1473, 402};  // bottom row first
    const mphi::analysis_result result = mphi::analyse(beam);
    if (result.error) {  // the program's error report, as it writes it to standard error
        std::fputs(mphi::report_text(*result.error).c_str(), stderr);
        return 1;
    }
    const mphi::yield_result& yield = *result.yield;
    const bool bars = yield.governs == mphi::yield_limit::bottom_bars_yield;
    std::printf("yield moment %.12g kN·m at curvature %.12g 1/mm (%s)\n", yield.point.moment / 1e6,
                yield.point.curvature, bars ? "first yield of the bottom bars" : "top face at 0.002");
}
