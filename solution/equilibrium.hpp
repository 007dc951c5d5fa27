#pragma once

#include "section/section.hpp"
#include "solution/stepping_search.hpp"

namespace mphi {

// Force tolerance in N: the larger of 1000 tol and |tol N|.
double force_tolerance(double axial_load, double tolerance);

struct equilibrium_result {
    double moment;       // N·mm, of the last evaluation
    double axial_force;  // N, of the last evaluation
    search_status status;
    double residual;     // applied load minus the section's axial force, N
};

// When Newton gives up for want of axial stiffness. Beyond first yield the section may
// soften as a whole (spalled cover, concrete past its peak): a negative k_axial would send
// Newton away from the balance, so it gives up as at zero.
enum class newton_rule {
    until_zero_stiffness,          // gives up at k_axial == 0
    until_non_positive_stiffness,  // gives up at k_axial <= 0
};

// Finds the reference strain at which the section carries the applied load at the given
// curvature: Newton on k_axial (at most 100 updates), then, if Newton gives up, a stepping
// search restarted from the caller's eps0. Every evaluation starts from the committed
// states (the bar rows are restored, every strip is rewritten); the committed tables are
// never written. On return eps0, the result and the trial tables all belong to the last
// evaluation.
equilibrium_result solve_axial_equilibrium(double axial_load, double tolerance, double& eps0,
                                           double curvature, const section_model& model,
                                           state_tables& tables,
                                           newton_rule rule = newton_rule::until_zero_stiffness);

}  // namespace mphi
