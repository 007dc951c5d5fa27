#pragma once

#include <optional>

#include "materials/concrete.hpp"
#include "materials/material_state.hpp"
#include "materials/steel.hpp"
#include "numerics/power.hpp"
#include "numerics/stepwise.hpp"

namespace mphi {

// The laws of the response beyond first yield. The first-yield analysis never uses them:
// its trial states may pass twice the peak strain or the onset of hardening, and there the
// plain laws hold.

// Strain hardening of the reinforcing steel beyond the yield plateau (Mander's form):
// fsu - (fsu - fy) t^P with t = (eps_su - |eps|) / (eps_su - eps_sh).
struct steel_hardening {
    double onset_strain;       // eps_sh, end of the plateau
    double ultimate_strain;    // eps_su, where the stress reaches fsu
    double ultimate_strength;  // fsu, MPa, held in double
    double exponent = 2.0;     // P
};

struct beyond_yield_laws {
    // eps_sp: the cover (unconfined) concrete falls on a straight line from twice the peak
    // strain to nothing at this strain.
    double spalling_strain = 0.006;
    std::optional<steel_hardening> hardening;  // none: the plateau goes on for ever
};

// Unconfined concrete beyond twice the peak strain: the straight line from the curve's
// stress at x = 2 (sigma_2) down to 0 at eps_sp, included, and 0 beyond. The caller has
// strain > 2 eps_c0.
template <class number>
stress_and_tangent<number> spalled_cover(number strain, const concrete_props& concrete,
                                         double spalling_strain) {
    const number eps_sp = spalling_strain;
    if (strain > eps_sp) return {0.0, 0.0};
    const number sigma_2 = unconfined_curve_at_ratio(number(2.0), concrete).stress;
    const number run = eps_sp - number(2.0) * number(concrete.peak_strain);
    return {(sigma_2 * (eps_sp - strain)) / run, -sigma_2 / run};
}

// The concrete law of one strip beyond yield: the plain law with the cover part spalling.
template <class number>
number concrete_stress_beyond_yield(number strain, const concrete_props& concrete,
                                    const strip_widths<number>& widths, double spalling_strain,
                                    material_state& state) {
    const number twice_peak = number(2.0) * number(concrete.peak_strain);
    if (!(strain > twice_peak)) return concrete_stress(strain, concrete, widths, state);
    const stress_and_tangent<number> core = confined_curve(strain, concrete);
    const stress_and_tangent<number> cover = spalled_cover(strain, concrete, spalling_strain);
    return weighted_concrete_state(state_code::compression, strain, core, cover, widths, state);
}

// The steel law of one bar row beyond yield: the plain law up to and including the onset of
// hardening, the hardening curve beyond it, fsu with tangent 0 from eps_su on (a fracture
// is a limit of the procedure, not of the law). Without hardening the plain law.
template <class number>
number steel_stress_beyond_yield(number strain, const steel_props& steel,
                                 const std::optional<steel_hardening>& hardening,
                                 material_state& state) {
    if (strain == number(state.strain) || !hardening) return steel_stress(strain, steel, state);
    const bool compressed = strain >= number(0.0);
    const number magnitude = compressed ? strain : -strain;
    const number eps_sh = hardening->onset_strain;
    if (!(magnitude > eps_sh)) return steel_stress(strain, steel, state);
    const number eps_su = hardening->ultimate_strain;
    const number fsu = hardening->ultimate_strength;
    const number fy = steel.yield_strength;
    const number p = hardening->exponent;
    stress_and_tangent<number> s{fsu, 0.0};
    if (magnitude < eps_su) {
        const number span = eps_su - eps_sh;
        const number t = (eps_su - magnitude) / span;
        const number rise = fsu - fy;
        s.stress = fsu - rise * power(t, p);
        s.tangent = ((p * rise) / span) * power(t, p - number(1.0));
    }
    if (!compressed) s.stress = -s.stress;
    state = {compressed ? 1.0 : 2.0, value_of(strain), value_of(s.stress), value_of(s.tangent)};
    return s.stress;
}

}  // namespace mphi
