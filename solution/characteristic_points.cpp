#include "solution/characteristic_points.hpp"

#include <cmath>

#include "section/state_tables.hpp"
#include "section/section_response.hpp"
#include "solution/equilibrium.hpp"

namespace mphi {

double tied_curvature(fixed_point point, double eps0, const section_model& model) {
    const double h = model.geometry.height;
    switch (point) {
        case fixed_point::bottom_edge_cracking: {
            const double eps_cr = checked(model.concrete.tensile_strength / model.concrete.modulus);
            const double rise = checked(eps0 - eps_cr);
            return checked(rise / checked(h / 2));
        }
        case fixed_point::bottom_row_yield: {
            const double rise = checked(eps0 + model.steel.yield_strain);
            return checked(rise / checked(model.geometry.depth_bottom_row - checked(h / 2)));
        }
        case fixed_point::top_edge_peak: {
            const double rise = checked(model.concrete.peak_strain - eps0);
            return checked(rise / checked(h / 2));
        }
    }
    return 0.0;
}

namespace {

// The search of fixed_point_search, saying whether it got past the balance at the starting
// curvature.
struct tied_search_outcome {
    characteristic_point point;
    bool started;  // the balance at the starting curvature succeeded
};

// The curvature rule of a fixed point of the first-yield searches, as they compute it.
struct tie_of_fixed_point {
    fixed_point point;
    const section_model& model;
    double operator()(double eps0) const { return tied_curvature(point, eps0, model); }
};

struct tie_of_fibre {
    fibre_at_target fibre;
    double operator()(double eps0) const { return tied_curvature(fibre, eps0); }
};

// Evaluates the section with the fixed point at its target for a given eps0: restore, then
// respond. The residual is the section's force minus the load.
template <class tie>
class tied_evaluation {
public:
    tied_evaluation(tie curvature_of, double axial_load, const section_model& model,
                    state_tables& tables)
        : curvature_of_(curvature_of), axial_load_(axial_load), model_(model), tables_(tables) {}

    double operator()(double strain) {
        curvature = curvature_of_(strain);
        restore_trial_bar_states(tables_);
        forces = checked_section_response(strain, curvature, model_, tables_.fiber_states_trial,
                                          tables_.bar_states_trial)
                     .forces;
        return checked(forces.axial - axial_load_);
    }

    double curvature = 0.0;
    section_forces forces{};

private:
    tie curvature_of_;
    double axial_load_;
    const section_model& model_;
    state_tables& tables_;
};

// The balance at the curvature that the tie gives at the start strain, begun from it; then
// eps0 stepped with the curvature tied to it.
template <class tie>
tied_search_outcome tied_search(tie curvature_of, double start_strain, double axial_load,
                                double tolerance, const section_model& model,
                                state_tables& tables, newton_rule rule) {
    const double tol_n = force_tolerance(axial_load, tolerance);
    double eps0 = start_strain;
    double phi = curvature_of(eps0);

    const equilibrium_result start =
        solve_axial_equilibrium(axial_load, tolerance, eps0, phi, model, tables, rule);
    if (start.status != search_status::balanced) {
        return {{start.moment, eps0, phi, start.status, start.residual}, false};
    }

    // The step rules only look at the residual's sign changes and magnitude.
    tied_evaluation<tie> evaluate(curvature_of, axial_load, model, tables);
    double r = evaluate(eps0);
    if (first_fault() != fault_kind::none) {
        return {{evaluate.forces.moment, eps0, evaluate.curvature, search_status::fault, -r}, true};
    }
    double step = checked(step_fraction * std::fabs(eps0));
    if (step < smallest_step) step = smallest_step;
    const search_status status = stepping_search(eps0, step, r, tol_n, evaluate);
    return {{evaluate.forces.moment, eps0, evaluate.curvature, status, -r}, true};
}

// The point of the tied evaluation's last evaluation, made at eps0 = e with residual r
// (the section's force minus the load); a recorded fault overrides the status.
template <class tie>
characteristic_point point_of(const tied_evaluation<tie>& evaluate, double e, double r,
                              search_status status) {
    if (first_fault() != fault_kind::none) status = search_status::fault;
    return {evaluate.forces.moment, e, evaluate.curvature, status, -r};
}

// Bisection of eps0 between e_lo, where the section's force is below the load, and e_hi,
// where it is above; r is the residual of the last evaluation, made at e_hi. At most
// max_search_steps evaluations; it ends when the midpoint no longer differs from an end.
template <class tie>
characteristic_point bisected_point(double e_lo, double e_hi, double r, double tol_n,
                                    tied_evaluation<tie>& evaluate) {
    double e = e_hi;
    for (int evaluations = 0;; ++evaluations) {
        if (evaluations == max_search_steps) {
            return point_of(evaluate, e, r, search_status::step_limit);
        }
        const double middle = checked(e_lo + checked(checked(e_hi - e_lo) * 0.5));
        if (middle == e_lo || middle == e_hi) {
            return point_of(evaluate, e, r, search_status::step_without_effect);
        }
        e = middle;
        r = evaluate(e);
        if (first_fault() != fault_kind::none || std::fabs(r) <= tol_n) {
            return point_of(evaluate, e, r, search_status::balanced);
        }
        if (r < 0) {
            e_lo = e;
        } else {
            e_hi = e;
        }
    }
}

// The cracking point on the branch eps0 > eps_cr, where no strip centre is cracked and the
// curvature is positive: the section's force falls towards the load as eps0 falls to the
// cracking strain. The bracket starts just above eps_cr and at eps0 = 0 and widens upwards
// until the section's force is no longer below the load; then bisection.
std::optional<characteristic_point> uncracked_branch_point(double axial_load, double tolerance,
                                                           const section_model& model,
                                                           state_tables& tables) {
    const double tol_n = force_tolerance(axial_load, tolerance);
    const double eps_cr = checked(model.concrete.tensile_strength / model.concrete.modulus);
    tied_evaluation<tie_of_fixed_point> evaluate({fixed_point::bottom_edge_cracking, model},
                                                 axial_load, model, tables);
    auto point_at = [&](double e, double r, search_status status) {
        return point_of(evaluate, e, r, status);
    };
    auto faulted = [] { return first_fault() != fault_kind::none; };

    double e_lo = checked(eps_cr * 0.999999);
    double r = evaluate(e_lo);
    if (faulted() || std::fabs(r) <= tol_n) return point_at(e_lo, r, search_status::balanced);
    // Even the least compressed state of the branch carries more compression than the
    // load: the tension cracks the section through by itself.
    if (r > tol_n) return std::nullopt;

    double e_hi = 0.0;
    r = evaluate(e_hi);
    for (int widenings = 0; r < -tol_n && !faulted(); ++widenings) {
        if (widenings == max_bracket_expansions) {
            return point_at(e_hi, r, search_status::no_bracket);
        }
        e_hi = checked(e_hi + checked(e_hi - e_lo));
        r = evaluate(e_hi);
    }
    if (faulted() || std::fabs(r) <= tol_n) return point_at(e_hi, r, search_status::balanced);
    return bisected_point(e_lo, e_hi, r, tol_n, evaluate);
}

// First yield of the bottom bar row on the near branch, between the uniform strain -eps_y
// (zero curvature, every bar row at tensile yield) and the balanced profile (top face at
// the peak strain): there the top face stays at or below the peak strain. Beyond it a far
// branch exists where a sliver of concrete far past its peak balances the steel; the
// stepping search may settle on it. The section's force rises from the first end to the
// second, so the point is bracketed at once and found by bisection.
characteristic_point near_yield_branch_point(double axial_load, double tolerance,
                                             const section_model& model, state_tables& tables) {
    const double tol_n = force_tolerance(axial_load, tolerance);
    const section_geometry& g = model.geometry;
    const double eps_y = model.steel.yield_strain;
    tied_evaluation<tie_of_fixed_point> evaluate({fixed_point::bottom_row_yield, model},
                                                 axial_load, model, tables);
    auto faulted = [] { return first_fault() != fault_kind::none; };
    auto point_at = [&](double e, double r, search_status status) {
        return point_of(evaluate, e, r, status);
    };

    double e_lo = -eps_y;
    double r = evaluate(e_lo);
    if (faulted() || std::fabs(r) <= tol_n) return point_at(e_lo, r, search_status::balanced);
    if (r > tol_n) return point_at(e_lo, r, search_status::tension_past_yield);

    // The reference strain of the balanced profile, formed as the load classification forms it.
    const double balanced_curvature =
        checked(checked(model.concrete.peak_strain + eps_y) / g.depth_bottom_row);
    double e_hi =
        checked(checked(checked(g.depth_bottom_row - checked(g.height / 2)) * balanced_curvature) -
                eps_y);
    r = evaluate(e_hi);
    if (faulted() || std::fabs(r) <= tol_n) return point_at(e_hi, r, search_status::balanced);
    if (r < -tol_n) return point_at(e_hi, r, search_status::no_sign_change);
    return bisected_point(e_lo, e_hi, r, tol_n, evaluate);
}

}  // namespace

characteristic_point fixed_point_search(fixed_point point, double axial_load, double tolerance,
                                        const section_model& model, state_tables& tables) {
    return tied_search(tie_of_fixed_point{point, model}, 0.0, axial_load, tolerance, model,
                       tables, newton_rule::until_zero_stiffness)
        .point;
}

double tied_curvature(const fibre_at_target& fibre, double eps0) {
    return checked(checked(fibre.strain - eps0) / fibre.y);
}

characteristic_point tied_search_from(const fibre_at_target& fibre, double start_strain,
                                      double axial_load, double tolerance,
                                      const section_model& model, state_tables& tables,
                                      newton_rule rule) {
    return tied_search(tie_of_fibre{fibre}, start_strain, axial_load, tolerance, model, tables,
                       rule)
        .point;
}

std::optional<characteristic_point> cracking_point(double axial_load, double tolerance,
                                                   const section_model& model,
                                                   state_tables& tables) {
    const tied_search_outcome stepped =
        tied_search(tie_of_fixed_point{fixed_point::bottom_edge_cracking, model}, 0.0, axial_load,
                    tolerance, model, tables, newton_rule::until_zero_stiffness);
    if (!stepped.started || stepped.point.status == search_status::fault) return stepped.point;
    const double eps_cr = checked(model.concrete.tensile_strength / model.concrete.modulus);
    if (stepped.point.status == search_status::balanced && stepped.point.ref_strain > eps_cr) {
        return stepped.point;
    }
    return uncracked_branch_point(axial_load, tolerance, model, tables);
}

characteristic_point yield_point_steel(double axial_load, double tolerance,
                                       const section_model& model, state_tables& tables) {
    const tied_search_outcome stepped =
        tied_search(tie_of_fixed_point{fixed_point::bottom_row_yield, model}, 0.0, axial_load,
                    tolerance, model, tables, newton_rule::until_zero_stiffness);
    const characteristic_point& p = stepped.point;
    if (p.status == search_status::fault) return p;
    if (model.concrete.confinement_ratio < 1) return p;
    if (p.status == search_status::balanced) {
        const double top_face_strain =
            checked(p.ref_strain + checked(p.curvature * checked(model.geometry.height / 2)));
        if (first_fault() != fault_kind::none) return {p.moment, p.ref_strain, p.curvature,
                                                       search_status::fault, p.residual};
        if (!(top_face_strain > model.concrete.peak_strain)) return p;
    }
    return near_yield_branch_point(axial_load, tolerance, model, tables);
}

characteristic_point yield_point_concrete(double axial_load, double tolerance,
                                          const section_model& model, state_tables& tables) {
    return fixed_point_search(fixed_point::top_edge_peak, axial_load, tolerance, model, tables);
}

}  // namespace mphi
