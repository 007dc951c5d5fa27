#pragma once

#include "numerics/float_faults.hpp"
#include "section/section.hpp"

namespace mphi {

// The symmetric 2x2 tangent stiffness [k_axial k_coupling; k_coupling k_flexural].
template <class number>
struct section_stiffness_matrix_of {
    number k_axial;     // dN/deps0, N
    number k_coupling;  // dN/dphi = dM/deps0, N·mm
    number k_flexural;  // dM/dphi, N·mm²
};
using section_stiffness_matrix = section_stiffness_matrix_of<double>;

// From the tangents that the last section evaluation left in the trial tables; for double
// and for stepwise numbers.
template <class number = double>
section_stiffness_matrix_of<number> section_stiffness(const section_geometry& geometry,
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
// concrete law (its tangents are then below 1e55 in magnitude, see mander_curves in
// materials/concrete_constants.hpp), ordinates within 1e100, bar depths and areas within
// 1e30. The bar tangents, which an evaluation may leave as committed, are checked by
// section_axial_stiffness_checked.
bool stiffness_sums_cannot_fault(const section_model& model);

// section_axial_stiffness when the bar tangents are within 1e30 as well, otherwise
// section_stiffness(...).k_axial, which then faults wherever it always did.
double section_axial_stiffness_checked(const section_model& model,
                                       const fiber_table& fiber_states_trial,
                                       const bar_table& bar_states_trial);

// k_axial for the equilibrium solver, with its faults as a value: the axial sum alone where
// the other two cannot fault (the model decides, see stiffness_sums_cannot_fault), else the
// whole matrix, formed as section_stiffness forms it. Where the flags show a fault, the
// whole matrix is formed again in the stepwise form, which records the first one.
struct axial_stiffness_evaluation {
    double k_axial;
    fault_kind fault;
};
axial_stiffness_evaluation checked_axial_stiffness(const section_model& model,
                                                   bool other_sums_cannot_fault,
                                                   const fiber_table& fiber_states_trial,
                                                   const bar_table& bar_states_trial);

}  // namespace mphi
