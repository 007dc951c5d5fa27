#include "materials/mander.hpp"

#include <algorithm>
#include <cmath>

#include "fileio/float_environment.hpp"
#include "materials/mander_curves.hpp"

namespace mphi {
namespace {

double to_single(double value) { return static_cast<double>(static_cast<float>(value)); }

}  // namespace

double concrete_stress(double strain, const concrete_props& concrete, material_state& state,
                       const section_geometry& geometry, double fiber_y) {
    const double b = geometry.width;
    const double c = geometry.side_cover;
    const double fc = concrete.strength;
    const double ec = concrete.modulus;
    const double eps_c0 = concrete.peak_strain;

    // The core band runs in depth from the top bar row to the bottom bar row (bounds
    // included) and in width leaves the side cover on each side; the strip centre decides.
    const double z = geometry.height / 2 - fiber_y;
    double core_width = 0.0;
    double cover_width = b;
    if (geometry.depth_top_row <= z && z <= geometry.depth_bottom_row) {
        core_width = b - 2 * c;
        cover_width = 2 * c;
    }

    const double eps_t = concrete.tensile_strength / ec;
    double code;
    double core_stress;
    double core_tangent;
    double cover_stress;
    double cover_tangent;
    if (strain <= eps_t) {
        code = 3.0;
        core_stress = cover_stress = 0.0;
        core_tangent = cover_tangent = 0.0;
    } else if (strain < 0.0) {
        code = 2.0;
        const double et = concrete.tensile_strength / eps_t;
        core_stress = cover_stress = et * strain;
        core_tangent = cover_tangent = et;
    } else {
        code = 1.0;
        // Confined curve. The peak strain and the secant modulus are held in single
        // precision, but each enters the expression right after it unrounded.
        const double fcc = concrete.confinement_ratio * fc;
        const double eps_cc_exact = ((concrete.confinement_ratio - 1) * 5 + 1) * eps_c0;
        const double esec_exact = fcc / eps_cc_exact;
        const double eps_cc = to_single(eps_cc_exact);
        const double esec = to_single(esec_exact);
        const double r = ec / (ec - esec_exact);

        const double x = strain / eps_cc;
        const double xr = power(x, r);
        core_stress = (x * r * fcc) / (xr + (r - 1));
        core_tangent = ((1 - xr) * (r - 1)) * r * esec / power(xr + (r - 1), 2.0);

        // Unconfined curve; its peak strain is already a single-precision value.
        const double esec0_exact = fc / eps_c0;
        const double r0 = ec / (ec - esec0_exact);
        const double esec0 = to_single(esec0_exact);

        const double x0 = strain / eps_c0;
        const double xr0 = power(x0, r0);
        cover_stress = (fc * x0 * r0) / (xr0 + (r0 - 1));
        cover_tangent = ((1 - xr0) * (r0 - 1)) * esec0 * r0 / power(xr0 + (r0 - 1), 2.0);
    }

    const double stress = (cover_width * cover_stress + core_width * core_stress) / b;
    const double tangent = (cover_width * cover_tangent + core_width * core_tangent) / b;
    state = {code, strain, stress, tangent};
    return stress;
}

namespace {

// lo <= v <= hi without raising the invalid flag, false for a NaN.
bool within(double v, double lo, double hi) {
    return std::islessequal(lo, v) && std::islessequal(v, hi);
}

}  // namespace

mander_curves mander_curves_for(const concrete_props& concrete, const section_geometry& geometry) {
    mander_curves k;
    const double b = geometry.width;
    const double c = geometry.side_cover;
    const double fc = concrete.strength;
    const double ec = concrete.modulus;
    const double ft = concrete.tensile_strength;
    const double confinement = concrete.confinement_ratio;
    const double eps_c0 = concrete.peak_strain;

    // Bounds under which nothing below can fault, with room to spare: realistic sections
    // (fc up to about 90 MPa, K from 0.85) are far inside them.
    if (!(within(b, 1e-3, 1e10) && within(c, -1e10, 1e10) && within(geometry.height, -1e10, 1e10) &&
          within(fc, 1, 1e10) && within(ec, 1, 1e10) && within(ft, -1e10, -1e-10) &&
          within(confinement, 1e-10, 1e6) && within(eps_c0, 1e-6, 1))) {
        return k;
    }

    // The same operations as concrete_stress, in the same order.
    const double fcc = confinement * fc;
    const double eps_cc_exact = ((confinement - 1) * 5 + 1) * eps_c0;
    if (!(fcc >= 1 && eps_cc_exact >= 1e-8)) return k;
    const double esec_exact = fcc / eps_cc_exact;  // at most 1e24: fits a float
    const double esec0_exact = fc / eps_c0;        // at most 1e16
    if (!(esec_exact >= 1 && esec0_exact >= 1)) return k;
    const double core_denominator = ec - esec_exact;
    const double cover_denominator = ec - esec0_exact;
    if (!(core_denominator >= ec / 32 && cover_denominator >= ec / 32)) return k;
    k.r = ec / core_denominator;
    k.r0 = ec / cover_denominator;
    if (!(k.r > 1 && k.r0 > 1)) return k;

    k.width = b;
    k.half_height = geometry.height / 2;
    k.core_width = b - 2 * c;
    k.cover_width = 2 * c;
    k.eps_t = ft / ec;
    k.et = ft / k.eps_t;
    k.fcc = fcc;
    k.eps_cc = to_single(eps_cc_exact);
    k.esec = to_single(esec_exact);
    k.r_minus_1 = k.r - 1;
    k.fc = fc;
    k.eps_c0 = eps_c0;
    k.esec0 = to_single(esec0_exact);
    k.r0_minus_1 = k.r0 - 1;
    k.quiet_strain_limit = 100 * std::min(k.eps_cc, k.eps_c0);
    k.tension_tangent_band = (k.cover_width * k.et + k.core_width * k.et) / b;
    k.tension_tangent_outside = (b * k.et + 0.0 * k.et) / b;
    k.band_curves = k.core_width == 0.0    ? cover_curve
                    : k.cover_width == 0.0 ? core_curve
                                           : cover_curve | core_curve;
    k.ordinary = true;
    return k;
}

}  // namespace mphi
