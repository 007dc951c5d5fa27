/*
 * Turns a section and its material settings into the property records, bar-row geometry, strip
 * ordinates and first committed states that an analysis starts from. set_up_model refuses
 * non-finite fields, then unusable settings, and only then computes; floating-point faults gather
 * meanwhile and become an error at two checkpoints. placed_bar_rows repeats the geometry part
 * alone, through the same two helpers, so the rows it lists lie where the model puts them.
 */
#include "analysis/model_setup.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>

#include "analysis/fault_error.hpp"
#include "materials/properties.hpp"
#include "numerics/float_faults.hpp"
#include "numerics/stepwise.hpp"
#include "section/discretisation.hpp"

namespace mphi {

namespace {

// Depths run from the top face: a height of 500 with covers of 40 gives a bottom row at 460 and a
// top row at 40. Callers must still run place_bar_rows on the result to give it the bars.
section_geometry geometry_without_rows(const section_input& section) {
    section_geometry g{};
    g.width = section.width;
    g.height = section.height;
    // The bottom cover is held in single precision before it gives the depth d.
    g.depth_bottom_row = checked(section.height - to_single(stepwise(section.cover_bottom)).value());
    g.depth_top_row = section.cover_top;
    g.side_cover = section.cover_side;
    return g;
}

}  // namespace

// F6700 for the first field, in the order of the input file, that holds NaN or an
// infinity: refused before any value is formed from it.
std::optional<analysis_error> non_finite_field(const section_input& section) {
    // The table pairs a name with a pointer to member, so a number field is tested only if it is
    // listed there; the bar areas are a vector and need the loop below.
    for (const auto& [name, field] : section_number_fields) {
        if (!std::isfinite(section.*field)) return not_finite_error(name, section.*field);
    }
    for (std::size_t i = 0; i < section.bar_areas.size(); ++i) {
        if (!std::isfinite(section.bar_areas[i])) {
            // The index counts from 0, so a bad third area is reported as bar_areas[2].
            return not_finite_error("bar_areas[" + std::to_string(i) + "]", section.bar_areas[i]);
        }
    }
    return std::nullopt;
}

std::string bar_row_count_rule() { return "it must be 1 to " + std::to_string(max_bar_rows); }

std::optional<std::string> bar_row_count_problem(std::size_t rows) {
    if (rows >= 1 && rows <= max_bar_rows) return std::nullopt;
    return "the number of bar rows is " + std::to_string(rows) + "; " + bar_row_count_rule();
}


std::optional<analysis_error> material_settings_refusal(const section_input& section,
                                                        const material_settings& m) {
    if (!m.any()) return std::nullopt;
    // Nothing here is a fault of the analysis: the caller's flags stay as they were.
    const analysis_float_environment environment;
    constexpr double single_max = std::numeric_limits<float>::max();
    // The finite test comes first so that NaN gets its own message. Passing HUGE_VAL as the
    // largest value switches the last test off, for settings with no single-precision limit.
    auto refused = [](const char* field, double v, double largest) -> std::optional<analysis_error> {
        if (!std::isfinite(v)) return refused_setting(field, "it must be a finite number");
        if (!(v > 0)) return refused_setting(field, "it must be greater than 0");
        if (v > largest) return refused_setting(field, "it is beyond the single precision it is held in");
        return std::nullopt;
    };
    if (m.steel_modulus) {
        if (auto r = refused("steel_modulus", *m.steel_modulus, single_max)) return r;
    }
    if (m.peak_strain) {
        if (auto r = refused("peak_strain", *m.peak_strain, single_max)) return r;
        // A strain such as 1e-50 passes the tests above as a double and still becomes 0 as a
        // float.
        if (!(to_single(*m.peak_strain) > 0)) {
            return refused_setting("peak_strain", "it is 0 once held in single precision");
        }
    }
    if (m.tensile_strength) {
        // Tested before the value itself, so a strength given without tension gets this message
        // even when the number is bad too.
        if (!m.tension) {
            return refused_setting("tensile_strength",
                                   "a tensile strength is given while the concrete carries no tension");
        }
        if (auto r = refused("tensile_strength", *m.tensile_strength, HUGE_VAL)) return r;
    }
    if (m.concrete_modulus) {
        const double ec = *m.concrete_modulus;
        if (auto r = refused("concrete_modulus", ec, HUGE_VAL)) return r;
        // The secant moduli of the two Mander curves, as the concrete law forms them.
        const double eps_c0 = held_peak_strain(m);
        const double k = section.confinement;
        const double fc = section.fc;
        const double esec0 = fc / eps_c0;
        // With fc = 30, K = 1.3 and eps_c0 = 0.002, esec0 is 15000 and esec is 39 / 0.005 = 7800.
        // At K = 1 the two are equal; for K a little below 1 esec is the larger, so both have to
        // be tested.
        const double esec = k * fc / (((k - 1) * 5 + 1) * eps_c0);
        // islessequal gives false for a NaN operand without raising the invalid flag, unlike the
        // plain operator.
        if (std::islessequal(ec, esec0) || std::islessequal(ec, esec)) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Ec = %.6g MPa must exceed the secant moduli fc/eps_c0 = %.6g MPa and "
                          "K fc/eps_cc = %.6g MPa",
                          ec, esec0, esec);
            return refused_setting("concrete_modulus", text);
        }
    }
    return std::nullopt;
}

// Opens no analysis_scope of its own, unlike placed_bar_rows: the faults it tests for are those of
// the environment the caller has set.
setup_outcome set_up_model(const section_input& section, const material_settings& materials,
                           const std::optional<analysis_error>& bar_row_count_error) {
    setup_outcome outcome{};
    // The section's own values first, then the settings: nothing is formed before both.
    if ((outcome.error = non_finite_field(section))) return outcome;
    if ((outcome.error = material_settings_refusal(section, materials))) return outcome;
    model_setup& setup = outcome.setup;
    // Turns the first fault since the caller's scope began into the outcome's error; the steps
    // between two calls run on even after a fault.
    auto stopped = [&] {
        if (first_fault() == fault_kind::none) return false;
        outcome.error = fault_error(first_fault());
        return true;
    };

    // The section gives the load in kN, the model holds it in N: 1500 becomes 1500000.
    setup.axial_load = checked(section.axial_load * 1000);
    setup.model.concrete = make_concrete_props(section.fc, section.confinement, materials);
    setup.tables.fiber_states_committed = initial_fiber_states(setup.model.concrete);
    setup.model.steel = make_steel_props(section.fy, materials);
    setup.tables.bar_states_committed = initial_bar_states(setup.model.steel);

    section_geometry& g = setup.model.geometry;
    g = geometry_without_rows(section);
    if (stopped()) return outcome;

    if (bar_row_count_error) {
        outcome.error = bar_row_count_error;
        return outcome;
    }
    if (auto problem = bar_row_count_problem(section.bar_areas.size())) {
        outcome.error = make_error(error_code::bar_row_count, std::move(*problem));
        return outcome;
    }
    place_bar_rows(g, std::span<const double>(section.bar_areas));
    setup.model.strip_y = strip_y_for_height(g.height);
    // The return value does not matter here, as the outcome is returned either way; the call is
    // needed to record a fault from placing the rows or the strips.
    stopped();
    return outcome;
}

// Lists the rows from the bottom up, or nothing when their number is out of range. A single listed
// row gives two entries, one at the bottom depth and one at the top.
std::vector<placed_bar_row> placed_bar_rows(const section_input& section) {
    const std::size_t rows = section.bar_areas.size();
    if (bar_row_count_problem(rows)) return {};
    // A scope of its own: a fault here (a depth that is not a number) shows in the values
    // and leaves the caller's flags as they were.
    const analysis_scope scope;
    section_geometry g = geometry_without_rows(section);
    place_bar_rows(g, std::span<const double>(section.bar_areas));
    std::vector<placed_bar_row> placed;
    placed.push_back({g.area_bottom_row, g.depth_bottom_row});
    // Inner rows are what lies between the two outer ones: four rows take inner_rows[0] and [1],
    // while one or two rows skip the loop.
    for (std::size_t j = 2; j < rows; ++j) {
        placed.push_back({g.inner_rows[j - 2].area, g.inner_rows[j - 2].depth});
    }
    placed.push_back({g.area_top_row, g.depth_top_row});
    return placed;
}

}  // namespace mphi
