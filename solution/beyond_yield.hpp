#pragma once

#include <optional>
#include <string>
#include <vector>

#include "section/section.hpp"
#include "solution/stepping_search.hpp"

namespace mphi {

// A balanced state of the section.
struct balanced_state {
    double curvature;   // 1/mm
    double moment;      // N·mm
    double ref_strain;  // eps0
};

// The limits of the response beyond yield.
struct beyond_yield_limits {
    double concrete_ultimate_strain;  // eps_cu at the ultimate fibre
    double steel_strain_limit;        // eps_s,lim, a tension at the bottom bar row (> 0)
    double strength_drop;             // the response ends below this fraction of the largest moment
};

// The curvature steps: phi_k = phi_1 10^(k/40), k = 1 ... 120, up to 1000 phi_1.
inline constexpr int beyond_yield_steps = 120;
inline constexpr int steps_per_decade = 40;
// The nominal point: the top face at 0.004 or the bottom bar row at a tension of 0.015.
inline constexpr double nominal_concrete_strain = 0.004;
inline constexpr double nominal_steel_strain = -0.015;
// Bisections on the curvature halve the step at most this often.
inline constexpr int max_bisections = 60;

enum class nominal_limit { concrete, steel, ultimate };
enum class ultimate_limit { concrete_strain, steel_strain, strength_drop, axial_load };

// The ordinate of the ultimate fibre, where eps_cu is held: the top face of an unconfined
// section (K == 1 exactly), otherwise the top edge of the core, at the depth d' of the top
// bar row.
double ultimate_fibre_y(const section_model& model);

// Why the procedure stopped before its end: a fault (first_fault says which), or a balance
// of a bisection that failed.
struct beyond_yield_stop {
    search_status status;
    std::string where;  // "the nominal point (concrete)" ...
    double residual;    // applied load minus the section's axial force, N
};

struct beyond_yield_outcome {
    std::vector<balanced_state> steps;  // every committed step state, in order
    std::optional<balanced_state> nominal;
    nominal_limit nominal_governs = nominal_limit::ultimate;
    std::optional<balanced_state> ultimate;  // nothing: not reached within 120 steps
    ultimate_limit ultimate_governs = ultimate_limit::axial_load;
    std::optional<beyond_yield_stop> stop;
    int section_evaluations = 0;  // not counted here: see the caller
};

// The response beyond first yield, from the last point of the first-yield curve on, with the
// committed tables holding that point's states. `yield` is the yield point as the search
// found it (phi_1 > 0, M_1 > 0). The model carries the laws beyond yield. Each curvature step
// is balanced from the previous step's eps0 and committed; the nominal and the ultimate
// points are found by the tied search of their criterion from the previous step's eps0, or
// by bisection on the curvature where that search fails or leaves the step.
beyond_yield_outcome response_beyond_yield(double axial_load, double tolerance,
                                           const balanced_state& yield,
                                           const balanced_state& last_curve_point,
                                           const beyond_yield_limits& limits,
                                           const section_model& model, state_tables& tables);

}  // namespace mphi
