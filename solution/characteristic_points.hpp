#pragma once

#include <optional>

#include "section/section.hpp"
#include "solution/equilibrium.hpp"
#include "solution/stepping_search.hpp"

namespace mphi {

// The point of the section whose strain a search holds at a target.
enum class fixed_point {
    bottom_edge_cracking,  // y = -h/2 at the cracking strain ft/Ec
    bottom_row_yield,      // the bottom bar row at the tensile yield strain
    top_edge_peak,         // y = +h/2 at the peak strain of unconfined concrete
};

// The curvature that keeps the fixed point at its target strain for the given eps0.
double tied_curvature(fixed_point point, double eps0, const section_model& model);

// Any fibre of the section, at ordinate y from mid-height, held at a target strain: the
// curvature (target - eps0) / y.
struct fibre_at_target {
    double y;       // mm
    double strain;  // the target
};
double tied_curvature(const fibre_at_target& fibre, double eps0);

struct characteristic_point {
    double moment;      // N·mm
    double ref_strain;  // eps0
    double curvature;   // 1/mm
    search_status status;
    double residual;    // applied load minus the section's axial force, N
};

// Balances the section at the curvature of eps0 = 0, then steps eps0 with the curvature
// tied to it until the section carries the applied load. Only reads the committed tables.
characteristic_point fixed_point_search(fixed_point point, double axial_load, double tolerance,
                                        const section_model& model, state_tables& tables);

// The search of fixed_point_search for any fibre and target, started from start_strain
// (the balance at the curvature the tie gives there, begun from it, then the stepping) and
// with the solver's rule for giving up Newton. Only reads the committed tables.
characteristic_point tied_search_from(const fibre_at_target& fibre, double start_strain,
                                      double axial_load, double tolerance,
                                      const section_model& model, state_tables& tables,
                                      newton_rule rule);

// Bottom edge at the cracking strain, on the branch of positive curvature. The stepping
// search of fixed_point_search is kept wherever it ends balanced with eps0 above the
// cracking strain. Under enough axial tension it settles instead on the branch where every
// strip is cracked and the curvature is zero or negative, or finds no balance; the point is
// then found by bracketing and bisection of eps0 above the cracking strain. Nothing when
// even the least compressed state of that branch is more compressed than the load asks:
// the axial tension then cracks the section through by itself.
std::optional<characteristic_point> cracking_point(double axial_load, double tolerance,
                                                   const section_model& model,
                                                   state_tables& tables);
// Bottom bar row at the tensile yield strain. With K >= 1, where the stepping search of
// fixed_point_search ends balanced with the top face above the peak strain (impossible on
// the near branch at or below the balanced load) or ends without balance, the point is
// found instead by bisection between the uniform strain -eps_y and the balanced profile;
// tension_past_yield when even every bar row at yield carries less tension than the load.
// A fault stays the fault.
characteristic_point yield_point_steel(double axial_load, double tolerance,
                                       const section_model& model, state_tables& tables);
// Top edge at the peak strain of unconfined concrete.
characteristic_point yield_point_concrete(double axial_load, double tolerance,
                                          const section_model& model, state_tables& tables);

}  // namespace mphi
