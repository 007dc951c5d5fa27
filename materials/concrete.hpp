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

// The parts of the law in compression, for the laws that build on it: Mander's confined
// curve at a strain, and the unconfined curve at a strain ratio x = strain / eps_c0.
template <class number>
stress_and_tangent<number> confined_curve(number strain, const concrete_props& concrete);
template <class number>
stress_and_tangent<number> unconfined_curve_at_ratio(number x, const concrete_props& concrete);

// The strip's stress and tangent from its core and cover parts, weighted by their widths
// (the cover term first); the state becomes (code, strain, stress, tangent).
template <class number>
number weighted_concrete_state(double code, number strain, const stress_and_tangent<number>& core,
                               const stress_and_tangent<number>& cover,
                               const strip_widths<number>& widths, material_state& state);

}  // namespace mphi
