#pragma once

#include "materials/material_state.hpp"

namespace mphi {

// The widths of one strip over which each curve acts, mm: the whole width b, the confined
// core and the unconfined cover. The section decides them from where the strip lies.
template <class number>
struct strip_widths {
    number width;  // b
    number core;   // b - 2c in the core band, else 0
    number cover;  // 2c in the core band, else b
};

// Stress of one concrete strip at the given strain; the strip's state becomes (code,
// strain, stress, tangent). Mander's curve in compression, confined over the core width
// and unconfined over the cover width, weighted by the widths; linear in tension down to
// the cracking strain ft/Ec, nothing beyond it. The law never reads the stored state.
// Defined for double and for stepwise numbers (the same bits; the second names a fault).
template <class number>
number concrete_stress(number strain, const concrete_props& concrete,
                       const strip_widths<number>& widths, material_state& state);

}  // namespace mphi
