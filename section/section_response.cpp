#include "section/section_response.hpp"

#include <emmintrin.h>

#include <array>
#include <cmath>
#include <limits>

#include "numerics/float_environment.hpp"
#include "materials/concrete.hpp"
#include "materials/concrete_constants.hpp"
#include "materials/steel.hpp"
#include "section/strip_runs.hpp"

namespace mphi {

section_forces section_response(double ref_strain, double curvature, const section_model& model,
                                fiber_table& fiber_states, bar_table& bar_states) {
    const section_geometry& g = model.geometry;
    const double h = g.height;
    const double b = g.width;
    double n = 0.0;
    double m = 0.0;

    // The constants of the concrete law, once for all strips (see mander_curves.hpp).
    const mander_curves curves = mander_curves_for(model.concrete, g);

    // The sums run top to bottom, strip by strip, then the bars: the order fixes the rounding.
    //
    // An ordinary section first takes its strips by runs of one kind (see quiet_strips), with
    // the traps held: strains are formed ahead of the sums, which is the only change of
    // order, and no law shortcut can fault. If that raised no invalid operation, division
    // by zero or overflow, its results are those of the usual order to the last bit.
    // Otherwise (or when a strip needs the full law) the strips are evaluated again one by
    // one with the traps on, which rewrites every state and faults exactly where it always
    // did.
    bool strips_done = false;
    if (curves.ordinary && (_mm_getcsr() & sse_fault_flags) == 0) {
        const unsigned held = hold_sse_traps();
        const bool quiet = quiet_strips(ref_strain, curvature, model, curves, fiber_states, n, m);
        const bool raised = release_sse_traps(held);
        strips_done = quiet && !raised;
        if (!strips_done) n = m = 0.0;
    }
    if (strips_done) {
    } else if (curves.ordinary) {
        for (int i = 0; i < n_fibers; ++i) {
            const double y = model.strip_y[static_cast<std::size_t>(i)];
            const double strain = y * curvature + ref_strain;
            material_state& state = fiber_states[static_cast<std::size_t>(i)];
            const double stress =
                concrete_stress_in_section(strain, curves, model.concrete, state, g, y);
            // A cracked strip (finite strain) has stress +0, so its force ((0 h) b) / 300
            // and moment are +0 or -0 (h, b and y finite), and n and m are never -0 (they
            // start at +0, and a sum is -0 only when both terms are): adding them changes
            // nothing. An infinite strain keeps the sums and so the fault 0 * inf.
            if (strain <= curves.eps_t && strain >= -std::numeric_limits<double>::max()) continue;
            // The strip force is formed once: the moment used to repeat the same operations.
            const double force = ((stress * h) * b) / n_fibers;
            n = n + force;
            m = m + force * y;
        }
    } else {
        for (int i = 0; i < n_fibers; ++i) {
            const double y = model.strip_y[static_cast<std::size_t>(i)];
            const double strain = y * curvature + ref_strain;
            const double stress = concrete_stress(strain, model.concrete,
                                                  fiber_states[static_cast<std::size_t>(i)], g, y);
            const double force = ((stress * h) * b) / n_fibers;
            n = n + force;
            m = m + force * y;
        }
    }

    // Bars are evaluated bottom row first, then the top row, then the inner rows.
    std::array<double, n_bars + 1> sigma;  // rows 1 ... n_bars; element 0 is not used
    sigma[2] = steel_stress(ref_strain - (g.depth_bottom_row - h / 2) * curvature, model.steel,
                            bar_states[1]);
    sigma[1] = steel_stress((h / 2 - g.depth_top_row) * curvature + ref_strain, model.steel,
                            bar_states[0]);
    for (int k = 3; k <= n_bars; ++k) {
        sigma[k] = steel_stress((h / 2 - bar_row_depth(g, k)) * curvature + ref_strain, model.steel,
                                bar_states[static_cast<std::size_t>(k - 1)]);
    }

    n = n + (sigma[1] * g.area_top_row + sigma[2] * g.area_bottom_row);
    m = m + (((h / 2 - g.depth_top_row) * sigma[1]) * g.area_top_row +
             ((h / 2 - g.depth_bottom_row) * sigma[2]) * g.area_bottom_row);
    for (int k = 3; k <= n_bars; ++k) {
        const double area = bar_row_area(g, k);
        n = n + area * sigma[k];
        m = m + ((h / 2 - bar_row_depth(g, k)) * area) * sigma[k];
    }
    return {m, n};
}

}  // namespace mphi
