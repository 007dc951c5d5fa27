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

// k_axial of section_stiffness alone, by the same operations in the same order, for the
// equilibrium solver, which uses nothing else. Skipping the other two sums is exact only
// where they cannot fault: see stiffness_sums_cannot_fault.
double section_axial_stiffness(const section_geometry& geometry, const fiber_table& fiber_states_trial,
                               const bar_table& bar_states_trial);

// True when, for tangents just written by section_response for this model, the coupling
// and flexural sums of section_stiffness cannot overflow: an ordinary section of the
// concrete law (its tangents are then below 1e55 in magnitude, see mander_curves.hpp),
// ordinates within 1e100, bar depths and areas within 1e30. The bar tangents, which an
// evaluation may leave as committed, are checked by section_axial_stiffness_checked.
bool stiffness_sums_cannot_fault(const section_model& model);

// section_axial_stiffness when the bar tangents are within 1e30 as well, otherwise
// section_stiffness(...).k_axial, which then faults wherever it always did.
double section_axial_stiffness_checked(const section_model& model,
                                       const fiber_table& fiber_states_trial,
                                       const bar_table& bar_states_trial);

}  // namespace mphi
