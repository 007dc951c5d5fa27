// The census build of mphi: the same program, linked with section_response and _Exit
// wrapped (ld --wrap), so that it can count, over a whole run, what no implementation can
// avoid. After every section evaluation it looks at the strip states just written: each
// strip in compression (state code 1) needs one power x^r per Mander curve that carries
// weight there: in the core band the core width b - 2c and the cover width 2c, outside it
// the whole width b. When the run ends it prints the totals on standard output.
#include <unistd.h>

#include <cstdio>
#include <cstdint>

#include "section/section_response.hpp"

namespace {

std::uint64_t evaluations = 0;
std::uint64_t weighted_curves = 0;  // compressed strips times the curves with a width

int curves_with_weight(const mphi::section_geometry& g, double y) {
    const double z = g.height / 2 - y;
    if (g.depth_top_row <= z && z <= g.depth_bottom_row) {
        return (g.width - 2 * g.side_cover != 0) + (2 * g.side_cover != 0);
    }
    return g.width != 0;
}

}  // namespace

mphi::section_forces real_section_response(double, double, const mphi::section_model&,
                                           mphi::fiber_table&, mphi::bar_table&) __asm__(
    "__real__ZN4mphi16section_responseEddRKNS_13section_modelERSt5arrayINS_14material_stateELm300EERS3_IS4_Lm10EE");

mphi::section_forces counted_section_response(double ref_strain, double curvature,
                                              const mphi::section_model& model,
                                              mphi::fiber_table& fiber_states,
                                              mphi::bar_table& bar_states) __asm__(
    "__wrap__ZN4mphi16section_responseEddRKNS_13section_modelERSt5arrayINS_14material_stateELm300EERS3_IS4_Lm10EE");

mphi::section_forces counted_section_response(double ref_strain, double curvature,
                                              const mphi::section_model& model,
                                              mphi::fiber_table& fiber_states,
                                              mphi::bar_table& bar_states) {
    const mphi::section_forces forces =
        real_section_response(ref_strain, curvature, model, fiber_states, bar_states);
    ++evaluations;
    for (int i = 0; i < mphi::n_fibers; ++i) {
        if (fiber_states[static_cast<std::size_t>(i)].code == mphi::state_code::compression) {
            weighted_curves += static_cast<std::uint64_t>(
                curves_with_weight(model.geometry, model.strip_y[static_cast<std::size_t>(i)]));
        }
    }
    return forces;
}

extern "C" [[noreturn]] void __real__Exit(int status);

extern "C" [[noreturn]] void __wrap__Exit(int status) {
    char line[128];
    const int length = std::snprintf(line, sizeof line, "evaluations %llu\nfloor_pow_calls %llu\n",
                                     static_cast<unsigned long long>(evaluations),
                                     static_cast<unsigned long long>(weighted_curves));
    if (length > 0) (void)::write(STDOUT_FILENO, line, static_cast<std::size_t>(length));
    __real__Exit(status);
}
