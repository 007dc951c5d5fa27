#pragma once

#include "mphi/material_settings.hpp"
#include "materials/material_state.hpp"

namespace mphi {

// The property records of the input. A fault (a failed power, an overflow of the single
// precision) is left recorded (first_fault).
//   Ec = 5000 fc^0.5, ft = -(0.36 (fc - 8)^(2/3)) with 0.36 and 2/3 in single precision,
//   the peak strain 0.002 in single precision.
// A given setting takes the place of the value formed here: the given Ec and ft as they
// are (ft given positive, held negative), the given peak strain in single precision as
// 0.002 is; no tension gives ft = 0 and tension = false.
concrete_props make_concrete_props(double strength, double confinement_ratio,
                                   const material_settings& materials = {});
//   fy in single precision, Es = 205000 (or the given Es) in single precision, the yield
//   strain fy / Es in single precision.
steel_props make_steel_props(double yield_strength, const material_settings& materials = {});

// The peak strain eps_c0 as the analysis holds it: the given one or 0.002, each in single
// precision.
double held_peak_strain(const material_settings& materials);

}  // namespace mphi
