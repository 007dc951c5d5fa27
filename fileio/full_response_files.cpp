/*
 * Turns the outcome of a full response analysis into text records: a CSV table with one line for
 * each response point, lines for the materials and derived quantities, and a summary. Nothing here
 * opens a file; each function returns its records as strings without line ends. Numbers pass
 * through one of two formatters: value gives the form of the result files, setting gives text that
 * reads back exactly. Moments and stiffness stay in N and mm until the moment they are written,
 * when they are divided to kN and m.
 */
#include "mphi/full_response_files.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "fileio/number_text.hpp"

namespace mphi {
namespace {

constexpr double n_mm2_per_kn_m2 = 1e9;       // N·mm² in one kN·m²

// A value in the result files' form, without the blanks that align it there.
std::string value(double v) {
    // number_text may pad on the left. Text of blanks alone is returned whole, since substr with
    // npos would throw.
    const std::string text = number_text(v);
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? text : text.substr(first);
}

// A setting as given: the shortest text that reads back as the same double, without an
// exponent from 1e-4 to 1e15 (200000, not 2e+05).
std::string setting(double v) {
    char text[40];
    // Within these bounds %g can always reach a form without an exponent, so the skipping below
    // ends. At 17 digits every finite double reads back the same, so the loop needs no further
    // fallback.
    const bool plain = std::fabs(v) >= 1e-4 && std::fabs(v) < 1e15;
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        // For 200000 one digit gives 2e+05, which reads back equal but is skipped; the loop goes
        // on until six digits give 200000.
        if (plain && std::strchr(text, 'e')) continue;
        if (std::strtod(text, nullptr) == v) break;
    }
    return text;
}

// The names for the last CSV column, joined by a plus sign when one point is several things, such
// as nominal+peak. With first_yield_points at 21, index 20 is named first_yield and the indices
// before it get no name; nominal, peak and ultimate are sought only from index 21 on. They match
// by exact equality of curvature and moment, so a stated point is named only if it holds the very
// doubles of a table point.
std::string name_at(const full_response_result& r, const response_point& p, std::size_t index) {
    std::string names;
    auto add = [&](const char* name) { names += names.empty() ? name : std::string("+") + name; };
    if (index + 1 == r.first_yield_points) add("first_yield");
    if (index < r.first_yield_points) return names;
    if (r.nominal && p.curvature == r.nominal->curvature && p.moment == r.nominal->moment) add("nominal");
    if (r.peak && p.curvature == r.peak->curvature && p.moment == r.peak->moment) add("peak");
    if (r.ultimate && p.curvature == r.ultimate->curvature && p.moment == r.ultimate->moment) {
        add("ultimate");
    }
    return names;
}

// The moment is divided to kN·m here, so 2.5e8 N·mm is written as 250; callers pass the state in
// N·mm.
std::string point_line(const char* name, const section_state& s) {
    return std::string(name) + " curvature " + value(s.curvature) + " 1/mm, moment " +
           value(s.moment / n_mm_per_kn_m) + " kN·m, reference strain " + value(s.ref_strain);
}

}  // namespace

std::vector<std::string> full_response_csv_records(const full_response_result& r) {
    std::vector<std::string> records;
    // The first point alone sets the number of bar columns, while each line below writes as many
    // pairs as its own point has. All points must therefore hold the same number of rows, or the
    // cells drift from their headings. Without points the result is the header alone, with no bar
    // columns.
    const std::size_t rows = r.points.empty() ? 0 : r.points.front().bar_strains.size();
    std::string header =
        "curvature [1/mm],moment [kN·m],reference strain,top strain,ultimate fibre strain,"
        "neutral axis depth [mm]";
    for (std::size_t k = 1; k <= rows; ++k) {
        header += ",bar row " + std::to_string(k) + " strain,bar row " + std::to_string(k) +
                  " stress [MPa]";
    }
    header += ",point";
    records.push_back(header);
    for (std::size_t i = 0; i < r.points.size(); ++i) {
        const response_point& p = r.points[i];
        // A point without a neutral axis depth leaves its cell empty but keeps the comma, so the
        // later columns stay in place.
        std::string line = value(p.curvature) + "," + value(p.moment / n_mm_per_kn_m) + "," +
                           value(p.ref_strain) + "," + value(p.top_strain) + "," +
                           value(p.ultimate_fibre_strain) + "," +
                           (p.neutral_axis_depth ? value(*p.neutral_axis_depth) : std::string());
        // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) on "," + a temporary.
        for (std::size_t k = 0; k < p.bar_strains.size(); ++k) {
            line += ',';
            line += value(p.bar_strains[k]);
            line += ',';
            line += value(p.bar_stresses[k]);
        }
        // The comma is written even when the point has no name, so every line ends in a point
        // cell.
        line += ',';
        line += name_at(r, p, i);
        records.push_back(line);
    }
    return records;
}

std::string settings_text(const full_response_settings& s) {
    std::string text = "spalling_strain " + setting(s.spalling_strain) +
                       ", concrete_ultimate_strain " + setting(s.concrete_ultimate_strain) +
                       ", steel_strain_limit " + setting(steel_strain_limit_of(s)) +
                       ", strength_drop " + setting(s.strength_drop);
    // The lines below dereference the hardening settings, so their absence has to return first.
    if (!s.hardening) return text + ", no hardening";
    return text + ", hardening: onset_strain " + setting(s.hardening->onset_strain) +
           ", ultimate_strain " + setting(s.hardening->ultimate_strain) +
           ", ultimate_strength " + setting(s.hardening->ultimate_strength) + " MPa, exponent " +
           setting(s.hardening->exponent);
}

// Lists the settings that were given, then the hoop chain, then the derived quantities. A null
// hoops pointer leaves out the hoop lines.
std::vector<std::string> material_records(const material_settings& m,
                                          const hoop_confinement_result* hoops,
                                          const derived_quantities& q) {
    std::vector<std::string> records;
    std::string given;
    auto add = [&](const std::string& part) { given += given.empty() ? part : ", " + part; };
    if (m.steel_modulus) add("steel_modulus " + setting(*m.steel_modulus) + " MPa");
    if (m.concrete_modulus) add("concrete_modulus " + setting(*m.concrete_modulus) + " MPa");
    if (m.tensile_strength) add("tensile_strength " + setting(*m.tensile_strength) + " MPa");
    // Only the switched-off state is noted; tension left on adds nothing, like the optional values
    // that are not set.
    if (!m.tension) add("no tension");
    if (m.peak_strain) add("peak_strain " + setting(*m.peak_strain));
    records.push_back("materials: " + (given.empty() ? std::string("as the analysis forms them") : given));
    if (hoops) {
        const hoop_confinement_result& c = *hoops;
        const std::pair<const char*, double> chain[] = {
            {"bc", c.core_width},          {"dc", c.core_depth},         {"s'", c.clear_spacing},
            {"sum w'^2", c.gap_squares},   {"rho_cc", c.rho_cc},         {"ke", c.ke},
            {"rho_x", c.rho_x},            {"rho_y", c.rho_y},           {"f'lx", c.lateral_pressure_x},
            {"f'ly", c.lateral_pressure_y}, {"K", c.K},                  {"fcc", c.fcc},
            {"eps_cc", c.peak_strain},     {"eps_cu", c.ultimate_strain}};
        for (const auto& [name, v] : chain) records.push_back("hoops " + std::string(name) + " " + value(v));
    }
    const std::pair<const char*, double> derived[] = {
        {"concrete_modulus", q.concrete_modulus},   {"tensile_strength", q.tensile_strength},
        {"steel_modulus", q.steel_modulus},         {"modular_ratio", q.modular_ratio},
        {"yield_strength", q.yield_strength},       {"yield_strain", q.yield_strain},
        {"peak_strain", q.peak_strain},             {"gross_second_moment", q.gross_second_moment},
        {"transformed_second_moment", q.transformed_second_moment},
        {"squash_load", q.squash_load},             {"tension_capacity", q.tension_capacity},
        {"balanced_load", q.balanced_load},         {"crack_limit_load", q.crack_limit_load},
        {"confinement_ratio", q.confinement_ratio}};
    // Paired with derived by index, 14 entries each, with an empty text for a quantity without a
    // unit. A quantity added to derived needs its unit at the same place, or the units after it
    // shift and the last read runs past the array.
    const char* units[] = {" MPa", " MPa", " MPa", "", " MPa", "", "", " mm^4", " mm^4",
                           " kN",  " kN",  " kN",  " kN", ""};
    for (std::size_t i = 0; i < std::size(derived); ++i) {
        records.push_back("derived " + std::string(derived[i].first) + " " + value(derived[i].second) +
                          units[i]);
    }
    records.push_back(std::string("derived confinement_origin ") +
                      (q.confinement_origin == confinement_source::hoops ? "hoops" : "given"));
    return records;
}

// A quantity that was not found has no line, so a reader must look for the key and not count
// lines. The settings line always comes last.
std::vector<std::string> full_response_summary_records(const full_response_result& r,
                                                       const full_response_settings& settings) {
    std::vector<std::string> records;
    if (r.first_yield.yield) {
        const yield_result& y = *r.first_yield.yield;
        std::string line = point_line("first_yield", y.point) + ", governs ";
        line += name_of(y.governs);
        records.push_back(std::move(line));
    }
    if (!r.no_response_beyond_yield.empty()) {
        records.push_back("no response beyond yield: " + r.no_response_beyond_yield);
    }
    if (r.nominal) {
        records.push_back(point_line("nominal", *r.nominal) + ", governs " +
                          name_of(r.nominal_governs));
    }
    if (r.peak) records.push_back(point_line("peak", *r.peak));
    // The reason is written after the word ultimate, so its text must read on from there.
    if (r.ultimate) {
        records.push_back(point_line("ultimate", *r.ultimate) + ", governs " +
                          name_of(r.ultimate_governs));
    } else if (!r.ultimate_not_reached.empty()) {
        records.push_back("ultimate " + r.ultimate_not_reached);
    }
    if (r.equivalent_yield_curvature) {
        records.push_back("equivalent_yield_curvature " + value(*r.equivalent_yield_curvature) +
                          " 1/mm");
    }
    // Held in N·mm²: 5e13 is written as 50000 kN·m².
    if (r.effective_stiffness) {
        records.push_back("effective_stiffness " + value(*r.effective_stiffness / n_mm2_per_kn_m2) +
                          " kN·m²");
    }
    if (r.curvature_ductility) {
        records.push_back("curvature_ductility " + value(*r.curvature_ductility));
    }
    // The step count is left out when a reason for no response beyond yield was given above.
    if (r.no_response_beyond_yield.empty()) records.push_back("steps " + std::to_string(r.steps));
    // An error beyond yield does not discard the results; it follows whatever points were found
    // before it.
    if (r.error) {
        records.push_back("stopped beyond yield: " + r.error->code_text() + " " + r.error->message);
    }
    records.push_back("settings: " + settings_text(settings));
    return records;
}

}  // namespace mphi
