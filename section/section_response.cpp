#include "section/section_response.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "materials/concrete_constants.hpp"
#include "materials/steel.hpp"
#include "numerics/stepwise.hpp"
#include "section/strip_concrete.hpp"
#include "section/strip_runs.hpp"

namespace mphi {
namespace {

// Bars are evaluated bottom row first, then the top row, then the inner rows; their sums
// follow the strips'.
template <class number>
void add_bar_rows(number ref_strain, number curvature, const section_model& model,
                  bar_table& bar_states, number& n, number& m) {
    const section_geometry& g = model.geometry;
    const number h = g.height;
    std::array<number, n_bars + 1> sigma;  // rows 1 ... n_bars; element 0 is not used
    auto law = [&](number strain, material_state& state) {
        return model.beyond_yield == nullptr
                   ? steel_stress(strain, model.steel, state)
                   : steel_stress_beyond_yield(strain, model.steel, model.beyond_yield->hardening,
                                               state);
    };
    sigma[2] = law(bar_row_strain(ref_strain, curvature, g, 2), bar_states[1]);
    sigma[1] = law(bar_row_strain(ref_strain, curvature, g, 1), bar_states[0]);
    for (int k = 3; k <= n_bars; ++k) {
        sigma[k] = law(bar_row_strain(ref_strain, curvature, g, k),
                       bar_states[static_cast<std::size_t>(k - 1)]);
    }

    const number top_force = sigma[1] * g.area_top_row;
    const number bottom_force = sigma[2] * g.area_bottom_row;
    n = n + (top_force + bottom_force);
    const number top_moment = ((h / 2 - g.depth_top_row) * sigma[1]) * g.area_top_row;
    const number bottom_moment = ((h / 2 - g.depth_bottom_row) * sigma[2]) * g.area_bottom_row;
    m = m + (top_moment + bottom_moment);
    for (int k = 3; k <= n_bars; ++k) {
        const number area = bar_row_area(g, k);
        n = n + area * sigma[k];
        const number arm_area = (h / 2 - bar_row_depth(g, k)) * area;
        m = m + arm_area * sigma[k];
    }
}

}  // namespace

template <class number>
section_forces_of<number> plain_section_response(number ref_strain, number curvature,
                                                 const section_model& model,
                                                 fiber_table& fiber_states, bar_table& bar_states) {
    const section_geometry& g = model.geometry;
    const number h = g.height;
    const number b = g.width;
    number n = 0.0;
    number m = 0.0;
    // The sums run top to bottom, strip by strip, then the bars: the order fixes the rounding.
    for (int i = 0; i < n_fibers; ++i) {
        const number y = model.strip_y[static_cast<std::size_t>(i)];
        const number strain = y * curvature + ref_strain;
        material_state& state = fiber_states[static_cast<std::size_t>(i)];
        const number stress =
            model.beyond_yield == nullptr
                ? strip_concrete_stress(strain, model.concrete, state, g, y)
                : concrete_stress_beyond_yield(strain, model.concrete, widths_of_strip(g, y),
                                               model.beyond_yield->spalling_strain, state);
        // The strip force is formed once: the moment used to repeat the same operations.
        const number force = ((stress * h) * b) / n_fibers;
        n = n + force;
        m = m + force * y;
    }
    add_bar_rows(ref_strain, curvature, model, bar_states, n, m);
    return {m, n};
}

template section_forces_of<double> plain_section_response<double>(double, double,
                                                                  const section_model&,
                                                                  fiber_table&, bar_table&);
template section_forces_of<stepwise> plain_section_response<stepwise>(stepwise, stepwise,
                                                                      const section_model&,
                                                                      fiber_table&, bar_table&);

section_forces section_response(double ref_strain, double curvature, const section_model& model,
                                fiber_table& fiber_states, bar_table& bar_states) {
    // The laws beyond yield have no shortcuts: the evaluation as written down.
    if (model.beyond_yield != nullptr) {
        return plain_section_response(ref_strain, curvature, model, fiber_states, bar_states);
    }
    const section_geometry& g = model.geometry;
    // The constants of the concrete law, once for all strips (see concrete_constants.hpp).
    const mander_curves curves = mander_curves_for(model.concrete, g.width, g.side_cover, g.height);
    if (!curves.ordinary) {
        return plain_section_response(ref_strain, curvature, model, fiber_states, bar_states);
    }

    const double h = g.height;
    const double b = g.width;
    double n = 0.0;
    double m = 0.0;
    // An ordinary section first takes its strips by runs of one kind (see quiet_strips):
    // strains are formed ahead of the sums, which is the only change of order, and no law
    // shortcut can fault. When a strip needs the full law, the strips are evaluated one by
    // one instead, which rewrites every state.
    if (!quiet_strips(ref_strain, curvature, model, curves, fiber_states, n, m)) {
        n = m = 0.0;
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
            const double force = ((stress * h) * b) / n_fibers;
            n = n + force;
            m = m + force * y;
        }
    }
    add_bar_rows(ref_strain, curvature, model, bar_states, n, m);
    return {m, n};
}

}  // namespace mphi
