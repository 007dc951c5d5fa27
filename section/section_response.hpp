#pragma once

#include "numerics/float_faults.hpp"
#include "section/section.hpp"

namespace mphi {

template <class number>
struct section_forces_of {
    number moment;  // N·mm about mid-height, positive when the top is compressed
    number axial;   // N, compression positive
};
using section_forces = section_forces_of<double>;

// The strain of bar row 1 ... n_bars (1 top, 2 bottom, 3 ... inner) as the section response
// forms it: the bottom row as eps0 - (d - h/2) phi, the others as (h/2 - depth) phi + eps0.
template <class number>
inline number bar_row_strain(number ref_strain, number curvature, const section_geometry& g,
                             int row) {
    const number h = g.height;
    if (row == 2) return ref_strain - (number(g.depth_bottom_row) - h / 2) * curvature;
    return (h / 2 - bar_row_depth(g, row)) * curvature + ref_strain;
}

// Axial force and moment for the strain profile eps0 + phi * y. The material laws write
// the new state of every strip and bar row into the tables given (the caller chooses the
// trial or the committed pair). Bar areas are not deducted from the concrete. Takes the
// fastest exact way for the section; a fault only raises its flag.
section_forces section_response(double ref_strain, double curvature, const section_model& model,
                                fiber_table& fiber_states, bar_table& bar_states);

// The same evaluation as written down: every strip top to bottom through the concrete law,
// each strip force added to the sums, then the bar rows. The reference of every faster way,
// and, on stepwise numbers, the form that names the first fault.
template <class number>
section_forces_of<number> plain_section_response(number ref_strain, number curvature,
                                                 const section_model& model,
                                                 fiber_table& fiber_states, bar_table& bar_states);

// section_response with its faults as a value. Where the flags show that the evaluation
// faulted, it is evaluated again from the same bar states in the stepwise form, which
// records the first fault exactly; without one the replay's results stand (they are the
// same bits). After an earlier fault, or once the model's cancel flag is set, nothing is
// evaluated.
struct section_evaluation {
    section_forces forces;
    fault_kind fault;
};
// Evaluations made by checked_section_response on this thread, for the measures of work.
inline thread_local long section_evaluations_of_thread = 0;

section_evaluation checked_section_response(double ref_strain, double curvature,
                                            const section_model& model, fiber_table& fiber_states,
                                            bar_table& bar_states);

}  // namespace mphi
