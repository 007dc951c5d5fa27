#pragma once

#include <array>
#include <string>

#include "mphi/mphi.hpp"
#include "section/section.hpp"
#include "solution/stepping_search.hpp"

namespace mphi {

// The error of a search that ended without balance: its fault, or M6300 naming where.
analysis_error search_error(const std::string& where, search_status status, double residual);

// The load against the two reference profiles, each evaluated on the committed tables
// themselves (which keep the crack-limit states afterwards); every ratio divides by
// (b h) fc.
struct load_classification {
    double balanced_force;     // N: top face at the peak strain, bottom bar row at tensile yield
    double balanced_ratio;
    double crack_limit_force;  // N: top face at the peak strain, bottom face at the cracking strain
    double cracking_ratio;
    double load_ratio;         // applied load / ((b h) fc)
};

// The tolerance of every search and of the equilibrium solver, 1e-5 in single precision.
inline constexpr double analysis_tolerance = static_cast<double>(1e-5f);

// A straight strain profile eps0 + phi y.
struct strain_profile {
    double ref_strain;  // eps0, at mid-height
    double curvature;   // phi, 1/mm
};

// The profile with the top face at top_strain and the bottom bar row (depth d) at
// bottom_row_strain: phi = (top - bottom row) / d, eps0 = (d - h/2) phi + bottom row.
strain_profile profile_through_top_and_bottom_row(double top_strain, double bottom_row_strain,
                                                  const section_geometry& g);

// A fault of the evaluations or the ratios is left recorded (first_fault).
load_classification classify_load(double axial_load, const section_model& model,
                                  state_tables& tables);

// Curvatures of the curve: 0, half the cracking curvature, the cracking curvature, nine
// points by repeated addition of a tenth of the way to the yield curvature, the yield
// curvature.
std::array<double, n_curve_points> curve_curvatures(double cracking_curvature,
                                                    double yield_curvature);

// Classifies the load against the balanced and crack-limit profiles, finds the cracking
// and yield points, then solves and commits the 13 curve points one by one, adding each
// result to `result` as it is found. A fault, or a search that cannot balance the load
// (M6300), ends the sequence with its error; what was found before stays.
void run_analysis_sequence(double axial_load, const section_model& model, state_tables& tables,
                           analysis_result& result);

}  // namespace mphi
