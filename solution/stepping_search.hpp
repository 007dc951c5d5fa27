#pragma once

#include <cmath>

namespace mphi {

// How a search for axial equilibrium ended.
enum class search_status {
    balanced,             // |r| <= tol_N
    step_without_effect,  // eps0 + step == eps0: the search cannot move any more
    step_limit,           // max_search_steps steps without balance
    no_bracket,           // max_bracket_expansions widenings without a sign change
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

// Steps eps0 until the residual is within tol_n: after a sign change the step reverses
// and halves, after a growth of |r| (tested only without a sign change) it reverses and
// grows by half, otherwise it stays. evaluate(eps0) returns the residual at eps0.
template <class Evaluate>
search_status stepping_search(double& eps0, double step, double& r, double tol_n,
                              Evaluate&& evaluate) {
    for (int steps = 0; std::fabs(r) > tol_n; ++steps) {
        if (steps == max_search_steps) return search_status::step_limit;
        const double next = eps0 + step;
        if (next == eps0) return search_status::step_without_effect;
        eps0 = next;
        const double previous_r = r;
        r = evaluate(eps0);
        if (r * previous_r < 0) {
            step = -0.5 * step;
        } else if (std::fabs(r) > std::fabs(previous_r)) {
            step = -1.5 * step;
        }
    }
    return search_status::balanced;
}

}  // namespace mphi
