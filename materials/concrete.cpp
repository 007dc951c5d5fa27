#include "materials/concrete.hpp"

#include "numerics/power.hpp"
#include "numerics/stepwise.hpp"

namespace mphi {

template <class number>
number concrete_stress(number strain, const concrete_props& concrete,
                       const strip_widths<number>& widths, material_state& state) {
    const number fc = concrete.strength;
    const number ec = concrete.modulus;
    const number ft = concrete.tensile_strength;
    const number confinement = concrete.confinement_ratio;
    const number eps_c0 = concrete.peak_strain;

    const number eps_t = ft / ec;
    double code;
    number core_stress;
    number core_tangent;
    number cover_stress;
    number cover_tangent;
    // Without tension every strain below 0 is cracked; 0 itself stays in compression.
    if (concrete.tension ? strain <= eps_t : strain < 0.0) {
        code = state_code::cracked;
        core_stress = cover_stress = 0.0;
        core_tangent = cover_tangent = 0.0;
    } else if (strain < 0.0) {
        code = state_code::tension;
        const number et = ft / eps_t;
        core_stress = cover_stress = et * strain;
        core_tangent = cover_tangent = et;
    } else {
        code = state_code::compression;
        // Confined curve. The peak strain and the secant modulus are held in single
        // precision, but each enters the expression right after it unrounded.
        const number fcc = confinement * fc;
        const number eps_cc_exact = ((confinement - 1) * 5 + 1) * eps_c0;
        const number esec_exact = fcc / eps_cc_exact;
        const number eps_cc = to_single(eps_cc_exact);
        const number esec = to_single(esec_exact);
        const number r = ec / (ec - esec_exact);

        const number x = strain / eps_cc;
        const number xr = power(x, r);
        core_stress = (x * r * fcc) / (xr + (r - 1));
        const number core_factor = ((1 - xr) * (r - 1)) * r * esec;
        core_tangent = core_factor / power(xr + (r - 1), 2.0);

        // Unconfined curve; its peak strain is already a single-precision value.
        const number esec0_exact = fc / eps_c0;
        const number r0 = ec / (ec - esec0_exact);
        const number esec0 = to_single(esec0_exact);

        const number x0 = strain / eps_c0;
        const number xr0 = power(x0, r0);
        cover_stress = (fc * x0 * r0) / (xr0 + (r0 - 1));
        const number cover_factor = ((1 - xr0) * (r0 - 1)) * esec0 * r0;
        cover_tangent = cover_factor / power(xr0 + (r0 - 1), 2.0);
    }

    // The cover term first, as written: the order decides which of two faults comes first.
    const number cover_force = widths.cover * cover_stress;
    const number core_force = widths.core * core_stress;
    const number stress = (cover_force + core_force) / widths.width;
    const number cover_stiffness = widths.cover * cover_tangent;
    const number core_stiffness = widths.core * core_tangent;
    const number tangent = (cover_stiffness + core_stiffness) / widths.width;
    state = {code, value_of(strain), value_of(stress), value_of(tangent)};
    return stress;
}

template double concrete_stress<double>(double, const concrete_props&,
                                        const strip_widths<double>&, material_state&);
template stepwise concrete_stress<stepwise>(stepwise, const concrete_props&,
                                            const strip_widths<stepwise>&, material_state&);

}  // namespace mphi
