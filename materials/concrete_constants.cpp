#include "materials/concrete_constants.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/stepwise.hpp"

namespace mphi {
namespace {

// lo <= v <= hi without raising the invalid flag, false for a NaN.
bool within(double v, double lo, double hi) {
    return std::islessequal(lo, v) && std::islessequal(v, hi);
}

}  // namespace

mander_curves mander_curves_for(const concrete_props& concrete, double width, double side_cover,
                                double height) {
    mander_curves k;
    const double b = width;
    const double c = side_cover;
    const double fc = concrete.strength;
    const double ec = concrete.modulus;
    const double ft = concrete.tensile_strength;
    const double confinement = concrete.confinement_ratio;
    const double eps_c0 = concrete.peak_strain;

    // Bounds under which nothing below can fault, with room to spare: realistic sections
    // (fc up to about 90 MPa, K from 0.85) are far inside them.
    if (!concrete.tension) return k;
    if (!(within(b, 1e-3, 1e10) && within(c, -1e10, 1e10) && within(height, -1e10, 1e10) &&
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
    k.half_height = height / 2;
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
