#pragma once

// mphi as a library: the moment-curvature response of a rectangular reinforced-concrete
// section under a constant axial load, from zero curvature to first yield.
//
// Units: lengths mm, areas mm², stresses MPa, forces N (the axial load of the input in kN),
// moments N·mm, curvature 1/mm. Strain, stress and axial force are positive in compression;
// a positive moment compresses the top face. Moments are taken about mid-height.
//
// The analysis keeps no state between calls and none shared between threads: any number
// of threads may analyse sections at once. Every function here saves the calling thread's
// floating-point environment (rounding, trap masks, flags) on entry, works in its own
// (round to nearest, no trap) and restores the caller's on return.

#include <array>
#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <mphi/error_codes.hpp>
#include <mphi/confinement.hpp>
#include <mphi/material_settings.hpp>

namespace mphi {

// The most bar rows a section may list (and the input file give); at least one is needed.
inline constexpr std::size_t max_bar_rows = 10;

// A section and its load, as the input file gives them, by name.
struct section_input {
    double axial_load = 0;    // kN, compression positive, tension negative
    double fc = 0;            // MPa, compressive strength of unconfined concrete (at least 8)
    double confinement = 1;   // K = confined strength / fc (1 for no confinement)
    double fy = 0;            // MPa, yield strength of the reinforcing steel
    double width = 0;         // b, mm
    double height = 0;        // h, mm
    double cover_bottom = 0;  // mm, bottom face to the centre of the bottom bar row
    double cover_top = 0;     // mm, top face to the centre of the top bar row
    double cover_side = 0;    // mm, each side face to the edge of the confined core
    // mm², the steel area of each bar row in the file's order: the first is the bottom row,
    // the last the top row, the rows between are placed from the top down, evenly spaced
    // between the two. One area serves as both the top and the bottom row. 1 to
    // max_bar_rows rows.
    std::vector<double> bar_areas;
};

// The number fields of section_input by name, in the order of the input file (bar_areas
// follows them; its elements are named "bar_areas[0]", ... in the errors).
inline constexpr std::array<std::pair<std::string_view, double section_input::*>, 9>
    section_number_fields{{
        {"axial_load", &section_input::axial_load},
        {"fc", &section_input::fc},
        {"confinement", &section_input::confinement},
        {"fy", &section_input::fy},
        {"width", &section_input::width},
        {"height", &section_input::height},
        {"cover_bottom", &section_input::cover_bottom},
        {"cover_top", &section_input::cover_top},
        {"cover_side", &section_input::cover_side},
    }};

// The rule of the number of bar rows as the error reports end: "it must be 1 to 10".
std::string bar_row_count_rule();

// Why a section cannot have this many bar rows ("the number of bar rows is 11; it must be
// 1 to 10"), or nothing for 1 ... max_bar_rows.
std::optional<std::string> bar_row_count_problem(std::size_t rows);

// Why an analysis or a reading stopped: the code (mphi/error_codes.hpp) and the texts of
// the program's error report "run-time error <letter><number>: <operation>(<file_name>)"
// (": MATH" when there is no operation) and "- <message>".
struct analysis_error {
    error_code code = error_code::invalid_operation;
    std::string operation;  // the code's operation as the report names it (READ, OPEN, ...;
                            // CLOSE for a write that failed as the files were closed)
    std::string file_name;  // the input file when the error names one; for F6700 and F6701
                            // the field or the setting
    std::string message;

    char letter() const;            // 'F' or 'M' (0 when cancelled)
    int number() const;             // 6300 (0 when cancelled)
    std::string code_text() const;  // "M6300" (empty when cancelled)
};

// An error of the code with its operation from the table.
analysis_error make_error(error_code code, std::string message, std::string file_name = {});

// F6700: the field (as section_input names it) holds NaN or an infinity.
analysis_error not_finite_error(std::string_view field, double value);

// F6701: a setting of the analysis that it refuses, and why ("must be at least 1").
analysis_error refused_setting(std::string_view setting, std::string_view reason);

// One state of the section: a balanced strain profile eps0 + phi y.
struct section_state {
    double curvature = 0;   // phi, 1/mm
    double moment = 0;      // N·mm
    double ref_strain = 0;  // eps0, the strain at mid-height
};

enum class cracking_kind {
    found,                       // the bottom face reaches the cracking strain ft/Ec
    load_above_crack_limit,      // the load is too high for the section to crack before the
                                 // top face reaches 0.002
    cracked_through_by_tension,  // the axial tension alone cracks the section
    no_tension,                  // the concrete is set to carry no tension: nothing cracks
};

struct cracking_result {
    cracking_kind kind = cracking_kind::found;
    section_state point;  // all 0 when there is no cracking point
};

enum class yield_limit {
    bottom_bars_yield,     // load at most the balanced load: first yield of the bottom row
    top_face_peak_strain,  // above it: the top face at the peak strain 0.002
};

struct yield_result {
    yield_limit governs = yield_limit::bottom_bars_yield;
    section_state point;
};

// The names of the public enums, one set for C++, Python, the server and the files: what
// governed first yield is "steel" or "concrete"; a cracking kind and an error code are
// named as the enums name them ("load_above_crack_limit", "no_equilibrium").
std::string_view name_of(cracking_kind kind);
std::string_view name_of(yield_limit limit);
std::string_view name_of(error_code code);

// The value of a name, or nothing for a name that is none of them.
template <class E>
std::optional<E> from_name(std::string_view name);
template <>
std::optional<cracking_kind> from_name<cracking_kind>(std::string_view name);
template <>
std::optional<yield_limit> from_name<yield_limit>(std::string_view name);
template <>
std::optional<error_code> from_name<error_code>(std::string_view name);

inline constexpr std::size_t n_curve_points = 13;

// What an analysis computed, in the order of the program's records: the cracking point
// (records 1 and 2 of "output.txt"), the yield point (records 3 and 4), then the curve
// points ("mom_curv.txt"): zero curvature, half the cracking curvature, the cracking
// curvature, nine points evenly between the cracking and the yield curvature, the yield
// curvature. When the run stops, `error` says why and the rest holds exactly what was
// computed before the stop.
struct analysis_result {
    std::optional<cracking_result> cracking;
    std::optional<yield_result> yield;
    std::vector<section_state> curve;  // n_curve_points when complete
    std::optional<analysis_error> error;
    // Stopped by the caller's cancel flag (analysis_options): the error's code is then
    // error_code::cancelled, no fault of the section.
    bool cancelled = false;

    bool complete() const { return !error; }
};

// How a caller may steer one analysis.
struct analysis_options {
    // A flag the caller may set at any time, from another thread or a signal handler (the
    // analysis only reads it): it is read before every section evaluation, and once it is
    // true the analysis stops within one evaluation (some microseconds) and returns
    // what it had computed, with `cancelled` set. Nothing (the default): never cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // The reader's F6601 of an input file whose number of bar rows cannot be used
    // (input_reading::bar_row_count_error): the analysis reports it where it checks the
    // rows, after the material properties are formed, as the program does.
    std::optional<analysis_error> bar_row_count_error;
    // Es, Ec, ft or no tension, eps_c0 in place of the analysis's own (see
    // mphi/material_settings.hpp). None given: today's values, to the last bit. A
    // setting that cannot be used stops the analysis with F6701 before anything is formed.
    material_settings materials;
};

// Analyses the section: set-up (every single-precision rounding of the program, the bar
// rows, the strips), the cracking and yield searches and the 13 curve points.
analysis_result analyse(const section_input& section);
analysis_result analyse(const section_input& section, const analysis_options& options);

// A bar row as the analysis places it: its steel area and its depth below the top face.
struct placed_bar_row {
    double area;   // mm²
    double depth;  // mm, below the top face
};

// The bar rows of the section in the listed order (the first the bottom row, the rows
// between from the top down, the last the top row), placed as the analysis places them
// (the bottom cover held in single precision, the rows between evenly spaced). One listed
// row gives two, the bottom and the top row with its area. None when the number of rows
// is not 1 to 10 (the analysis then stops with F6601).
std::vector<placed_bar_row> placed_bar_rows(const section_input& section);

// N·mm in one kN·m: "output.txt" gives the moments in kN·m, the curve in N·mm.
inline constexpr double n_mm_per_kn_m = 1000000;
inline double moment_kn_m(double moment_n_mm) { return moment_n_mm / n_mm_per_kn_m; }

// The axial load ratio N / (fc b h), N in N, as the analysis forms it when it classifies
// the load: (axial_load 1000) / ((width height) fc).
double axial_load_ratio(const section_input& section);

// What the section can carry in kN by the codes' formulas, for the checks and for load
// ratios: the squash load 0.85 fc b h + fy As in compression and fy As in tension, As all
// the steel placed (a single listed row counts at both faces).
double squash_load(const section_input& section);
double tension_capacity(const section_input& section);

// The model's own compression capacity: the largest axial force the section carries under
// a uniform strain (zero curvature) by the laws of the analysis up to first yield
// (Mander's curves over the core and the cover, the steel elastic-perfectly-plastic), as
// section_response sums it over the 300 strips and the bar rows.
//
// Beyond the largest peak strain of the laws, eps_top = max(0.002, (1 + 5 (K - 1)) 0.002,
// fy / Es) with the values of the analysis, no law rises, so the force is scanned at
// compression_scan_steps even steps of the uniform strain from 0 to 2 eps_top; the best
// step is refined by a golden-section search over its two neighbouring steps,
// compression_refinements reductions of the bracket, and the largest force met anywhere
// is the capacity. The interaction diagram's pure compression is this same point.
inline constexpr int compression_scan_steps = 200;
inline constexpr int compression_refinements = 60;

struct compression_capacity_result {
    double force = 0;   // kN, compression positive
    double strain = 0;  // the uniform strain at which it is carried
    // The section does not set up (F6700, F6601, a fault of its properties) or an
    // evaluation faults: force and strain are then 0.
    std::optional<analysis_error> error;
};
compression_capacity_result compression_capacity(const section_input& section);

// A plain-language warning about a section that the analysis takes as it is: what looks
// like a mistake of input rather than a section meant. `field` names the quantity it
// concerns, as section_input names it ("cover_side", "bar_areas", "axial_load", ...).
struct section_warning {
    std::string field;
    std::string message;
};

// The warnings of a section, in the order of its fields; none for an ordinary section.
// The program itself never gives them: the input file's rules stay as they are, and
// analyse does not refuse a section for them.
// A field of NaN or an infinity gives one warning only: the analysis's F6700 text, naming
// the field as the error does ("bar_areas[1]").
std::vector<section_warning> check_section(const section_input& section);

// ---- Confinement from the hoops (Mander, Priestley & Park 1988, rectangular hoops) ----

// mander_confinement (see mphi/confinement.hpp) with a refusal as F6701.
struct mander_confinement_outcome {
    std::optional<mander_result> result;
    std::optional<analysis_error> error;
};
mander_confinement_outcome mander_confinement_checked(const mander_inputs& inputs);

// Rectangular hoops around the core, the same at every spacing.
struct hoops {
    double diameter = 0;          // dh, mm
    double spacing = 0;           // s, centre to centre, mm
    int legs_x = 0;               // nx, legs running along the width (at least 2)
    int legs_y = 0;               // ny, legs running along the depth (at least 2)
    double yield_strength = 0;    // fyh, MPa
    double ultimate_strain = 0.10;  // eps_su,h, the hoop strain at maximum stress
};

// The whole chain from the hoops to K and the ultimate strain, and the section with that K.
struct hoop_confinement_result {
    double core_width = 0;     // bc = b - 2c, mm
    double core_depth = 0;     // dc = d - d', between the bottom and the top bar row, mm
    double clear_spacing = 0;  // s' = s - dh, mm
    std::vector<double> clear_gaps;  // w'_i, mm (see rectangular_hoop_gaps)
    double gap_squares = 0;    // sum of w'_i², mm²
    double rho_cc = 0;         // sum of the listed areas / (bc dc)
    double ke = 0;
    double rho_x = 0;          // nx Ab / (s dc), Ab = pi dh² / 4
    double rho_y = 0;          // ny Ab / (s bc)
    double lateral_pressure_x = 0;  // f'lx, MPa
    double lateral_pressure_y = 0;  // f'ly, MPa
    double K = 0;
    double fcc = 0;            // MPa
    double peak_strain = 0;    // eps_cc
    double ultimate_strain = 0;  // eps_cu = 0.004 + 1.4 (rho_x + rho_y) fyh eps_su,h / fcc
    section_input section;     // the given section with confinement = K
};

struct hoop_confinement_outcome {
    std::optional<hoop_confinement_result> result;
    std::optional<analysis_error> error;  // F6700 or F6701 naming the field
};

// bars_per_row: the number of bars of each listed row, in the order of bar_areas; a row's
// bar diameter is sqrt(4 A / (n pi)). The peak strain eps_c0 of the materials (0.002 when
// not given) sets eps_cc. A section field of NaN or an infinity is F6700 naming it, first.
// Refused (F6701): fewer than 2 legs either way, s' <= 0, counts
// that do not match the rows, a top or bottom row of fewer than 2 bars, gaps that do not
// fit the core (bars that overlap), ke <= 0.
hoop_confinement_outcome hoop_confinement(const section_input& section, const hoops& hoops,
                                          const std::vector<int>& bars_per_row,
                                          confinement_rule rule = confinement_rule::surface,
                                          const material_settings& materials = {});

// ---- The derived quantities of a section and its materials ----

enum class confinement_source {
    given,  // K as the section gives it
    hoops,  // K computed from the hoops (hoop_confinement)
};

// What the analysis forms from the section and the materials before it starts, in
// engineering units. Second moments are about mid-height, as the model takes its moments.
struct derived_quantities {
    double concrete_modulus = 0;  // Ec, MPa
    double tensile_strength = 0;  // ft, MPa, positive; 0 without tension
    bool tension = true;          // false: the concrete carries no tension
    double steel_modulus = 0;     // Es, MPa (single precision)
    double modular_ratio = 0;     // n = Es / Ec
    double yield_strength = 0;    // fy, MPa (single precision)
    double yield_strain = 0;      // eps_y = fy / Es (single precision)
    double peak_strain = 0;       // eps_c0 (single precision)
    double gross_second_moment = 0;        // b h³ / 12, mm⁴
    // b h³ / 12 + sum n As y², mm⁴: the bars added to the full concrete area, as the model
    // adds them, y from mid-height.
    double transformed_second_moment = 0;
    double squash_load = 0;       // kN, the code value 0.85 fc b h + fy As
    double tension_capacity = 0;  // kN, fy As
    // kN, the model's own: the largest force at a uniform strain (compression_capacity)
    double compression_capacity = 0;
    double balanced_load = 0;     // kN: top face at eps_c0, bottom bar row at -eps_y
    double crack_limit_load = 0;  // kN: top face at eps_c0, bottom face at the cracking strain
    double confinement_ratio = 0;  // K
    confinement_source confinement_origin = confinement_source::given;
    // Why some could not be formed (a setting refused, a fault of the set-up or of the two
    // reference profiles); the values formed before it are kept.
    std::optional<analysis_error> error;
};

derived_quantities derived_quantities_of(const section_input& section,
                                         const material_settings& materials = {},
                                         confinement_source origin = confinement_source::given);

}  // namespace mphi
