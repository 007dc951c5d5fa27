#pragma once

namespace mphi {

// Units throughout: mm, mm², N, MPa. Strain and stress are positive in compression.

struct concrete_props {
    double peak_strain;        // strain at the peak of unconfined concrete (0.002 in single precision)
    double strength;           // fc, MPa
    double modulus;            // Ec = 5000 fc^0.5, MPa
    double tensile_strength;   // -(0.36 (fc - 8)^(2/3)), MPa, negative
    double confinement_ratio;  // K = confined strength / fc
    // false: no tension at all (tensile_strength is then 0): a strain below 0 is cracked.
    bool tension = true;
};

struct steel_props {
    double modulus;         // Es = 205000 MPa (or the given one), in single precision
    double yield_strain;    // fy / Es in single precision
    double yield_strength;  // fy in single precision, MPa
};

// The state codes, held as doubles beside the strain, stress and tangent of a row.
namespace state_code {
inline constexpr double not_evaluated = 0.0;
inline constexpr double compression = 1.0;
inline constexpr double tension = 2.0;  // in tension, not cracked
inline constexpr double cracked = 3.0;  // concrete beyond its cracking strain
}  // namespace state_code

// State of one strip or bar row.
struct material_state {
    double code;     // a state_code
    double strain;
    double stress;   // MPa
    double tangent;  // MPa
};

// What a material law gives for one strain.
template <class number>
struct stress_and_tangent {
    number stress;   // MPa
    number tangent;  // MPa
};

}  // namespace mphi
