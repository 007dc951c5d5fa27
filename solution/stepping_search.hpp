#pragma once

#include <cmath>
#include <string>

#include "numerics/float_faults.hpp"

namespace mphi {

// How a search for axial equilibrium ended.
enum class search_status {
    balanced,             // |r| <= tol_N
    step_without_effect,  // eps0 + step == eps0: the search cannot move any more
    step_limit,           // max_search_steps steps without balance
    no_bracket,           // max_bracket_expansions widenings without a sign change
    no_sign_change,       // the residual has the same sign at both ends of the branch searched
    tension_past_yield,   // the load is a tension beyond what the section carries with every
                          // bar row at its yield strain: no yield point at positive curvature
    fault,                // a floating-point fault or a failed power ended it (first_fault)
};

inline constexpr int max_newton_updates = 100;
// Realistic sections balance within a few hundred steps; a load that cannot be carried
// would otherwise keep the search going for ever.
inline constexpr int max_search_steps = 10000;
// The bracket of the cracking search under tension doubles (about) with each widening.
inline constexpr int max_bracket_expansions = 60;

// Single-precision constants of the searches, widened to double.
inline constexpr double step_fraction = static_cast<double>(0.01f);
inline constexpr double smallest_step = static_cast<double>(1e-6f);

// Why a search ended without balance, in the words of the M6300 report, each bound from
// its constant (a fault and a balance have no such reason).
inline std::string why_not_balanced(search_status status) {
    switch (status) {
        case search_status::step_limit:
            return "no balance after " + std::to_string(max_search_steps) + " steps";
        case search_status::no_bracket:
            return "no change of sign after " + std::to_string(max_bracket_expansions) +
                   " widenings of the bracket";
        case search_status::no_sign_change:
            return "the section's force stays below the load up to the balanced profile";
        default:
            return "the step no longer changes the reference strain";
    }
}

// Steps eps0 until the residual is within tol_n: after a sign change the step reverses
// and halves, after a growth of |r| (tested only without a sign change) it reverses and
// grows by half, otherwise it stays. evaluate(eps0) returns the residual at eps0.
// A fault recorded by an evaluation or by the search's own arithmetic ends it.
template <class Evaluate>
search_status stepping_search(double& eps0, double step, double& r, double tol_n,
                              Evaluate&& evaluate) {
    for (int steps = 0; std::fabs(r) > tol_n; ++steps) {
        if (steps == max_search_steps) return search_status::step_limit;
        const double next = checked(eps0 + step);
        if (next == eps0) return search_status::step_without_effect;
        eps0 = next;
        const double previous_r = r;
        r = evaluate(eps0);
        if (first_fault() != fault_kind::none) return search_status::fault;
        if (checked(r * previous_r) < 0) {
            step = checked(-0.5 * step);
        } else if (std::fabs(r) > std::fabs(previous_r)) {
            step = checked(-1.5 * step);
        }
    }
    return first_fault() == fault_kind::none ? search_status::balanced : search_status::fault;
}

}  // namespace mphi
