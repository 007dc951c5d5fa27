/*
 * Runs the first-yield analysis of a section under a constant axial load. The load is first
 * classified against two reference profiles; this decides whether a cracking point is sought and
 * which yield search runs. The cracking and yield curvatures then fix the curvatures at which the
 * curve is balanced. All stages work on the same state tables, so their order matters: the
 * classification moves the committed states, and a balanced curve point commits its own before the
 * next is solved. Arithmetic faults are left recorded, so run_analysis_sequence reads first_fault
 * between the stages and ends with that error.
 */
#include "analysis/analysis_sequence.hpp"

#include <cstdio>
#include <string>

#include "analysis/fault_error.hpp"
#include "numerics/float_faults.hpp"
#include "section/state_tables.hpp"
#include "section/section_response.hpp"
#include "solution/characteristic_points.hpp"
#include "solution/equilibrium.hpp"

namespace mphi {
namespace {

// Widening the float gives about 0.1000000015, not the double 0.1; the interior curvatures of the
// curve are built from this value and would shift slightly with a plain 0.1.
constexpr double single_tenth = static_cast<double>(0.1f);

section_state state_of(const characteristic_point& p) {
    return {p.curvature, p.moment, p.ref_strain};
}

}  // namespace

// For a fault the recorded first fault supplies the whole error, and the place and the residual
// are dropped; the other statuses give the place, the reason and the residual in newtons.
analysis_error search_error(const std::string& where, search_status status, double residual) {
    if (status == search_status::fault) return fault_error(first_fault());
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.6g", residual);
    const std::string why = why_not_balanced(status);
    return make_error(error_code::no_equilibrium,
            "no equilibrium: the axial load cannot be balanced " + where + " (" + why +
                ", residual force " + amount + " N)");
}

// The axial load alone takes the section past first yield.
analysis_error no_yield_point_error() {
    return make_error(error_code::no_yield_point,
                      "no yield point at positive curvature: the axial load alone takes the "
                      "section past first yield");
}

std::array<double, n_curve_points> curve_curvatures(double cracking_curvature,
                                                    double yield_curvature) {
    std::array<double, n_curve_points> phi{};
    phi[0] = 0;
    phi[1] = checked(0.5 * cracking_curvature);
    phi[2] = cracking_curvature;
    phi[12] = yield_curvature;
    // Fills phi[3] to phi[11]; phi[12] is left alone, so the last point is exactly the yield
    // curvature whatever the rounding of the sums. Cracking at 1e-6 and yield at 11e-6 give a step
    // of 1e-6 and points 2e-6, 3e-6, up to 10e-6. A cracking curvature of 0 puts the first three
    // points together at 0.
    for (int i = 4; i < 13; ++i) {
        const double tenth = checked(checked(phi[12] - phi[2]) * single_tenth);
        phi[i - 1] = checked(tenth + phi[i - 2]);
    }
    return phi;
}

strain_profile profile_through_top_and_bottom_row(double top_strain, double bottom_row_strain,
                                                  const section_geometry& g) {
    const double d = g.depth_bottom_row;
    // With h = 500, d = 450, a top strain of 0.002 and a row strain of -0.0025, the curvature is
    // 0.0045 / 450 = 1e-5 and eps0 is 200 * 1e-5 - 0.0025 = -0.0005; the top face is then back at
    // -0.0005 + 250 * 1e-5 = 0.002.
    const double curvature = checked(checked(top_strain - bottom_row_strain) / d);
    const double ref_strain =
        checked(checked(checked(d - checked(g.height / 2)) * curvature) + bottom_row_strain);
    return {ref_strain, curvature};
}

load_classification classify_load(double axial_load, const section_model& model,
                                  state_tables& tables) {
    const section_geometry& g = model.geometry;
    const double b = g.width;
    const double h = g.height;
    const double fc = model.concrete.strength;
    const double eps_c0 = model.concrete.peak_strain;
    const double eps_y = model.steel.yield_strain;
    const double eps_cr = checked(model.concrete.tensile_strength / model.concrete.modulus);
    load_classification c{};
    auto force_at = [&](double ref_strain, double curvature) {
        return checked_section_response(ref_strain, curvature, model,
                                        tables.fiber_states_committed,
                                        tables.bar_states_committed)
            .forces.axial;
    };
    auto ratio_of = [&](double force) { return checked(force / checked(checked(b * h) * fc)); };

    // Balanced profile: top face at the peak strain, bottom bar row at tensile yield.
    const strain_profile balanced = profile_through_top_and_bottom_row(eps_c0, -eps_y, g);
    c.balanced_force = force_at(balanced.ref_strain, balanced.curvature);
    c.balanced_ratio = ratio_of(c.balanced_force);

    // Crack-limit profile: top face at the peak strain, bottom face at the cracking strain.
    const double curvature = checked(checked(eps_c0 - eps_cr) / h);
    const double ref_strain = checked(checked(checked(h / 2) * curvature) + eps_cr);
    // Evaluated after the balanced profile, which is why the crack-limit states are the ones left
    // in the tables; swapping the two would hand other starting states to the searches that
    // follow.
    c.crack_limit_force = force_at(ref_strain, curvature);
    c.cracking_ratio = ratio_of(c.crack_limit_force);
    c.load_ratio = ratio_of(axial_load);
    return c;
}

void run_analysis_sequence(double axial_load, const section_model& model, state_tables& tables,
                           analysis_result& result) {
    const double tolerance = analysis_tolerance;
    // Turns a recorded fault into the result's error and tells the sequence to return.
    auto stopped_by_fault = [&] {
        if (first_fault() == fault_kind::none) return false;
        result.error = fault_error(first_fault());
        return true;
    };

    const load_classification load = classify_load(axial_load, model, tables);
    // Must precede the comparisons of the ratios: a NaN ratio makes them false and would select a
    // branch without any error.
    if (stopped_by_fault()) return;

    // No cracking point: a compression above the crack-limit ratio, or a tension that
    // cracks the section through by itself.
    cracking_result cracking{cracking_kind::load_above_crack_limit, {}};
    if (!model.concrete.tension) {
        cracking.kind = cracking_kind::no_tension;
    } else if (load.cracking_ratio > load.load_ratio) {
        // Reached only with a load ratio below the crack-limit ratio; at equal ratios the initial
        // kind, load_above_crack_limit, stands.
        const std::optional<characteristic_point> found =
            cracking_point(axial_load, tolerance, model, tables);
        if (found && found->status != search_status::balanced) {
            result.error = search_error("at the cracking point", found->status, found->residual);
            return;
        }
        // An empty result counts as cracked through by tension only if no fault is recorded, so
        // this check comes before the kind is chosen.
        if (stopped_by_fault()) return;
        cracking = found ? cracking_result{cracking_kind::found, state_of(*found)}
                         : cracking_result{cracking_kind::cracked_through_by_tension, {}};
    }
    result.cracking = cracking;

    // Equal ratios go to the steel search. A load ratio of 0.25 against a balanced ratio of 0.4
    // also means the bottom bars yield first; 0.5 would go to the concrete search.
    const bool steel_governs = load.balanced_ratio >= load.load_ratio;
    const characteristic_point yield = steel_governs
                                           ? yield_point_steel(axial_load, tolerance, model, tables)
                                           : yield_point_concrete(axial_load, tolerance, model, tables);
    if (yield.status == search_status::tension_past_yield) {
        result.error = no_yield_point_error();
        return;
    }
    if (yield.status != search_status::balanced) {
        result.error = search_error("at the yield point", yield.status, yield.residual);
        return;
    }
    if (stopped_by_fault()) return;
    // A first yield at zero or negative curvature is no yield point of positive bending.
    if (!(yield.curvature > 0)) {
        result.error = no_yield_point_error();
        return;
    }
    result.yield = {steel_governs ? yield_limit::bottom_bars_yield : yield_limit::top_face_peak_strain,
                    state_of(yield)};

    const std::array<double, n_curve_points> phi =
        curve_curvatures(cracking.point.curvature, yield.curvature);
    if (stopped_by_fault()) return;
    // Both the solver's starting value and its answer: the first point starts from zero strain,
    // and the balanced strain is what the curve stores.
    double ref_strain = 0;
    for (std::size_t i = 0; i < n_curve_points; ++i) {
        // Each point starts from the previous point's reference strain and material states.
        const double curvature = phi[i];
        const equilibrium_result point =
            solve_axial_equilibrium(axial_load, tolerance, ref_strain, curvature, model, tables);
        if (point.status != search_status::balanced) {
            result.error = search_error("at curvature point " + std::to_string(i + 1),
                                        point.status, point.residual);
            return;
        }
        if (stopped_by_fault()) return;
        // Commits only a balanced point without a fault, so a failed trial never becomes the
        // starting state of another point.
        commit_trial_states(tables);
        result.curve.push_back({curvature, point.moment, ref_strain});
    }
}

}  // namespace mphi
