#pragma once

#include <string>

#include <mphi/interaction.hpp>

namespace mphi {

// The interaction diagram as CSV text, one row a point, in long form so that a column means
// one thing throughout:
//   direction,point,axial_load_kN,moment_kNm,curvature_per_mm,governs,reason,curvature_ductility
// The grid of the positive curve, then its labelled points, then the same for the negative
// curve. Each grid load has four rows, `point` "first_yield", "nominal", "peak" and
// "ultimate" (the nominal and peak rows without a curvature, the ductility on the ultimate
// row only; `governs` on the nominal row "concrete", "steel" or "ultimate", on the ultimate
// row "concrete_strain", "steel_strain", "strength_drop" or "axial_load"; a missing point
// beyond yield has the entry's beyond-yield reason). The labelled points are "pure_compression",
// "balanced_first_yield", "balanced_nominal", "pure_tension" for the labelled points;
// `governs` is "steel" or "concrete" on a first-yield row with a point; where a grid load has no
// point its moment and curvature are empty and `reason` gives the analysis's error
// ("M6300: no equilibrium ..."), quoted. Numbers with 16 significant digits as the result
// files write them; lines end in LF.
std::string interaction_csv_text(const interaction_diagram& diagram);

}  // namespace mphi
