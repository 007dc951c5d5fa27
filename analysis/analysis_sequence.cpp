#include "analysis/analysis_sequence.hpp"

#include <cstdio>
#include <string>

#include "fileio/error_report.hpp"
#include "numerics/float_environment.hpp"
#include "section/discretisation.hpp"
#include "section/section_response.hpp"
#include "solution/characteristic_points.hpp"
#include "solution/equilibrium.hpp"

namespace mphi {
namespace {

constexpr double single_tolerance = static_cast<double>(1e-5f);
constexpr double single_tenth = static_cast<double>(0.1f);

[[noreturn]] void no_equilibrium(const std::string& where, search_status status, double residual) {
    char amount[32];
    {
        traps_held held;
        std::snprintf(amount, sizeof amount, "%.6g", residual);
    }
    const char* why = status == search_status::step_limit ? "no balance after 10000 steps"
                      : status == search_status::no_bracket
                          ? "no change of sign after 60 widenings of the bracket"
                          : "the step no longer changes the reference strain";
    runtime_error_report('M', 6300, {}, {},
                         "no equilibrium: the axial load cannot be balanced " + where + " (" + why +
                             ", residual force " + amount + " N)");
}

}  // namespace

std::array<double, n_curve_points> curve_curvatures(double cracking_curvature,
                                                    double yield_curvature) {
    std::array<double, n_curve_points> phi{};
    phi[0] = 0;
    phi[1] = 0.5 * cracking_curvature;
    phi[2] = cracking_curvature;
    phi[12] = yield_curvature;
    for (int i = 4; i < 13; ++i) {
        phi[i - 1] = (phi[12] - phi[2]) * single_tenth + phi[i - 2];
    }
    return phi;
}

load_classification classify_load(double axial_load, const section_model& model,
                                  state_tables& tables) {
    const section_geometry& g = model.geometry;
    const double b = g.width;
    const double h = g.height;
    const double d = g.depth_bottom_row;
    const double fc = model.concrete.strength;
    const double eps_c0 = model.concrete.peak_strain;
    const double eps_y = model.steel.yield_strain;
    const double eps_cr = model.concrete.tensile_strength / model.concrete.modulus;
    load_classification c{};

    // Balanced profile: top face at the peak strain, bottom bar row at tensile yield.
    double curvature = (eps_c0 + eps_y) / d;
    double ref_strain = (d - h / 2) * curvature - eps_y;
    c.balanced_force = section_response(ref_strain, curvature, model,
                                        tables.fiber_states_committed, tables.bar_states_committed)
                           .axial;
    c.balanced_ratio = c.balanced_force / ((b * h) * fc);

    // Crack-limit profile: top face at the peak strain, bottom face at the cracking strain.
    curvature = (eps_c0 - eps_cr) / h;
    ref_strain = (h / 2) * curvature + eps_cr;
    c.crack_limit_force = section_response(ref_strain, curvature, model,
                                           tables.fiber_states_committed,
                                           tables.bar_states_committed)
                              .axial;
    c.cracking_ratio = c.crack_limit_force / ((b * h) * fc);
    c.load_ratio = axial_load / ((b * h) * fc);
    return c;
}

void run_analysis_sequence(double axial_load, const section_model& model, state_tables& tables,
                           text_file& output, text_file& mom_curv) {
    const double tolerance = single_tolerance;
    const load_classification load = classify_load(axial_load, model, tables);

    // No cracking point: a compression above the crack-limit ratio, or a tension that
    // cracks the section through by itself.
    characteristic_point cracking{0.0, 0.0, 0.0, search_status::balanced, 0.0};
    if (load.cracking_ratio > load.load_ratio) {
        if (const auto found = cracking_point(axial_load, tolerance, model, tables)) {
            cracking = *found;
        }
        if (cracking.status != search_status::balanced) {
            no_equilibrium("at the cracking point", cracking.status, cracking.residual);
        }
    }
    write_number_record(output, cracking.moment / 1000000);
    write_number_record(output, cracking.curvature);

    const characteristic_point yield = load.balanced_ratio >= load.load_ratio
                                           ? yield_point_steel(axial_load, tolerance, model, tables)
                                           : yield_point_concrete(axial_load, tolerance, model, tables);
    if (yield.status != search_status::balanced) {
        no_equilibrium("at the yield point", yield.status, yield.residual);
    }
    write_number_record(output, yield.moment / 1000000);
    write_number_record(output, yield.curvature);

    const std::array<double, n_curve_points> phi = curve_curvatures(cracking.curvature,
                                                                    yield.curvature);
    double ref_strain = 0;
    for (int i = 0; i < n_curve_points; ++i) {
        // Each point starts from the previous point's reference strain and material states.
        const equilibrium_result point =
            solve_axial_equilibrium(axial_load, tolerance, ref_strain, phi[static_cast<std::size_t>(i)],
                                    model, tables);
        if (point.status != search_status::balanced) {
            no_equilibrium("at curvature point " + std::to_string(i + 1), point.status,
                           point.residual);
        }
        commit_trial_states(tables);
        write_number_record(mom_curv, phi[static_cast<std::size_t>(i)], point.moment);
    }
}

}  // namespace mphi
