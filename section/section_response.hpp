#pragma once

#include "section/section.hpp"

namespace mphi {

struct section_forces {
    double moment;  // N·mm about mid-height, positive when the top is compressed
    double axial;   // N, compression positive
};

// Axial force and moment for the strain profile eps0 + phi * y. The material laws write
// the new state of every strip and bar row into the tables given (the caller chooses the
// trial or the committed pair). Bar areas are not deducted from the concrete.
section_forces section_response(double ref_strain, double curvature, const section_model& model,
                                fiber_table& fiber_states, bar_table& bar_states);

}  // namespace mphi
