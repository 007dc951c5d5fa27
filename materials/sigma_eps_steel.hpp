#pragma once

#include "section/section.hpp"

namespace mphi {

struct stress_and_tangent {
    double stress;   // MPa
    double tangent;  // MPa
};

// Elastic-perfectly-plastic steel, symmetric in tension and compression. A strain equal
// to the row's stored strain returns the stored stress and leaves the row as it is;
// otherwise the row is rewritten with code 1 (strain >= 0) or 2 (strain < 0).
double steel_stress(double strain, const steel_props& steel, material_state& state);

// strain >= 0: fy beyond the yield strain (strictly), else strain * Es.
stress_and_tangent steel_compression(double strain, const steel_props& steel,
                                     material_state& state);

// strain < 0: -fy beyond minus the yield strain (strictly), else strain * Es.
stress_and_tangent steel_tension(double strain, const steel_props& steel,
                                 material_state& state);

}  // namespace mphi
