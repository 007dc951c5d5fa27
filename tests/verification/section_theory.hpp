#pragma once

// Textbook section theory for checking mphi's numbers: the uncracked transformed section,
// cracked elastic theory, and the same fibre model integrated exactly over the depth
// (no strips). Written from the formulas, not from mphi's code; it reads only the
// property records that mphi's set-up builds from an input.
//
// Units and signs as in mphi: mm, N, MPa, N·mm, 1/mm; compression positive; y from
// mid-height, positive towards the top; moments about mid-height.

#include <vector>

#include "section/section.hpp"

namespace mphi::verification {

// One bar row as a point area at its ordinate.
struct bar_row {
    double area;  // mm²
    double y;     // mm from mid-height
};

// The rows that carry steel, as mphi's set-up placed them.
std::vector<bar_row> steel_rows(const section_geometry& g);

// Uncracked section with the bar areas added to the gross concrete (not deducted) at the
// modular ratio n.
struct transformed_section {
    double area;        // A_tr = b h + n ΣAs, mm²
    double centroid_y;  // y_c, mm from mid-height
    double inertia;     // I_tr about the centroid, mm⁴
};
transformed_section uncracked_transformed(const section_model& model, double modular_ratio);

// M_cr = (f_t + N/A_tr) I_tr / y_bottom about the transformed centroid, n = Es/Ec, then
// shifted to mid-height by N y_c.
struct cracking_theory {
    transformed_section section;
    double moment_centroid;  // N·mm about the centroid
    double moment;           // N·mm about mid-height
    double curvature;        // 1/mm, M_centroid / (Ec I_tr)
};
cracking_theory cracking_moment_theory(const section_model& model, double axial_load);
// The same with another modular ratio (n - 1 deducts the concrete the bars displace).
cracking_theory cracking_moment_theory(const section_model& model, double axial_load,
                                       double modular_ratio);

// Mander's curve for one kind of concrete, with the section's fixed initial modulus.
struct mander_curve {
    double peak_stress;  // MPa
    double peak_strain;
    double modulus;      // Ec, MPa
    double r;            // Ec / (Ec - peak_stress/peak_strain)
};
mander_curve unconfined_curve(const concrete_props& c);
mander_curve confined_curve(const concrete_props& c);
double mander_stress(const mander_curve& m, double strain);
double mander_tangent(const mander_curve& m, double strain);
// 1 - secant/Ec = x^r / (r - 1 + x^r): how far the curve lies below Ec·ε at this strain.
double secant_shortfall(const mander_curve& m, double strain);

// How the exact integration treats the concrete.
struct concrete_law {
    bool mander = true;   // false: linear at Ec in compression as well
    bool tension = true;  // false: no tension at all (cracked elastic theory)
};

struct resultants {
    double axial;   // N
    double moment;  // N·mm about mid-height
};

// Axial force and moment of the profile eps0 + phi y, the concrete integrated exactly over
// the depth (core band from depth d' to d, cover elsewhere, the tension cut-off at its true
// ordinate), the bars as point areas with elastic-perfectly-plastic steel.
resultants exact_response(const section_model& model, double eps0, double phi,
                          concrete_law law = {});

// Reference strain at which the exact section carries the load at this curvature.
double exact_equilibrium(const section_model& model, double axial_load, double phi,
                         concrete_law law = {});

// Largest difference between mphi's 300-strip sum and the exact integral for one strain
// profile, below the peak strain (derivation in the source).
resultants strip_sum_bound(const section_model& model, double eps0, double phi);

// Singly reinforced cracked elastic section at first yield, zero axial load:
// k = sqrt((ρn)² + 2ρn) - ρn, φy = εy / (d - kd), My = As fy (d - kd/3).
struct cracked_elastic {
    double k;
    double curvature;  // 1/mm
    double moment;     // N·mm
};
cracked_elastic cracked_elastic_yield(double width, double depth, double steel_area,
                                      double modular_ratio, double yield_strain,
                                      double yield_strength);

}  // namespace mphi::verification
