#pragma once

#include <string>

#include <mphi/interaction.hpp>

namespace mphi {

// The interaction diagram as CSV text, one row a point, in long form so that a column means
// one thing throughout:
//   direction,point,axial_load_kN,moment_kNm,curvature_per_mm,governs,reason
// The grid of the positive curve, then its labelled points, then the same for the negative
// curve. `point` is "first_yield" on the grid rows, and "pure_compression",
// "balanced_first_yield", "balanced_nominal", "pure_tension" for the labelled points;
// `governs` is "steel" or "concrete" on a grid row with a point; where a grid load has no
// point its moment and curvature are empty and `reason` gives the analysis's error
// ("M6300: no equilibrium ..."), quoted. Numbers with 16 significant digits as the result
// files write them; lines end in LF.
std::string interaction_csv_text(const interaction_diagram& diagram);

}  // namespace mphi
