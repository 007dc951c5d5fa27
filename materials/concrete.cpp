#include "materials/concrete.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/float_environment.hpp"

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

}  // namespace mphi
