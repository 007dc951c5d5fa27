#include "solution/equilibrium.hpp"

#include <cmath>

#include "section/discretisation.hpp"
#include "section/section_response.hpp"
#include "section/section_stiffness.hpp"

namespace mphi {

double force_tolerance(double axial_load, double tolerance) {
    const double floor_n = 1000 * tolerance;
    const double relative = std::fabs(tolerance * axial_load);
    return relative > floor_n ? relative : floor_n;
}

equilibrium_result solve_axial_equilibrium(double axial_load, double tolerance, double& eps0,
                                           double curvature, const section_model& model,
                                           state_tables& tables) {
    const double tol_n = force_tolerance(axial_load, tolerance);
    const double start_strain = eps0;

    section_forces forces{};
    auto evaluate = [&](double strain) {
        restore_trial_bar_states(tables);
        forces = section_response(strain, curvature, model, tables.fiber_states_trial,
                                  tables.bar_states_trial);
        return axial_load - forces.axial;
    };

    double r = evaluate(eps0);
    bool given_up = false;
    int newton_count = 0;
    // Newton needs k_axial only; the coupling and flexural sums are left out where they
    // cannot fault (the check looks at the model once per call).
    int axial_only = -1;  // not yet known
    while (std::fabs(r) > tol_n && !given_up) {
        if (axial_only < 0) axial_only = stiffness_sums_cannot_fault(model) ? 1 : 0;
        const double k_axial =
            axial_only == 1
                ? section_axial_stiffness_checked(model, tables.fiber_states_trial,
                                                  tables.bar_states_trial)
                : section_stiffness(model.geometry, model.strip_y, tables.fiber_states_trial,
                                    tables.bar_states_trial)
                      .k_axial;
        if (k_axial == 0 || newton_count == max_newton_updates) {
            given_up = true;
        } else {
            eps0 = eps0 + r / k_axial;
            r = evaluate(eps0);
            ++newton_count;
        }
    }
    if (!given_up) return {forces.moment, forces.axial, search_status::balanced, r};

    // Newton could not balance the section: step from the caller's strain instead, the
    // first step 1 % of it with its sign, but never smaller than 1e-6.
    eps0 = start_strain;
    r = evaluate(eps0);
    double step = step_fraction * eps0;
    if (std::fabs(step) < smallest_step) step = smallest_step;
    const search_status status = stepping_search(eps0, step, r, tol_n, evaluate);
    return {forces.moment, forces.axial, status, r};
}

}  // namespace mphi
