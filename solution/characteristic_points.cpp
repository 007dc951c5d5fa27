#include "solution/characteristic_points.hpp"

#include <cmath>

#include "section/discretisation.hpp"
#include "section/section_response.hpp"
#include "solution/equilibrium.hpp"

namespace mphi {

double tied_curvature(fixed_point point, double eps0, const section_model& model) {
    const double h = model.geometry.height;
    switch (point) {
        case fixed_point::bottom_edge_cracking: {
            const double eps_cr = model.concrete.tensile_strength / model.concrete.modulus;
            return (eps0 - eps_cr) / (h / 2);
        }
        case fixed_point::bottom_row_yield:
            return (eps0 + model.steel.yield_strain) / (model.geometry.depth_bottom_row - h / 2);
        case fixed_point::top_edge_peak:
            return (model.concrete.peak_strain - eps0) / (h / 2);
    }
    return 0.0;
}

characteristic_point fixed_point_search(fixed_point point, double axial_load, double tolerance,
                                        const section_model& model, state_tables& tables) {
    const double tol_n = force_tolerance(axial_load, tolerance);
    double eps0 = 0.0;
    double phi = tied_curvature(point, eps0, model);

    const equilibrium_result start =
        solve_axial_equilibrium(axial_load, tolerance, eps0, phi, model, tables);
    if (start.status != search_status::balanced) {
        return {start.moment, eps0, phi, start.status, start.residual};
    }

    section_forces forces{};
    // The residual here is the section's force minus the load; the step rules only look
    // at its sign changes and magnitude.
    auto evaluate = [&](double strain) {
        phi = tied_curvature(point, strain, model);
        restore_trial_bar_states(tables);
        forces = section_response(strain, phi, model, tables.fiber_states_trial,
                                  tables.bar_states_trial);
        return forces.axial - axial_load;
    };

    double r = evaluate(eps0);
    double step = step_fraction * std::fabs(eps0);
    if (step < smallest_step) step = smallest_step;
    const search_status status = stepping_search(eps0, step, r, tol_n, evaluate);
    return {forces.moment, eps0, phi, status, -r};
}

characteristic_point cracking_point(double axial_load, double tolerance,
                                    const section_model& model, state_tables& tables) {
    return fixed_point_search(fixed_point::bottom_edge_cracking, axial_load, tolerance, model,
                              tables);
}

characteristic_point yield_point_steel(double axial_load, double tolerance,
                                       const section_model& model, state_tables& tables) {
    return fixed_point_search(fixed_point::bottom_row_yield, axial_load, tolerance, model, tables);
}

characteristic_point yield_point_concrete(double axial_load, double tolerance,
                                          const section_model& model, state_tables& tables) {
    return fixed_point_search(fixed_point::top_edge_peak, axial_load, tolerance, model, tables);
}

}  // namespace mphi
