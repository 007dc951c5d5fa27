#pragma once

#include "section/section.hpp"

namespace mphi {

// Stress of one concrete strip at the given strain; the strip's state becomes (code,
// strain, stress, tangent). Mander's curve in compression, confined over the core width
// and unconfined over the cover width, width-weighted; linear in tension down to the
// cracking strain ft/Ec, nothing beyond it. The law never reads the stored state.
double concrete_stress(double strain, const concrete_props& concrete, material_state& state,
                       const section_geometry& geometry, double fiber_y);

}  // namespace mphi
