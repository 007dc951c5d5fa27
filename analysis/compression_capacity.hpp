#pragma once

#include "analysis/model_setup.hpp"
#include "mphi/interaction.hpp"

namespace mphi {

// The section's response to the profile eps0 + phi y from the set-up's initial states (a
// fresh copy: the profile owes nothing to any other); the axial load in kN. A fault is
// left recorded.
labelled_point profile_point(const model_setup& s, double ref_strain, double curvature);

// The model's compression capacity (mphi::compression_capacity states the scan and its
// refinement): the largest axial force over uniform strains under the first-yield laws, with
// its moment and strain. A fault is left recorded.
labelled_point compression_capacity_point(const model_setup& s);

}  // namespace mphi
