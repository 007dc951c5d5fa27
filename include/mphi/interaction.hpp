#pragma once

// The axial load–moment interaction of a section, for bending either way.
//
// Units as everywhere in the library: axial loads in kN (compression positive), moments in
// N·mm about mid-height, curvatures in 1/mm. A positive moment compresses the top face; the
// diagram for hogging moments holds negative moments and curvatures.

#include <atomic>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <mphi/full_response.hpp>
#include <mphi/material_settings.hpp>
#include <mphi/mphi.hpp>

namespace mphi {

// The section upside down: the covers top and bottom exchanged and the bar rows listed in the
// reverse order, so that its first listed row (its bottom row) is the former top row. The
// side cover, the materials and the load stay. Analysing it under a positive moment is
// analysing the section under a hogging moment.
//
// Turning twice gives back the very same input, but the turned section is not exactly the
// mirror image of the placed section: the analysis holds the bottom cover in single
// precision and the top cover as given, so in the turned section the former top cover is
// rounded and the former bottom cover is not. A cover such as 37.3 mm (37.29999923706055 in
// single precision) thus places its bar row 7.6e-7 mm apart in the two orientations. A
// section with equal covers and a palindromic list of rows turns into itself.
section_input turned(const section_input& section);

enum class bending_direction {
    positive,  // sagging: the top face compressed
    negative,  // hogging: the bottom face compressed
};

// The face that a moment of the direction compresses: "top" or "bottom".
const char* compressed_face(bending_direction direction);

// A point of an imposed strain profile: no equilibrium is solved, the force is what the
// profile gives (or the capacity that defines it).
struct labelled_point {
    double axial_load;  // kN
    double moment;      // N·mm, negative for hogging
    double curvature;   // 1/mm, negative for hogging
    double ref_strain;  // eps0 at mid-height of the profile
};

// The labelled points of one direction. Moments about mid-height, so the two uniform-strain
// points lie off M = 0 when the steel is not symmetric. Pure bending is the curve's entry
// at N = 0.
struct labelled_points {
    // The compression capacity N0 and the moment at its uniform strain.
    labelled_point pure_compression;
    // The top face (the compressed face) at the peak strain of unconfined concrete, the
    // bottom bar row at the tensile yield strain: the profile of the first-yield balanced
    // load that chooses between the two first-yield searches.
    labelled_point balanced_first_yield;
    // The top face at 0.004, the bottom bar row at -0.015, under the first-yield laws
    // (the cover's spalling begins above twice the peak strain, beyond 0.004).
    labelled_point balanced_nominal;
    // The tension capacity Nt = -fy As of the placed rows and the moment at a uniform strain
    // of twice the yield strain in tension (every bar row yielded, every strip cracked).
    labelled_point pure_tension;
};

// One load of the diagram.
struct interaction_entry {
    double axial_load;  // kN
    // First yield as one analyse at this load gives it, bit for bit; NaN where that analysis
    // stops, with `first_yield_error` saying why. A load above the most the section carries
    // with its compressed face at the peak strain (the uniform strain 0.002), by more than the
    // solver's tolerance, is not analysed when K >= 1: no state of first yield at a positive
    // curvature carries it, since every fibre below the peak strain carries less than at it.
    // Its error is M6301, "no yield point at positive curvature ...", with that limit in kN.
    double first_yield_moment;     // N·mm
    double first_yield_curvature;  // 1/mm
    std::optional<yield_limit> first_yield_governs;
    std::optional<analysis_error> first_yield_error;

    // Beyond first yield, read off the one full response at this load that also gives the
    // first-yield values above (its first-yield part is analyse's result): each the same bits
    // as full_response there, negated for hogging. NaN where the point does not exist, with
    // `beyond_yield_reason` saying why ("no response beyond yield: ...", "ultimate not
    // reached: ...", or the stop beyond yield, which is also in `beyond_yield_error`).
    double nominal_moment = std::numeric_limits<double>::quiet_NaN();      // N·mm
    double peak_moment = std::numeric_limits<double>::quiet_NaN();         // N·mm
    double ultimate_moment = std::numeric_limits<double>::quiet_NaN();     // N·mm
    double ultimate_curvature = std::numeric_limits<double>::quiet_NaN();  // 1/mm
    double curvature_ductility = std::numeric_limits<double>::quiet_NaN(); // phi_u / phi_y
    std::optional<nominal_criterion> nominal_governs{};
    std::optional<ultimate_criterion> ultimate_governs{};
    std::string beyond_yield_reason{};  // empty when the ultimate point and ductility exist
    std::optional<analysis_error> beyond_yield_error{};  // a stop beyond yield (M6300, a fault)
};

struct interaction_curve {
    bending_direction direction = bending_direction::positive;
    std::vector<interaction_entry> entries;  // by increasing load, the same loads both ways
    labelled_points points{};
};

// How the diagram is built.
struct interaction_options {
    // Loads of the grid from Nt to N0, both included, at least 2. Load i of n is
    // Nt + (N0 - Nt) s with t = i / (n - 1) and s = (t + (t t)(3 - 2 t)) / 2, the last
    // exactly N0: half even steps, half a smooth step, so that the steps shrink towards both
    // ends, where the curves turn fastest (the first and the last step are
    // (1/(n-1) + 3/(n-1)²)/2 of the range, 0.0134 at 41 loads, the middle ones
    // 1.25/(n-1), 0.031). Added to the grid:
    // N = 0 and the two balanced loads of each direction, where they lie strictly between
    // Nt and N0 and are not on the grid already.
    std::size_t loads = 41;
    // Worker threads for the loads (both directions at once); 0: one per core.
    unsigned threads = 0;
    // As analysis_options::cancel: once set, no further load is analysed and the diagram
    // comes back with `cancelled` set and the loads not analysed as NaN.
    const std::atomic<bool>* cancel = nullptr;
    // The material settings of every analysis and labelled point (mphi/material_settings.hpp);
    // none given: the analysis's own.
    material_settings materials;
    // The response beyond first yield at every load: spalling, the ultimate strains, the
    // strength drop, the hardening. Its `materials` and `cancel` are not read: the two above
    // are used for the whole run. Refused settings (F6701) leave the diagram empty.
    full_response_settings beyond_yield;
};

struct interaction_diagram {
    // The ends of the grid: Nt = -tension_capacity(section), N0 the compression capacity.
    double tension_capacity;      // kN, negative
    double compression_capacity;  // kN
    interaction_curve positive;   // the section as given
    interaction_curve negative;   // the turned section, its moments and curvatures negated
    // A section that cannot be set up, a refused option (F6701, "loads"), or a fault of a
    // labelled profile: the diagram is then empty.
    std::optional<analysis_error> error;
    bool cancelled = false;
    // The system refused a thread: what it answered. The loads that no thread took are
    // NaN as for a cancelled diagram (`cancelled` is set too).
    std::optional<std::string> no_thread;
};

// The diagram of the section for both directions of bending. The section's own axial load
// is not used.
interaction_diagram interaction(const section_input& section,
                                const interaction_options& options = {});

// The curves an action can be checked against.
enum class interaction_limit {
    first_yield,  // first_yield_moment
    nominal,      // nominal_moment
    ultimate,     // ultimate_moment
};

// Whether a design action (axial_load kN, moment N·mm, negative for hogging) lies inside a
// curve: the positive curve for a moment at or above 0, the negative one below. M(N) is
// interpolated linearly between the two grid loads around N (at a grid load, its own value):
// M(N) = M_k + (M_k+1 - M_k) (N - N_k) / (N_k+1 - N_k). The ratio is moment / M(N), inside
// when it is at most 1. No ratio where either grid load has no point, or N lies beyond
// the ends (then outside), or N is not a number (then no answer).
struct action_check {
    bending_direction direction;
    std::optional<double> ratio;
    std::optional<bool> inside;
    double capacity_moment;  // M(N), N·mm; NaN without a ratio
    std::string why_none;    // when there is no ratio
};
action_check check_action(const interaction_diagram& diagram, interaction_limit limit,
                          double axial_load, double moment);

}  // namespace mphi
