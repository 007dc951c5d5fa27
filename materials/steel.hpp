#pragma once

#include "section/section.hpp"

namespace mphi {

struct stress_and_tangent {
    double stress;   // MPa
    double tangent;  // MPa
};

// Elastic-perfectly-plastic steel, symmetric in tension and compression. Defined here, as
// each evaluation applies it to ten bar rows and a call would cost as much as the law.

// strain >= 0: fy beyond the yield strain (strictly), else strain * Es.
inline stress_and_tangent steel_compression(double strain, const steel_props& steel,
                                            material_state& state) {
    // At exactly the yield strain the row is still elastic: strain * Es, which differs
    // from fy in the last digits because both are held in single precision.
    const stress_and_tangent result = strain > steel.yield_strain
                                          ? stress_and_tangent{steel.yield_strength, 0.0}
                                          : stress_and_tangent{strain * steel.modulus, steel.modulus};
    state = {1.0, strain, result.stress, result.tangent};
    return result;
}

// strain < 0: -fy beyond minus the yield strain (strictly), else strain * Es.
inline stress_and_tangent steel_tension(double strain, const steel_props& steel,
                                        material_state& state) {
    const stress_and_tangent result = strain < -steel.yield_strain
                                          ? stress_and_tangent{-steel.yield_strength, 0.0}
                                          : stress_and_tangent{strain * steel.modulus, steel.modulus};
    state = {2.0, strain, result.stress, result.tangent};
    return result;
}

// A strain equal to the row's stored strain returns the stored stress and leaves the row
// as it is; otherwise the row is rewritten with code 1 (strain >= 0) or 2 (strain < 0).
inline double steel_stress(double strain, const steel_props& steel, material_state& state) {
    if (strain == state.strain) return state.stress;
    // The stress depends on the strain alone: the branch follows its sign, whatever the
    // row's state code says.
    const stress_and_tangent result =
        strain >= 0.0 ? steel_compression(strain, steel, state) : steel_tension(strain, steel, state);
    return result.stress;
}

}  // namespace mphi
