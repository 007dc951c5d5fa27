#pragma once

// The sections the verification runs on, set up by mphi's own input layer, and a replay of
// mphi's analysis sequence through its library functions that keeps every intermediate
// value (the program itself only writes the moments and curvatures).

#include <optional>
#include <string>
#include <vector>

#include "tests/support/setup_of_values.hpp"
#include "section/section.hpp"
#include "solution/characteristic_points.hpp"

namespace mphi::verification {

// One input file as its list of numbers: axial load (kN), fc, K, fy, b, h, bottom cover,
// top cover, side cover, m, then the m row areas (first listed = bottom row).
struct section_input {
    std::string name;
    std::vector<double> values;
};

// The same section under another axial load (kN).
section_input with_load(section_input input, double load_kn, const std::string& load_name);

// The input file's text: one number per line, CR LF.
std::string input_file_text(const section_input& input);

// Property records, bar rows, strips and committed tables, by mphi's set-up.
model_setup set_up(const section_input& input);

// The four sections of the checks: a beam, a column, one bar row, ten bar rows (the
// reference runs' sections, at their own loads).
std::vector<section_input> checked_sections();

// The sections of the checks under tension: the beam and the column of checked_sections()
// and a wall 200 x 1500 with ten distributed bar rows.
std::vector<section_input> tension_sections();

// The tie beam of the reference run tie-beam-tension, at its own load of -300 kN.
section_input tie_beam();

// Every section with a recorded whole run that ends normally: the reference runs and the
// shipped examples.
std::vector<section_input> recorded_sections();

struct curve_point {
    double curvature;      // 1/mm
    double ref_strain;     // eps0 on return
    double moment;         // N·mm, as written to mom_curv.txt
    double axial_force;    // N, of the solver's last evaluation
    double reevaluated_axial;  // N, section_response again at (eps0, phi) from the committed states
    search_status status;
};

struct replayed_run {
    double axial_load;  // N
    double tol_n;       // force tolerance, N
    double balanced_ratio;
    double cracking_ratio;
    double load_ratio;
    bool cracking_searched;
    bool steel_governs;  // yield of the bottom bar row, else the top face at the peak strain
    characteristic_point cracking;
    characteristic_point yield;
    std::vector<curve_point> points;  // as far as the run gets
    std::vector<state_tables> committed_before;  // the committed states each point starts from
    // Where a run stops ("cracking point", "yield point", "curve point i"), or nothing for a
    // complete run; stop_number 6300 (no equilibrium) or 6301 (a first yield at zero or
    // negative curvature, or a tension past every bar row's yield: no yield point).
    std::optional<std::string> stopped_at;
    int stop_number = 6300;
};

// mphi's analysis sequence step by step: the two reference profiles, the cracking and
// yield searches, 13 curve points each solved, re-evaluated and committed.
replayed_run replay_analysis(const section_input& input);

}  // namespace mphi::verification
