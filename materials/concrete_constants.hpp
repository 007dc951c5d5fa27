#pragma once

#include <cmath>

#include "materials/concrete.hpp"
#include "numerics/power.hpp"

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
    // The tension tangent (cover width et + core width et) / b inside and outside the band.
    double tension_tangent_band = 0;
    double tension_tangent_outside = 0;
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
    // Compression strains in [+0, quiet_strain_limit] keep both strain ratios at or below
    // about 100: with r, r0 <= 32 no power, product or square can come near the double
    // range there, and nothing can fault.
    double quiet_strain_limit = 0;
    // The curves that carry weight in a compressed strip of the core band (a curve of zero
    // width is left out, see weighted_compression); outside the band only the cover curve.
    unsigned band_curves = 0;
};

inline constexpr unsigned cover_curve = 1;
inline constexpr unsigned core_curve = 2;

// The constants of one evaluation. The bounds are tested first (without raising any flag),
// so forming the constants of an ordinary section cannot fault; for any other section
// only `ordinary = false` is returned and nothing is computed.
// width b, side cover c and height h of the section, mm.
mander_curves mander_curves_for(const concrete_props& concrete, double width, double side_cover,
                                double height);

// A compressed strain for which the shortcuts hold: +0 up to the quiet limit. (-0 is left
// to concrete_stress: a power of -0 may keep its sign.)
inline bool quiet_compression(double strain, const mander_curves& k) {
    return strain > 0.0 ? strain <= k.quiet_strain_limit
                        : strain == 0.0 && !std::signbit(strain);
}

// Stress and tangent of one Mander curve, with the operations and operand order of
// concrete_stress. x is the strain ratio; e_first and e_second are the two factors after
// ((1 - x^r) (r - 1)), in the order of the formula: r then Esec for the core, Esec,0 then
// r0 for the cover; s_first and s_second the same for the stress: the core's
// (x r) fcc and the cover's (fc x0) r0 = (x0 fc) r0 (a product of two factors is the same
// either way round).
template <class value, class constant>
inline void mander_curve(value x, value xr, constant r_minus_1, constant s_first,
                         constant s_second, constant e_first, constant e_second, value& stress,
                         value& tangent) {
    const value denominator = xr + r_minus_1;
    stress = (x * s_first * s_second) / denominator;
    tangent = ((1 - xr) * r_minus_1) * e_first * e_second / (denominator * denominator);
}

// The width weighting of a quiet compressed strip, given the curves that carry weight and
// the widths b, 2c and b - 2c (as plain values, or one per lane).
// A curve whose width is zero would add width * stress = +0 or -0 to the weighted sum,
// whatever its (finite) stress, so it is left out altogether. The sum keeps the other term
// exactly: that term is never -0 (its width is then b > 0: 2c = b when b - 2c = 0, and
// b - 2c = b when 2c = 0; the stresses of a strain >= +0 are positive or +0, a tangent is
// +0 at the peak and otherwise at least about 1e-167 in magnitude, far from underflow),
// and adding +0 or -0 to anything but -0 changes nothing.
template <class value, class width_value>
inline void weighted_compression(unsigned curves, width_value width, width_value cover_width,
                                 width_value core_width, value core_stress, value core_tangent,
                                 value cover_stress, value cover_tangent, value& stress,
                                 value& tangent) {
    if (curves == cover_curve) {
        stress = (width * cover_stress) / width;
        tangent = (width * cover_tangent) / width;
    } else if (curves == core_curve) {
        stress = (width * core_stress) / width;
        tangent = (width * core_tangent) / width;
    } else {
        stress = (cover_width * cover_stress + core_width * core_stress) / width;
        tangent = (cover_width * cover_tangent + core_width * core_tangent) / width;
    }
}

// A quiet compressed strip: 0 <= x, x0 <= about 100 and 1 < r, r0 <= 32, so no power,
// product or square comes near the double range and nothing can fault. Its state from the
// powers x^r and x0^r0 of its strain ratios (a curve that carries no weight ignores its
// power).
inline double quiet_compression_state(double strain, unsigned curves, const mander_curves& k,
                                      double core_power, double cover_power,
                                      material_state& state) {
    double core_stress = 0.0;
    double core_tangent = 0.0;
    double cover_stress = 0.0;
    double cover_tangent = 0.0;
    if (curves & core_curve) {
        mander_curve(strain / k.eps_cc, core_power, k.r_minus_1, k.r, k.fcc, k.r, k.esec,
                     core_stress, core_tangent);
    }
    if (curves & cover_curve) {
        mander_curve(strain / k.eps_c0, cover_power, k.r0_minus_1, k.fc, k.r0, k.esec0, k.r0,
                     cover_stress, cover_tangent);
    }
    double stress;
    double tangent;
    weighted_compression(curves, k.width, k.cover_width, k.core_width, core_stress, core_tangent,
                         cover_stress, cover_tangent, stress, tangent);
    state = {state_code::compression, strain, stress, tangent};
    return stress;
}

// The same, forming the powers itself.
inline double quiet_concrete_stress(double strain, unsigned curves, const mander_curves& k,
                                    material_state& state) {
    const double core_power = (curves & core_curve) ? power(strain / k.eps_cc, k.r) : 0.0;
    const double cover_power = (curves & cover_curve) ? power(strain / k.eps_c0, k.r0) : 0.0;
    return quiet_compression_state(strain, curves, k, core_power, cover_power, state);
}

// The tension branch of an ordinary section (ft/Ec < strain < 0): bounded values, no fault.
inline double tension_concrete_stress(double strain, bool band, const mander_curves& k,
                                      material_state& state) {
    const double core_width = band ? k.core_width : 0.0;
    const double cover_width = band ? k.cover_width : k.width;
    const double es = k.et * strain;
    const double stress = (cover_width * es + core_width * es) / k.width;
    state = {state_code::tension, strain, stress, band ? k.tension_tangent_band : k.tension_tangent_outside};
    return stress;
}

}  // namespace mphi
