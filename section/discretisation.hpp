#pragma once

#include <span>

#include "section/section.hpp"

namespace mphi {

// Ordinates of the strip centres, strip 1 at the top: y_i = h/2 - ((i - 1) + 0.5) (h/300).
strip_ordinates strip_y_for_height(double height);

// Places the listed row areas A_1 ... A_m (1 <= m <= 10; the orders are those of
// section/section.hpp): A_1 is the bottom row, A_m the top row, A_2 ... A_(m-1) become
// bar rows 3 ... m+1, spaced evenly from the top row down. The depths d and d' must
// already be in the geometry.
void place_bar_rows(section_geometry& geometry, std::span<const double> row_areas);

// Committed tables at set-up: no strain, no stress, the initial moduli as tangents.
fiber_table initial_fiber_states(const concrete_props& concrete);
bar_table initial_bar_states(const steel_props& steel);

}  // namespace mphi
