#pragma once

// The section's response beyond first yield, up to its ultimate point: the first-yield
// analysis as `analyse` gives it, then curvature steps of 10^(1/40) with spalling cover
// concrete and, if asked for, strain hardening of the steel, the nominal point, the peak,
// the ultimate point with what ended the response, and the bilinear idealisation.
//
// Units as in mphi.hpp: mm, N, N·mm, 1/mm, MPa; stiffness N·mm².

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "mphi/mphi.hpp"

namespace mphi {

// Strain hardening of the steel beyond its plateau: fsu - (fsu - fy) t^P with
// t = (eps_su - |eps|) / (eps_su - eps_sh), fsu from eps_su on.
struct hardening_settings {
    double onset_strain = 0;       // eps_sh, above the yield strain
    double ultimate_strain = 0;    // eps_su, above eps_sh
    double ultimate_strength = 0;  // fsu, MPa, at least fy
    double exponent = 2.0;         // P, above 0
};

struct full_response_settings {
    // Cover (unconfined) concrete falls linearly from twice its peak strain to 0 here.
    double spalling_strain = 0.006;
    // At the ultimate fibre: the top face when K == 1, else the top edge of the core (d').
    double concrete_ultimate_strain = 0.004;
    // Tension at the bottom bar row; nothing: 0.06, or eps_su where hardening gives less.
    std::optional<double> steel_strain_limit;
    // The response ends where the moment falls below this fraction of its largest value.
    double strength_drop = 0.8;
    std::optional<hardening_settings> hardening;  // none: elastic-perfectly-plastic steel
    // The materials of the first-yield analysis, as analysis_options takes them.
    material_settings materials;
    // As in analysis_options: read before every section evaluation.
    const std::atomic<bool>* cancel = nullptr;
};

// The steel strain limit in force: the one given, or its default.
double steel_strain_limit_of(const full_response_settings& settings);

// F6701 naming the first refused setting, nothing when all are accepted. The hardening is
// judged first (the steel limit depends on it), then the settings in their order above.
// A section field that is not a finite number is refused before them (F6700 naming it).
std::optional<analysis_error> check_full_response_settings(const section_input& section,
                                                           const full_response_settings& settings);

enum class nominal_criterion {
    concrete,  // the top face at 0.004
    steel,     // the bottom bar row at a tension of 0.015
    ultimate,  // neither before the ultimate point: the nominal point is the ultimate point
};
enum class ultimate_criterion {
    concrete_strain,  // the ultimate fibre at concrete_ultimate_strain
    steel_strain,     // the bottom bar row at steel_strain_limit
    strength_drop,    // the moment below strength_drop times the largest before it
    axial_load,       // the load is no longer carried: the last state that carried it
};
// "concrete", "steel", "ultimate"; "concrete_strain", "steel_strain", "strength_drop",
// "axial_load".
const char* name_of(nominal_criterion criterion);
const char* name_of(ultimate_criterion criterion);

// One state of the response with what can be read off it.
struct response_point {
    double curvature = 0;              // 1/mm
    double moment = 0;                 // N·mm
    double ref_strain = 0;             // eps0
    double top_strain = 0;             // eps0 + phi h/2
    double ultimate_fibre_strain = 0;  // eps0 + phi y_ult
    std::optional<double> neutral_axis_depth;  // mm below the top face, top_strain / phi;
                                               // none at zero curvature
    // Each bar row in the listed order (the first listed the bottom row, ..., the top row
    // last, as placed_bar_rows): strain and stress (MPa) by the law of the point's part.
    std::vector<double> bar_strains;
    std::vector<double> bar_stresses;
};

struct full_response_result {
    // The first-yield analysis, exactly as analyse(section) gives it.
    analysis_result first_yield;
    // Why there is no response beyond yield (the first-yield analysis stopped, or its yield
    // curvature or moment is not positive); empty when there is one.
    std::string no_response_beyond_yield;
    // The 13 first-yield curve points, then the step states below the ultimate curvature
    // with the nominal and the ultimate point in place by curvature, each once.
    std::vector<response_point> points;
    std::size_t first_yield_points = 0;  // how many of `points` are the first-yield curve

    std::optional<section_state> nominal;
    nominal_criterion nominal_governs = nominal_criterion::ultimate;
    std::optional<section_state> peak;  // the largest moment (the smaller curvature on a tie)
    std::optional<section_state> ultimate;
    ultimate_criterion ultimate_governs = ultimate_criterion::axial_load;
    // Set when the ultimate point is not reached within 120 steps (a result, not an error).
    std::string ultimate_not_reached;
    int steps = 0;  // step states strictly below the ultimate curvature

    std::optional<double> equivalent_yield_curvature;  // phi_y = (phi_1 Mn) / M1, 1/mm
    std::optional<double> effective_stiffness;         // EI = M1 / phi_1, N·mm²
    std::optional<double> curvature_ductility;         // mu = phi_u / phi_y

    // A stop beyond yield (a fault, or a bisection whose balance failed, M6300); the
    // first-yield part stands. A refused setting (F6701) stops before any analysis.
    std::optional<analysis_error> error;
    bool cancelled = false;
    long section_evaluations = 0;  // of the whole run, first yield included

    bool complete() const { return !error && !first_yield.error; }
};

full_response_result full_response(const section_input& section,
                                   const full_response_settings& settings);

// The response of the section that hoop_confinement formed (its `section`, K from the
// hoops): the hoops' eps_cu is the concrete ultimate strain in place of the settings' own
// (at the core's top edge, as K > 1 places the ultimate fibre there); everything else as
// given. The chain is passed whole so that K and eps_cu cannot come from different hoops.
full_response_settings settings_with_hoops(const full_response_settings& settings,
                                           const hoop_confinement_result& confined);
full_response_result full_response(const hoop_confinement_result& confined,
                                   const full_response_settings& settings);

// A state read off the response, for service stresses and strains: at a curvature, the
// section balanced there from the nearest point below it, by the laws of that part (to
// first yield or beyond); at a moment, the state where the curve first reaches it on its
// way up to the peak, by bisection on the curvature between the two points around it.
struct state_reading {
    std::optional<response_point> point;
    std::string not_on_the_response;      // why there is no such state (beyond the last point ...)
    std::optional<analysis_error> error;  // a refused setting, or a stop of the analysis
};
state_reading state_at_curvature(const section_input& section,
                                 const full_response_settings& settings, double curvature);
state_reading state_at_moment(const section_input& section, const full_response_settings& settings,
                              double moment);  // N·mm

}  // namespace mphi
