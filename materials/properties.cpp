/*
 * Forms the concrete and steel records that the material laws read, from the input strengths and
 * optional settings. Values rounded to single precision are widened back to double, so that
 * rounding carries into every later stress.
 */
#include "materials/properties.hpp"

#include "numerics/power.hpp"
#include "numerics/stepwise.hpp"

namespace mphi {
namespace {

constexpr double single_peak_strain = static_cast<double>(0.002f);
constexpr double single_tension_factor = static_cast<double>(0.36f);
// The quotient is rounded as a float before widening, to about 0.66666669; dividing in double
// would change the exponent.
constexpr double single_two_thirds = static_cast<double>(2.0f / 3.0f);
constexpr float single_steel_modulus = 205000.0f;

}  // namespace

double held_peak_strain(const material_settings& materials) {
    return materials.peak_strain ? to_single(*materials.peak_strain)
                                 : single_peak_strain;
}

concrete_props make_concrete_props(double strength, double confinement_ratio,
                                   const material_settings& materials) {
    const stepwise fc = strength;
    concrete_props concrete{};
    concrete.peak_strain = held_peak_strain(materials);
    concrete.strength = strength;
    concrete.confinement_ratio = confinement_ratio;
    concrete.modulus = materials.concrete_modulus ? *materials.concrete_modulus
                                                  : (5000 * power(fc, 0.5)).value();
    // Tested first, so a given tensile strength has no effect once tension is off.
    if (!materials.tension) {
        concrete.tensile_strength = 0.0;
        concrete.tension = false;
    } else if (materials.tensile_strength) {
        concrete.tensile_strength = -*materials.tensile_strength;
    } else {
        // For fc = 35, 27^(2/3) = 9 gives about -3.24 MPa; below fc = 8 the base is negative and
        // the power fails.
        concrete.tensile_strength =
            (-(single_tension_factor * power(fc - 8, single_two_thirds))).value();
    }
    return concrete;
}

steel_props make_steel_props(double yield_strength, const material_settings& materials) {
    const double fy = to_single(stepwise(yield_strength)).value();
    const double es = materials.steel_modulus ? to_single(*materials.steel_modulus)
                                              : static_cast<double>(single_steel_modulus);
    return {es, to_single(stepwise(fy) / es).value(), fy};
}

}  // namespace mphi
