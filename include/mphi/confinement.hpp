#pragma once

// Confinement of the core by rectangular hoops after Mander, Priestley & Park (1988):
// the confinement effectiveness ke, the effective lateral pressures, the confined strength
// fcc = K fc and its peak strain, and the ultimate strain of the confined concrete.
//
// Units: mm, mm², MPa. Pressures and strengths are positive numbers here; the failure
// surface itself works in stresses normalised by fc with compression negative.
//
// This header is part of the public interface (installed beside <mphi/mphi.hpp>): it
// needs nothing but the standard library.

#include <optional>
#include <string>
#include <vector>

namespace mphi {

// How K follows from the two lateral pressures.
enum class confinement_rule {
    surface,  // Mander's five-parameter failure surface with both pressures
    minimum,  // the equal-pressure closed form with the smaller pressure (conservative)
    mean,     // the equal-pressure closed form with the mean of the two
};

// Mander's own inputs, as a published case prints them.
struct mander_inputs {
    double bc = 0;                   // core width between hoop centrelines, mm
    double dc = 0;                   // core depth between hoop centrelines, mm
    double clear_spacing = 0;        // s', clear vertical spacing of the hoops, mm
    std::vector<double> clear_gaps;  // w'_i, clear gaps between neighbouring bars, mm
    double rho_cc = 0;               // longitudinal steel / core area bc dc
    double rho_x = 0;                // hoop legs' steel ratio nx Ab / (s dc)
    double rho_y = 0;                // hoop legs' steel ratio ny Ab / (s bc)
    double fyh = 0;                  // yield strength of the hoops, MPa
    double fc = 0;                   // strength of unconfined concrete, MPa
    confinement_rule rule = confinement_rule::surface;
    // eps_c0, the peak strain of unconfined concrete: 0.002 held in single precision, as
    // the analysis holds it.
    double peak_strain = static_cast<double>(0.002f);
};

struct mander_result {
    double gap_squares = 0;         // sum of w'_i², in the listed order, mm²
    double ke = 0;                  // confinement effectiveness
    double lateral_pressure_x = 0;  // f'lx = ke rho_x fyh, MPa
    double lateral_pressure_y = 0;  // f'ly = ke rho_y fyh, MPa
    double K = 0;                   // fcc / fc
    double fcc = 0;                 // K fc, MPa
    double peak_strain = 0;         // eps_cc = eps_c0 (1 + 5 (K - 1))
};

// A value that cannot be used: the field as the inputs name it, and why.
struct confinement_refusal {
    std::string field;
    std::string reason;
};

struct mander_outcome {
    std::optional<mander_result> result;
    std::optional<confinement_refusal> refusal;
};

// ke = (1 - sum w'² / (6 bc dc)) (1 - s' / (2 bc)) (1 - s' / (2 dc)) / (1 - rho_cc),
// f'l = ke rho fyh each way, then K by the rule. Refused: a value that is not a finite
// number, bc, dc, fyh, fc or the peak strain not positive, s' <= 0, a negative gap or
// steel ratio, rho_cc of 1 or more, ke <= 0.
mander_outcome mander_confinement(const mander_inputs& inputs);

// K = fcc / fc of the equal-pressure closed form for a pressure f'l:
// -1.254 + 2.254 sqrt(1 + 7.94 f'l / fc) - 2 f'l / fc.
double closed_form_confinement_ratio(double lateral_pressure, double fc);

// K from the five-parameter surface for the pressures f'lx, f'ly (MPa, >= 0, not both 0):
// sigma3 = -K is the root of tau_oct = tau_surf below sigma2, found by bisection on the open
// interval (sigma2 - 10, sigma2). The bisection halves at (lo + hi) / 2, keeping the end
// outside the surface (tau_oct > tau_surf) as lo and the other as hi, and stops when the
// midpoint equals an end: lo and hi are then neighbouring doubles. The root is the end
// with the smaller |tau_oct - tau_surf|, lo on a tie or while hi is still sigma2 itself
// (never evaluated: the form is 0/0 there at equal pressures). Nothing when the surface
// has no root in the interval.
std::optional<double> surface_confinement_ratio(double lateral_pressure_x,
                                                double lateral_pressure_y, double fc);

// tau_oct - tau_surf at the normalised principal stresses s1 >= s2 > s3 (compression
// negative): positive outside the surface.
double surface_excess(double s1, double s2, double s3);

// The ultimate strain of the confined concrete: 0.004 + 1.4 (rho_x + rho_y) fyh eps_su / fcc.
double confined_ultimate_strain(double rho_x, double rho_y, double fyh, double hoop_ultimate_strain,
                                double fcc);

// One bar row around the core as the hoops see it: depth of its centre below the top face,
// number of bars and the diameter of one bar.
struct hooped_bar_row {
    double depth = 0;     // mm
    int bars = 0;         // at least 1
    double diameter = 0;  // mm
};

// The clear gaps w'_i around the core's perimeter: along the top and the bottom row (the
// first and the last given, ordered from the top down; each row's bars spread evenly over
// bc with the outer centres at the core's edges), then down each side between the end bars
// of successive rows of two bars or more. A clear gap is the distance between the two
// centres less half of each bar's diameter. Order: top row left to right, bottom row, the
// left side from the top down, the right side from the top down.
std::vector<double> rectangular_hoop_gaps(double bc, const std::vector<hooped_bar_row>& rows_from_top);

}  // namespace mphi
