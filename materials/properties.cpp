#include "materials/properties.hpp"

#include "numerics/power.hpp"
#include "numerics/stepwise.hpp"

namespace mphi {
namespace {

constexpr double single_peak_strain = static_cast<double>(0.002f);
constexpr double single_tension_factor = static_cast<double>(0.36f);
constexpr double single_two_thirds = static_cast<double>(2.0f / 3.0f);
constexpr float single_steel_modulus = 205000.0f;

}  // namespace

concrete_props make_concrete_props(double strength, double confinement_ratio) {
    const stepwise fc = strength;
    concrete_props concrete{};
    concrete.peak_strain = single_peak_strain;
    concrete.strength = strength;
    concrete.confinement_ratio = confinement_ratio;
    concrete.modulus = (5000 * power(fc, 0.5)).value();
    concrete.tensile_strength =
        (-(single_tension_factor * power(fc - 8, single_two_thirds))).value();
    return concrete;
}

steel_props make_steel_props(double yield_strength) {
    const double fy = to_single(stepwise(yield_strength)).value();
    const double es = static_cast<double>(single_steel_modulus);
    return {es, to_single(stepwise(fy) / es).value(), fy};
}

double held_peak_strain(const material_settings& materials) {
    return materials.peak_strain ? static_cast<double>(static_cast<float>(*materials.peak_strain))
                                 : single_peak_strain;
}

}  // namespace mphi
