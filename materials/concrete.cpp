#include "materials/concrete.hpp"

#include "numerics/power.hpp"
#include "numerics/stepwise.hpp"

namespace mphi {
namespace {

// The unconfined curve's shape at the strain ratio x, from its exponent r0 and its
// single-precision secant modulus.
template <class number>
stress_and_tangent<number> unconfined_shape(number x0, number r0, number esec0, number fc) {
    const number xr0 = power(x0, r0);
    const number stress = (fc * x0 * r0) / (xr0 + (r0 - 1));
    const number factor = ((1 - xr0) * (r0 - 1)) * esec0 * r0;
    return {stress, factor / power(xr0 + (r0 - 1), 2.0)};
}

// Unconfined curve; its peak strain is already a single-precision value. The secant
// modulus enters r0 unrounded and the tangent in single precision. The ratio is formed
// after the constants (by the caller's `ratio`), as the law has always done.
template <class number, class ratio_of>
stress_and_tangent<number> unconfined_curve(const concrete_props& concrete, ratio_of ratio) {
    const number fc = concrete.strength;
    const number ec = concrete.modulus;
    const number esec0_exact = fc / number(concrete.peak_strain);
    const number r0 = ec / (ec - esec0_exact);
    const number esec0 = to_single(esec0_exact);
    return unconfined_shape(ratio(), r0, esec0, fc);
}

}  // namespace

template <class number>
stress_and_tangent<number> confined_curve(number strain, const concrete_props& concrete) {
    const number fc = concrete.strength;
    const number ec = concrete.modulus;
    const number confinement = concrete.confinement_ratio;
    const number eps_c0 = concrete.peak_strain;
    // The peak strain and the secant modulus are held in single precision, but each
    // enters the expression right after it unrounded.
    const number fcc = confinement * fc;
    const number eps_cc_exact = ((confinement - 1) * 5 + 1) * eps_c0;
    const number esec_exact = fcc / eps_cc_exact;
    const number eps_cc = to_single(eps_cc_exact);
    const number esec = to_single(esec_exact);
    const number r = ec / (ec - esec_exact);

    const number x = strain / eps_cc;
    const number xr = power(x, r);
    const number stress = (x * r * fcc) / (xr + (r - 1));
    const number factor = ((1 - xr) * (r - 1)) * r * esec;
    return {stress, factor / power(xr + (r - 1), 2.0)};
}

template <class number>
stress_and_tangent<number> unconfined_curve_at_ratio(number x, const concrete_props& concrete) {
    return unconfined_curve<number>(concrete, [&] { return x; });
}

template <class number>
number weighted_concrete_state(double code, number strain, const stress_and_tangent<number>& core,
                               const stress_and_tangent<number>& cover,
                               const strip_widths<number>& widths, material_state& state) {
    // The cover term first, as written: the order decides which of two faults comes first.
    const number cover_force = widths.cover * cover.stress;
    const number core_force = widths.core * core.stress;
    const number stress = (cover_force + core_force) / widths.width;
    const number cover_stiffness = widths.cover * cover.tangent;
    const number core_stiffness = widths.core * core.tangent;
    const number tangent = (cover_stiffness + core_stiffness) / widths.width;
    state = {code, value_of(strain), value_of(stress), value_of(tangent)};
    return stress;
}

template <class number>
number concrete_stress(number strain, const concrete_props& concrete,
                       const strip_widths<number>& widths, material_state& state) {
    const number eps_t = number(concrete.tensile_strength) / number(concrete.modulus);
    // Without tension every strain below 0 is cracked; 0 itself stays in compression.
    if (concrete.tension ? strain <= eps_t : strain < 0.0) {
        const stress_and_tangent<number> none{0.0, 0.0};
        return weighted_concrete_state(state_code::cracked, strain, none, none, widths, state);
    }
    if (strain < 0.0) {
        const number et = number(concrete.tensile_strength) / eps_t;
        const stress_and_tangent<number> elastic{et * strain, et};
        return weighted_concrete_state(state_code::tension, strain, elastic, elastic, widths, state);
    }
    const stress_and_tangent<number> core = confined_curve(strain, concrete);
    const stress_and_tangent<number> cover = unconfined_curve<number>(
        concrete, [&] { return strain / number(concrete.peak_strain); });
    return weighted_concrete_state(state_code::compression, strain, core, cover, widths, state);
}

#define MPHI_CONCRETE_LAW_FOR(number)                                                          \
    template number concrete_stress<number>(number, const concrete_props&,                     \
                                            const strip_widths<number>&, material_state&);     \
    template stress_and_tangent<number> confined_curve<number>(number, const concrete_props&); \
    template stress_and_tangent<number> unconfined_curve_at_ratio<number>(                     \
        number, const concrete_props&);                                                        \
    template number weighted_concrete_state<number>(                                           \
        double, number, const stress_and_tangent<number>&, const stress_and_tangent<number>&,  \
        const strip_widths<number>&, material_state&);
MPHI_CONCRETE_LAW_FOR(double)
MPHI_CONCRETE_LAW_FOR(stepwise)
#undef MPHI_CONCRETE_LAW_FOR

}  // namespace mphi
