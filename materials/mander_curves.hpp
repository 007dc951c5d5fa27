#pragma once

#include <cmath>

#include "materials/mander.hpp"

namespace mphi {

// The concrete law as one section evaluation applies it to its 300 strips. Everything that
// concrete_stress forms afresh for each strip but that depends only on the properties and
// the geometry (cracking strain, both Mander curves' constants, the core and cover widths)
// is formed once here, by the same operations on the same values, hence to the same bits.
//
// The shortcuts below hold only for an ordinary section: every constant finite and within
// the bounds checked by mander_curves_for. Any other section keeps concrete_stress for
// every strip.
struct mander_curves {
    bool ordinary = false;
    double width = 0;        // b, at least 1e-3 mm
    double half_height = 0;  // h / 2
    double core_width = 0;   // b - 2c inside the core band
    double cover_width = 0;  // 2c inside the core band
    double eps_t = 0;        // ft / Ec, negative
    double et = 0;           // ft / eps_t
    // Confined curve: K fc; the peak strain and the secant modulus in single precision;
    // r = Ec / (Ec - Esec) from the unrounded secant modulus, in (1, 32].
    double fcc = 0;
    double eps_cc = 0;
    double esec = 0;
    double r = 0;
    double r_minus_1 = 0;
    // Unconfined curve, the same way.
    double fc = 0;
    double eps_c0 = 0;
    double esec0 = 0;
    double r0 = 0;
    double r0_minus_1 = 0;
    // Compression strains in (0, quiet_strain_limit] keep both strain ratios at or below
    // about 100: with r, r0 <= 32 no power, product or square can come near the double
    // range there, and nothing can fault.
    double quiet_strain_limit = 0;
};

// The constants of one evaluation. The bounds are tested first (without raising any flag),
// so forming the constants of an ordinary section cannot fault; for any other section
// only `ordinary = false` is returned and nothing is computed.
mander_curves mander_curves_for(const concrete_props& concrete, const section_geometry& geometry);

// concrete_stress for a strip of an ordinary section, to the last bit and fault for fault.
// Only strains in the quiet compression range take the shortcuts; any other compressed
// strain (zero, or far beyond the peak, where a power may overflow) is passed to
// concrete_stress itself, which then forms the constants again (the same bits, no fault)
// and faults exactly where it always did. The cracked and tension branches of an ordinary
// section cannot fault (bounded values, b >= 1e-3), so they keep their results with the
// constants taken from the curves.
inline double concrete_stress_in_section(double strain, const mander_curves& k,
                                         const concrete_props& concrete, material_state& state,
                                         const section_geometry& geometry, double fiber_y) {
    if (strain <= k.eps_t) {
        // (cover width * 0 + core width * 0) / b is +0: b > 0, and of two widths that add
        // up to b at least one is positive and gives +0, which absorbs the other's +0 or -0.
        state = {3.0, strain, 0.0, 0.0};
        return 0.0;
    }

    // The strip centre decides: the core band runs in depth from the top bar row to the
    // bottom bar row (bounds included). With |h| <= 1e10 the depth z cannot overflow.
    const double z = k.half_height - fiber_y;
    double core_width = 0.0;
    double cover_width = k.width;
    if (geometry.depth_top_row <= z && z <= geometry.depth_bottom_row) {
        core_width = k.core_width;
        cover_width = k.cover_width;
    }

    double stress;
    double tangent;
    if (strain < 0.0) {
        const double es = k.et * strain;
        stress = (cover_width * es + core_width * es) / k.width;
        tangent = (cover_width * k.et + core_width * k.et) / k.width;
        state = {2.0, strain, stress, tangent};
        return stress;
    }
    if (!(strain > 0.0 && strain <= k.quiet_strain_limit)) {
        return concrete_stress(strain, concrete, state, geometry, fiber_y);
    }

    // Quiet compression: 0 < x, x0 < 128 and 1 < r, r0 <= 32, so no power, product or
    // square comes near the double range and nothing can fault.
    double core_stress = 0.0;
    double core_tangent = 0.0;
    double cover_stress = 0.0;
    double cover_tangent = 0.0;
    if (core_width != 0.0) {
        const double x = strain / k.eps_cc;
        const double xr = std::pow(x, k.r);
        const double denominator = xr + k.r_minus_1;
        core_stress = (x * k.r * k.fcc) / denominator;
        core_tangent = ((1 - xr) * k.r_minus_1) * k.r * k.esec / (denominator * denominator);
    }
    if (cover_width != 0.0) {
        const double x0 = strain / k.eps_c0;
        const double xr0 = std::pow(x0, k.r0);
        const double denominator = xr0 + k.r0_minus_1;
        cover_stress = (k.fc * x0 * k.r0) / denominator;
        cover_tangent = ((1 - xr0) * k.r0_minus_1) * k.esec0 * k.r0 / (denominator * denominator);
    }

    // A curve whose width is zero would add width * stress = +0 or -0 to the weighted sum,
    // whatever its (finite) stress, so it is left out altogether. The sum keeps the other
    // term exactly: that term is never -0 (its width is b > 0, the stresses of a strain
    // > 0 are positive or +0, a tangent is +0 at the peak and otherwise at least about
    // 1e-167 in magnitude, far from underflow), and adding +0 or -0 to anything but -0
    // changes nothing.
    if (core_width == 0.0) {  // outside the core band, or no core width: cover width b
        stress = (cover_width * cover_stress) / k.width;
        tangent = (cover_width * cover_tangent) / k.width;
    } else if (cover_width == 0.0) {  // no side cover: core width b
        stress = (core_width * core_stress) / k.width;
        tangent = (core_width * core_tangent) / k.width;
    } else {
        stress = (cover_width * cover_stress + core_width * core_stress) / k.width;
        tangent = (cover_width * cover_tangent + core_width * core_tangent) / k.width;
    }
    state = {1.0, strain, stress, tangent};
    return stress;
}

}  // namespace mphi
