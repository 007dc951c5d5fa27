#include "solution/equilibrium.hpp"

#include <cmath>

#include "section/section_response.hpp"
#include "section/section_stiffness.hpp"
#include "section/state_tables.hpp"

namespace mphi {

double force_tolerance(double axial_load, double tolerance) {
    const double floor_n = checked(1000 * tolerance);
    const double relative = std::fabs(checked(tolerance * axial_load));
    return relative > floor_n ? relative : floor_n;
}

equilibrium_result solve_axial_equilibrium(double axial_load, double tolerance, double& eps0,
                                           double curvature, const section_model& model,
                                           state_tables& tables, newton_rule rule) {
    const double tol_n = force_tolerance(axial_load, tolerance);
    const double start_strain = eps0;

    section_forces forces{};
    auto evaluate = [&](double strain) {
        restore_trial_bar_states(tables);
        forces = checked_section_response(strain, curvature, model, tables.fiber_states_trial,
                                          tables.bar_states_trial)
                     .forces;
        return checked(axial_load - forces.axial);
    };
    auto faulted = [&](double r) {
        return equilibrium_result{forces.moment, forces.axial, search_status::fault, r};
    };

    double r = evaluate(eps0);
    if (first_fault() != fault_kind::none) return faulted(r);
    bool given_up = false;
    int newton_count = 0;
    // Newton needs k_axial only; the coupling and flexural sums are left out where they
    // cannot fault (the check looks at the model once per call).
    int axial_only = -1;  // not yet known
    while (std::fabs(r) > tol_n && !given_up) {
        if (axial_only < 0) axial_only = stiffness_sums_cannot_fault(model) ? 1 : 0;
        const axial_stiffness_evaluation k = checked_axial_stiffness(
            model, axial_only == 1, tables.fiber_states_trial, tables.bar_states_trial);
        if (k.fault != fault_kind::none) return faulted(r);
        const bool no_stiffness =
            k.k_axial == 0 || (rule == newton_rule::until_non_positive_stiffness && k.k_axial < 0);
        if (no_stiffness || newton_count == max_newton_updates) {
            given_up = true;
        } else {
            eps0 = checked(eps0 + checked(r / k.k_axial));
            r = evaluate(eps0);
            if (first_fault() != fault_kind::none) return faulted(r);
            ++newton_count;
        }
    }
    if (!given_up) return {forces.moment, forces.axial, search_status::balanced, r};

    // Newton could not balance the section: step from the caller's strain instead, the
    // first step 1 % of it with its sign, but never smaller than 1e-6.
    eps0 = start_strain;
    r = evaluate(eps0);
    if (first_fault() != fault_kind::none) return faulted(r);
    double step = checked(step_fraction * eps0);
    if (std::fabs(step) < smallest_step) step = smallest_step;
    const search_status status = stepping_search(eps0, step, r, tol_n, evaluate);
    return {forces.moment, forces.axial, status, r};
}

}  // namespace mphi
