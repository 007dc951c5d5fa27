#pragma once

#include "section/section.hpp"

namespace mphi {

// The symmetric 2x2 tangent stiffness [k_axial k_coupling; k_coupling k_flexural].
struct section_stiffness_matrix {
    double k_axial;     // dN/deps0, N
    double k_coupling;  // dN/dphi = dM/deps0, N·mm
    double k_flexural;  // dM/dphi, N·mm²
};

// From the tangents that the last section evaluation left in the trial tables.
section_stiffness_matrix section_stiffness(const section_geometry& geometry,
                                           const strip_ordinates& strip_y,
                                           const fiber_table& fiber_states_trial,
                                           const bar_table& bar_states_trial);

}  // namespace mphi
