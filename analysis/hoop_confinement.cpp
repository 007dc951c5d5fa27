/*
 * Checks the section, hoops and bar counts, then derives the core dimensions, the clear gaps
 * between bars and the hoop steel ratios that the Mander confinement calculation takes as input.
 * Control runs through a chain of refusals, and the first one met ends the call with an error and
 * no result. The order matters: the counts are matched to the bar rows before they index them, and
 * the core lengths are proved positive before anything is divided by them. On success the result
 * also holds a copy of the section with its confinement set to the computed K.
 */
#include <cmath>
#include <numbers>

#include "analysis/model_setup.hpp"
#include "mphi/mphi.hpp"
#include "materials/properties.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {
namespace {

// Returns nothing when the value is acceptable. NaN and infinities are caught first, so they get
// their own message instead of the one about being greater than 0.
std::optional<analysis_error> positive(const char* field, double v) {
    if (!std::isfinite(v)) return refused_setting(field, "it must be a finite number");
    if (!(v > 0)) return refused_setting(field, "it must be greater than 0");
    return std::nullopt;
}

std::optional<analysis_error> refusal_of(const section_input& s, const hoops& h,
                                         const std::vector<int>& bars_per_row) {
    // The whole list is built before the loop starts, so all seven checks run, and the caller sees
    // the first refusal in list order. With a diameter of -1 and a spacing of 0, only the diameter
    // is reported.
    for (const auto& check :
         {positive("hoops.diameter", h.diameter), positive("hoops.spacing", h.spacing),
          positive("hoops.yield_strength", h.yield_strength),
          positive("hoops.ultimate_strain", h.ultimate_strain), positive("fc", s.fc),
          positive("width", s.width), positive("height", s.height)}) {
        if (check) return check;
    }
    if (h.legs_x < 2) return refused_setting("hoops.legs_x", "fewer than 2 legs along the width");
    if (h.legs_y < 2) return refused_setting("hoops.legs_y", "fewer than 2 legs along the depth");
    // A spacing equal to the diameter is refused too, since the clear spacing would be 0.
    if (!(h.spacing - h.diameter > 0)) {
        return refused_setting("hoops.spacing",
                               "the clear spacing s - dh is not positive: the hoops touch");
    }
    // Counts and areas are paired by index later on, so the two lists must have equal length.
    if (bars_per_row.size() != s.bar_areas.size()) {
        return refused_setting("bars_per_row", "there are " + std::to_string(bars_per_row.size()) +
                                                   " counts for " +
                                                   std::to_string(s.bar_areas.size()) + " bar rows");
    }
    for (const int n : bars_per_row) {
        if (n < 1) return refused_setting("bars_per_row", "every row needs at least 1 bar");
    }
    // The first count belongs to the bottom row and the last to the top row. With one listed row
    // both are the same element.
    if (bars_per_row.front() < 2 || bars_per_row.back() < 2) {
        return refused_setting("bars_per_row",
                               "the bottom and the top row need a bar at each corner of the "
                               "core: 2 bars or more");
    }
    // An area of 0 is accepted and gives bars of zero diameter.
    for (const double a : s.bar_areas) {
        if (!std::isfinite(a) || a < 0) {
            return refused_setting("bar_areas", "every area must be a finite number, not negative");
        }
    }
    return std::nullopt;
}

}  // namespace

// Runs the calculation on inputs the caller has built, and turns its refusal into the analysis
// error type while keeping the field and the reason.
mander_confinement_outcome mander_confinement_checked(const mander_inputs& inputs) {
    const mander_outcome o = mander_confinement(inputs);
    if (o.refusal) return {std::nullopt, refused_setting(o.refusal->field, o.refusal->reason)};
    return {o.result, std::nullopt};
}

hoop_confinement_outcome hoop_confinement(const section_input& section, const hoops& h,
                                          const std::vector<int>& bars_per_row,
                                          confinement_rule rule,
                                          const material_settings& materials) {
    // The result is filled only at the very end, so each early return below carries an error
    // alone.
    hoop_confinement_outcome outcome;
    // A section field of NaN or an infinity is refused as the analysis refuses it, before
    // any of the core's lengths is formed from it.
    if ((outcome.error = non_finite_field(section))) return outcome;
    if ((outcome.error = refusal_of(section, h, bars_per_row))) return outcome;
    const std::vector<placed_bar_row> placed = placed_bar_rows(section);
    if (placed.empty()) {
        outcome.error = refused_setting("bar_areas", "the number of bar rows must be 1 to 10");
        return outcome;
    }
    const analysis_float_environment environment;
    hoop_confinement_result r;
    r.core_width = section.width - 2 * section.cover_side;
    // The core as the analysis models it: from the top to the bottom bar row.
    r.core_depth = placed.front().depth - placed.back().depth;
    r.clear_spacing = h.spacing - h.diameter;
    if (!(r.core_width > 0)) {
        outcome.error = refused_setting("cover_side", "the core width b - 2c is not positive");
        return outcome;
    }
    if (!(r.core_depth > 0)) {
        outcome.error = refused_setting(
            "cover_top", "the bottom bar row does not lie below the top bar row");
        return outcome;
    }

    // The rows from the top down (placed: bottom, the inner rows from the top down, top);
    // one listed row stands at both faces with its count.
    const std::size_t m = section.bar_areas.size();
    // The area of a row is n * pi * d^2 / 4, which gives d = sqrt(4A / (n * pi)). An area of
    // 942.48 in 3 bars gives d = 20. The two indices are separate because a single listed row is
    // placed twice.
    auto row_at = [&](std::size_t placed_index, std::size_t listed_index) {
        const int n = bars_per_row[listed_index];
        const double area = placed[placed_index].area;
        return hooped_bar_row{placed[placed_index].depth, n,
                              std::sqrt(4 * area / (n * std::numbers::pi))};
    };
    std::vector<hooped_bar_row> rows;
    // With four rows the placed indices are taken as 3, 1, 2, 0. With one listed row m - 1 is 0,
    // so both faces read the same count.
    rows.push_back(row_at(placed.size() - 1, m - 1));
    for (std::size_t j = 1; j + 1 < placed.size(); ++j) rows.push_back(row_at(j, j));
    rows.push_back(row_at(0, 0));
    r.clear_gaps = rectangular_hoop_gaps(r.core_width, rows);
    for (const double w : r.clear_gaps) {
        // Written as a negated comparison so that a NaN gap is refused as well. A gap of exactly
        // 0, bars that touch, is accepted.
        if (!(w >= 0)) {
            outcome.error = refused_setting(
                "bars_per_row", "the bars do not fit the core: neighbouring bars overlap");
            return outcome;
        }
    }

    double steel = 0;
    for (const double a : section.bar_areas) steel += a;
    r.rho_cc = steel / (r.core_width * r.core_depth);
    const double ab = std::numbers::pi * (h.diameter * h.diameter) / 4;
    // Legs along the width are divided by spacing times core depth, and legs along the depth by
    // spacing times core width. A hoop of diameter 10 has an area of 78.54, so 2 legs at spacing
    // 100 over a depth of 400 give 157.08 / 40000 = 0.0039.
    r.rho_x = h.legs_x * ab / (h.spacing * r.core_depth);
    r.rho_y = h.legs_y * ab / (h.spacing * r.core_width);

    mander_inputs in;
    in.bc = r.core_width;
    in.dc = r.core_depth;
    in.clear_spacing = r.clear_spacing;
    in.clear_gaps = r.clear_gaps;
    in.rho_cc = r.rho_cc;
    in.rho_x = r.rho_x;
    in.rho_y = r.rho_y;
    in.fyh = h.yield_strength;
    in.fc = section.fc;
    in.rule = rule;
    in.peak_strain = held_peak_strain(materials);
    const mander_outcome m_out = mander_confinement(in);
    if (m_out.refusal) {
        outcome.error = refused_setting(m_out.refusal->field, m_out.refusal->reason);
        return outcome;
    }
    // The result is read only after the refusal has been ruled out.
    const mander_result& c = *m_out.result;
    r.gap_squares = c.gap_squares;
    r.ke = c.ke;
    r.lateral_pressure_x = c.lateral_pressure_x;
    r.lateral_pressure_y = c.lateral_pressure_y;
    r.K = c.K;
    r.fcc = c.fcc;
    r.peak_strain = c.peak_strain;
    // Needs the confined strength, so it must come after fcc has been copied.
    r.ultimate_strain =
        confined_ultimate_strain(r.rho_x, r.rho_y, h.yield_strength, h.ultimate_strain, r.fcc);
    r.section = section;
    // Replaces whatever confinement the caller's section had, in the copy only.
    r.section.confinement = r.K;
    outcome.result = std::move(r);
    return outcome;
}

}  // namespace mphi
