#pragma once

// Columns shared by the tests of the material settings, the derived quantities and the
// confinement from the hoops.

#include <cmath>
#include <vector>

#include "mphi/mphi.hpp"

namespace mphi::testing {

// 300 x 500, fc 30, K 1.2, fy 450, covers 40, side cover 30, the given rows (mm², bottom first).
inline section_input column_300x500(double load, std::vector<double> bar_areas) {
    section_input s;
    s.axial_load = load;
    s.fc = 30;
    s.confinement = 1.2;
    s.fy = 450;
    s.width = 300;
    s.height = 500;
    s.cover_bottom = 40;
    s.cover_top = 40;
    s.cover_side = 30;
    s.bar_areas = std::move(bar_areas);
    return s;
}

// 400 x 600, fc 30, K 1, fy 420, covers 50, side cover 40 (core 320 wide); rows at 50, 300
// and 550 mm of 4, 2 and 4 bars of 20 mm; under 1500 kN.
inline section_input hooped_column() {
    const double bar = M_PI * 20 * 20 / 4;
    section_input s;
    s.axial_load = 1500;
    s.fc = 30;
    s.confinement = 1;
    s.fy = 420;
    s.width = 400;
    s.height = 600;
    s.cover_bottom = 50;
    s.cover_top = 50;
    s.cover_side = 40;
    s.bar_areas = {4 * bar, 2 * bar, 4 * bar};
    return s;
}

inline const std::vector<int> hooped_column_bars{4, 2, 4};

// Hoops of 10 mm at 100 mm, 4 legs along the width and 3 along the depth, fyh 420 MPa.
inline hoops hooped_column_hoops() { return {10, 100, 4, 3, 420, 0.10}; }

}  // namespace mphi::testing
