#pragma once

#include "materials/concrete.hpp"
#include "materials/concrete_constants.hpp"
#include "section/section.hpp"

namespace mphi {

// The core band runs in depth from the top bar row to the bottom bar row (bounds
// included); the strip centre decides.
template <class number>
inline bool in_core_band(number z, const section_geometry& geometry) {
    return number(geometry.depth_top_row) <= z && z <= number(geometry.depth_bottom_row);
}

// The widths of the strip centred at fiber_y: in the core band the core leaves the side
// cover c on each side (b - 2c confined, 2c unconfined), elsewhere all of b is cover.
template <class number>
inline strip_widths<number> widths_of_strip(const section_geometry& geometry, number fiber_y) {
    const number b = geometry.width;
    const number c = geometry.side_cover;
    const number z = number(geometry.height) / 2 - fiber_y;
    if (in_core_band(z, geometry)) {
        const number core = b - 2 * c;
        const number cover = 2 * c;
        return {b, core, cover};
    }
    return {b, 0.0, b};
}

// The concrete law for one strip of the section.
template <class number>
inline number strip_concrete_stress(number strain, const concrete_props& concrete,
                                    material_state& state, const section_geometry& geometry,
                                    number fiber_y) {
    return concrete_stress(strain, concrete, widths_of_strip(geometry, fiber_y), state);
}

// strip_concrete_stress for a strip of an ordinary section, to the last bit and fault for
// fault. A cracked strip has stress (cover width * 0 + core width * 0) / b = +0: b > 0, and
// of two widths that add up to b at least one is positive and gives +0, which absorbs the
// other's +0 or -0. Quiet compression and tension cannot fault. Any other compressed strain
// (-0, or far beyond the peak, where a power may overflow) is passed to the law itself,
// which then forms the constants again (the same bits).
inline double concrete_stress_in_section(double strain, const mander_curves& k,
                                         const concrete_props& concrete, material_state& state,
                                         const section_geometry& geometry, double fiber_y) {
    if (strain <= k.eps_t) {
        state = {state_code::cracked, strain, 0.0, 0.0};
        return 0.0;
    }
    // With |h| <= 1e10 the depth of the strip centre cannot overflow.
    const bool band = in_core_band(k.half_height - fiber_y, geometry);
    if (strain < 0.0) return tension_concrete_stress(strain, band, k, state);
    if (!quiet_compression(strain, k)) {
        return strip_concrete_stress(strain, concrete, state, geometry, fiber_y);
    }
    return quiet_concrete_stress(strain, band ? k.band_curves : cover_curve, k, state);
}

}  // namespace mphi
