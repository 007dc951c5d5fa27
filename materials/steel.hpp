#pragma once

#include "materials/material_state.hpp"
#include "numerics/stepwise.hpp"

namespace mphi {

// Elastic-perfectly-plastic steel, symmetric in tension and compression. Defined here, as
// each evaluation applies it to ten bar rows and a call would cost as much as the law; for
// double and for stepwise numbers.

// strain >= 0: fy beyond the yield strain (strictly), else strain * Es.
template <class number>
inline stress_and_tangent<number> steel_compression(number strain, const steel_props& steel,
                                                    material_state& state) {
    // At exactly the yield strain the row is still elastic: strain * Es, which differs
    // from fy in the last digits because both are held in single precision.
    const stress_and_tangent<number> result =
        strain > number(steel.yield_strain)
            ? stress_and_tangent<number>{steel.yield_strength, 0.0}
            : stress_and_tangent<number>{strain * number(steel.modulus), steel.modulus};
    state = {state_code::compression, value_of(strain), value_of(result.stress), value_of(result.tangent)};
    return result;
}

// strain < 0: -fy beyond minus the yield strain (strictly), else strain * Es.
template <class number>
inline stress_and_tangent<number> steel_tension(number strain, const steel_props& steel,
                                                material_state& state) {
    const stress_and_tangent<number> result =
        strain < number(-steel.yield_strain)
            ? stress_and_tangent<number>{-steel.yield_strength, 0.0}
            : stress_and_tangent<number>{strain * number(steel.modulus), steel.modulus};
    state = {state_code::tension, value_of(strain), value_of(result.stress), value_of(result.tangent)};
    return result;
}

// A strain equal to the row's stored strain returns the stored stress and leaves the row
// as it is; otherwise the row is rewritten as in compression (strain >= 0) or in tension
// (strain < 0).
template <class number>
inline number steel_stress(number strain, const steel_props& steel, material_state& state) {
    if (strain == number(state.strain)) return state.stress;
    // The stress depends on the strain alone: the branch follows its sign, whatever the
    // row's state code says.
    const stress_and_tangent<number> result = strain >= number(0.0)
                                                  ? steel_compression(strain, steel, state)
                                                  : steel_tension(strain, steel, state);
    return result.stress;
}

}  // namespace mphi
