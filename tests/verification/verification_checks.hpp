#pragma once

// The checks of mphi against theory, one row per case, each with the largest difference
// that the model may show (its derivation is beside the computation in the source). The
// verification tests assert the rows; tests/tools/verification_tables prints them.

#include <string>
#include <vector>

#include "verification/section_theory.hpp"
#include "verification/verification_sections.hpp"

namespace mphi::verification {

// --- Cracking moment against the uncracked transformed section -------------------------
struct cracking_row {
    std::string section;
    std::string load_case;   // "no load", "moderate compression", "tension"
    double axial_load;       // N
    cracking_theory theory;
    double mphi_moment;      // N·mm, cracking point of mphi's search
    double mphi_curvature;   // 1/mm
    double top_strain;       // of mphi's cracking state
    double top_shortfall;    // 1 - secant/Ec of the softer Mander curve at the top strain
    double bound;            // N·mm, largest |mphi - theory| the model allows
    double curvature_bound;  // 1/mm, the same for the cracking curvature
    double exact_moment;     // N·mm, the same fibre model integrated without strips
    double strip_bound;      // N·mm, largest |mphi - exact| from the 300 strips
    double concrete_tension_capacity;  // N, -|ft| A_tr of the transformed section
    bool curvatures_rise;    // the run's 13 curvatures, each above the one before
};
// mphi's cracking point of one section under one load (kN) against the transformed section.
cracking_row cracking_check(const section_input& base, double load_kn, const std::string& load_case);
// The four checked sections under no load, 0.1 fc b h and a tension of a quarter of
// ft A_tr (ft taken positive here).
std::vector<cracking_row> cracking_rows();

// --- Cracking under axial tension ------------------------------------------------------
// The beam, the column and the wall of tension_sections() under 0.1, 0.3 ... 0.9 of
// |ft| A_tr in tension, and the tie beam under its own load.
std::vector<cracking_row> tension_cracking_rows();

// Tensions beyond |ft| A_tr: 1.1 |ft| A_tr and 0.95 fy ΣAs, within the steel's capacity. The
// uncracked section cannot carry them; the run has no cracking point.
struct cracked_through_row {
    std::string section;
    std::string load_case;
    double axial_load;                 // N
    double concrete_tension_capacity;  // N, -|ft| A_tr
    double steel_tension_capacity;     // N, -fy ΣAs
    replayed_run run;
};
std::vector<cracked_through_row> cracked_through_rows();

// --- Points 1-3 of the curve against the same transformed section with Mander's secant -
struct elastic_start_row {
    std::string section;
    int point;              // 1, 2, 3
    double curvature;       // 1/mm
    double ref_strain;      // mphi's eps0
    double axial_load;      // N applied
    double mphi_axial;      // N, section force of mphi's point
    double reference_axial; // N, exact section at mphi's strains
    double axial_bound;     // N
    double mphi_moment;     // N·mm
    double reference_moment;// N·mm, exact section at mphi's strains
    double moment_bound;    // N·mm
    double linear_moment;   // N·mm, the same strains at Ec (no secant), for comparison
    double top_strain;      // largest concrete strain of the point
    double secant_ratio;    // secant/Ec of the confined curve at that strain
};
// The checked sections at their own loads and with no load.
std::vector<elastic_start_row> elastic_start_rows();

// --- First yield of an under-reinforced beam against cracked elastic theory -------------
struct first_yield_row {
    double rho;                 // As / (b d)
    double steel_area;          // mm²
    cracked_elastic theory;     // k from ρn, φy = εy/(d - kd), My = As fy (d - kd/3)
    double mphi_curvature;      // 1/mm
    double mphi_moment;         // N·mm
    double mphi_k;              // neutral-axis depth / d of mphi's yield state
    double top_strain;
    double top_shortfall;       // 1 - secant/Ec, softer curve, at the top strain
    double curvature_low;       // bracket of the model's yield curvature
    double curvature_high;
    double moment_low;          // bracket of the model's yield moment
    double moment_high;
    // The same fibre model integrated exactly: Mander without tension, linear with
    // tension, Mander with tension; how each moves the yield curvature and moment.
    double curvature_mander_only, moment_mander_only;
    double curvature_tension_only, moment_tension_only;
    double curvature_exact, moment_exact;
};
// Beam 300 x 500, bottom bars only, zero axial load, ρ = 0.5 ... 2 %.
std::vector<first_yield_row> first_yield_rows();
section_input under_reinforced_beam(double steel_area);

// --- Axial equilibrium at every curve point --------------------------------------------
struct equilibrium_row {
    std::string section;
    double axial_load;        // N
    double tol_n;             // N
    double largest_residual;  // N, max |N_sec - N| over the 13 points
    int worst_point;
    double largest_reevaluation_gap;  // N, max |re-evaluated - solver's N_sec|
    replayed_run run;
};
std::vector<equilibrium_row> equilibrium_rows();

// --- Load range of a complete run -------------------------------------------------------
struct load_limit {
    double last_complete;  // kN, a run ends normally here
    double first_stopped;  // kN, ... and stops with M6300 here
    std::string stopped_at;
};
struct load_range {
    std::string section;
    load_limit tension;      // the most tensile loads
    load_limit compression;  // the most compressive loads
    double steel_tension_capacity;  // kN, -fy ΣAs
    double squash_with_top_at_peak; // kN, largest force with the top face at 0.002
    double largest_at_start_curvature;  // kN, largest force at the curvature 0.002/(h/2)
    int inside_samples;                 // loads tried every 50 kN between the two limits
    int inside_stopped;                 // ... of which stopped with M6300
    // Loads within 20 N of the steel tension capacity, tried every 1 N: the most tensile that
    // completes (0 if none does), and tol_N there.
    double most_tensile_complete;  // kN
    double tol_n_at_capacity;      // N
};
// Bisects the load (kN) between a run that ends normally and one that stops with M6300
// until they are resolution apart.
load_limit bisect_load_limit(const section_input& section, double complete, double stopped,
                             double resolution);
load_range measured_load_range(const section_input& section, double resolution);
// Only the capacities of measured_load_range, without the bisections.
load_range measured_load_range_bounds(const section_input& section);

// --- Model notes ---------------------------------------------------------------------
// Balanced states at one curve point: the sign changes of N_sec - N over reference strains
// within half_width of mphi's, from the committed states that point starts from.
struct balanced_state {
    double ref_strain;
    double moment;  // N·mm
};
std::vector<balanced_state> balanced_states_near(const section_input& section, int point,
                                                 double half_width, int samples);

// The same section with confinement ratio K and with K = 1.
struct confinement_effect {
    std::string section;
    double confinement_ratio;
    double yield_moment;            // N·mm with K
    double yield_moment_unconfined; // N·mm with K = 1
    double largest_point_gain;      // max over points of M(K = 1)/M(K) - 1, points above 1 % of My
    int largest_gain_point;
};
confinement_effect confinement_effect_of(const section_input& section);

// mphi's concrete law at one strain for a fully confined strip (side cover 0, strip in the
// core band) and for a cover strip.
struct concrete_stresses {
    double confined;    // MPa
    double unconfined;  // MPa
};
concrete_stresses concrete_law_stresses(double strength, double confinement_ratio, double strain);

}  // namespace mphi::verification
