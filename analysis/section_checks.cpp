#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <utility>

#include "analysis/model_setup.hpp"
#include "mphi/mphi.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {
namespace {

// Four significant digits: 0.25 stays 0.25, while 12345.6 prints as 1.235e+04.
std::string brief(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// Lengths of a few millimetres are lengths in metres more often than sections, and covers
// below a millimetre covers in metres.
constexpr double smallest_likely_length = 10.0;  // mm
constexpr double smallest_likely_cover = 1.0;    // mm
// Values that are more often a unit mistaken than a section meant: fy in ksi (60) or psi
// (60000), fc in psi (4000), bar areas in cm², covers of a deep section in cm, K given as
// a confined strength.
constexpr double smallest_likely_fy = 150.0;          // MPa
constexpr double largest_likely_fy = 1000.0;          // MPa
constexpr double largest_likely_fc = 120.0;           // MPa
constexpr double largest_likely_confinement = 2.5;
constexpr double smallest_likely_steel_ratio = 0.0005;  // of b h
constexpr double smallest_likely_bar_cover = 10.0;    // mm, bottom and top
constexpr double deep_section = 150.0;                // mm

// With one listed row its area is both the top and the bottom row.
double placed_steel(const section_input& s) {
    // The start value must be 0.0: with an int 0 the sum would be cut to a whole number at each
    // addition.
    const double steel_area = std::accumulate(s.bar_areas.begin(), s.bar_areas.end(), 0.0);
    return s.bar_areas.size() == 1 ? 2 * steel_area : steel_area;
}

}  // namespace

// Each of these works in the analysis's floating-point environment, leaving the caller's
// (rounding, traps, flags) as it was: a section beyond the double range or holding NaN
// raises overflow or invalid here.
double squash_load(const section_input& s) {
    const analysis_scope scope;
    return (0.85 * s.fc * s.width * s.height + s.fy * placed_steel(s)) / 1000;
}

double tension_capacity(const section_input& s) {
    const analysis_scope scope;
    return s.fy * placed_steel(s) / 1000;
}

double axial_load_ratio(const section_input& s) {
    return (s.axial_load * 1000) / ((s.width * s.height) * s.fc);
}

std::vector<section_warning> check_section(const section_input& s) {
    const analysis_scope scope;
    std::vector<section_warning> warnings;
    auto warn = [&](const char* field, std::string message) {
        warnings.push_back({field, std::move(message)});
    };
    // A field of NaN or an infinity is what the analysis refuses (F6700); nothing else
    // said of such a section would mean anything.
    if (const std::optional<analysis_error> not_finite = non_finite_field(s)) {
        warnings.push_back({not_finite->file_name, not_finite->message});
        return warnings;
    }

    if (s.fc > 0 && s.width > 0 && s.height > 0 && s.fy > 0) {
        const double squash_kn = squash_load(s);
        const double tension_kn = tension_capacity(s);
        // The model's own capacity, so that the warning never contradicts an analysis that
        // balances; the code's estimate only where the model's cannot be formed.
        const compression_capacity_result capacity =
            s.axial_load > 0 ? compression_capacity(s) : compression_capacity_result{};
        if (s.axial_load > 0 && !capacity.error && s.axial_load > capacity.force) {
            warn("axial_load", "the compression " + brief(s.axial_load) +
                                   " kN is beyond the model's compression capacity " +
                                   brief(capacity.force) +
                                   " kN: the section cannot carry it (the code's squash load "
                                   "0.85 fc b h + fy As is " +
                                   brief(squash_kn) + " kN)");
        } else if (s.axial_load > 0 && capacity.error && s.axial_load > squash_kn) {
            warn("axial_load", "the compression " + brief(s.axial_load) +
                                   " kN is beyond the code's squash load 0.85 fc b h + fy As = " +
                                   brief(squash_kn) + " kN: the section cannot carry it");
        } else if (s.axial_load < -tension_kn) {
            warn("axial_load", "the tension " + brief(-s.axial_load) +
                                   " kN is beyond what the steel carries, fy As = " +
                                   brief(tension_kn) + " kN");
        }
    }
    if (s.fc < 8) {
        warn("fc", "fc = " + brief(s.fc) +
                       " MPa is below 8 MPa: the tensile strength 0.36 (fc - 8)^(2/3) has no value");
    }
    if (s.fc > largest_likely_fc) {
        warn("fc", "fc = " + brief(s.fc) + " MPa is above 120 MPa: is it in psi? fc is in MPa");
    }
    if (s.confinement < 1) {
        warn("confinement", "K = " + brief(s.confinement) +
                                " is below 1: the confined core would be weaker than unconfined "
                                "concrete (1 means no confinement)");
    } else if (s.confinement > largest_likely_confinement) {
        warn("confinement", "K = " + brief(s.confinement) +
                                " is above 2.5: K is the ratio of confined to unconfined "
                                "strength, not a strength");
    }
    if (s.fy < smallest_likely_fy || s.fy > largest_likely_fy) {
        warn("fy", "fy = " + brief(s.fy) +
                       " MPa is outside 150 to 1000 MPa: is it in ksi or psi? fy is in MPa");
    }
    if (s.width > 0 && s.width < smallest_likely_length) {
        warn("width", "the width " + brief(s.width) + " mm looks like metres: lengths are in mm");
    }
    if (s.height > 0 && s.height < smallest_likely_length) {
        warn("height", "the height " + brief(s.height) + " mm looks like metres: lengths are in mm");
    }
    // Covers in metres beside a section in millimetres; a section all in metres has had
    // its warning.
    const bool section_in_metres = (s.width > 0 && s.width < smallest_likely_length) ||
                                   (s.height > 0 && s.height < smallest_likely_length);
    const std::pair<const char*, double> covers[] = {
        {"cover_bottom", s.cover_bottom}, {"cover_top", s.cover_top}, {"cover_side", s.cover_side}};
    for (const auto& [field, cover] : covers) {
        if (!section_in_metres && cover > 0 && cover < smallest_likely_cover) {
            warn(field, "the cover " + brief(cover) + " mm looks like metres: lengths are in mm");
        } else if (field != covers[2].first && cover >= smallest_likely_cover &&
                   cover < smallest_likely_bar_cover && s.height > deep_section) {
            warn(field, "the cover " + brief(cover) + " mm of a section " + brief(s.height) +
                            " mm deep looks like centimetres: lengths are in mm");
        }
    }
    if (s.width <= 0) warn("width", "the width must be positive");
    if (s.height <= 0) warn("height", "the height must be positive");

    if (s.cover_bottom < 0 || (s.height > 0 && s.cover_bottom >= s.height)) {
        warn("cover_bottom", "the bottom cover " + brief(s.cover_bottom) +
                                 " mm puts the bottom bar row outside the section");
    }
    if (s.cover_top < 0 || (s.height > 0 && s.cover_top >= s.height)) {
        warn("cover_top", "the top cover " + brief(s.cover_top) +
                              " mm puts the top bar row outside the section");
    }
    if (s.height > 0 && s.cover_bottom + s.cover_top >= s.height) {
        warn("cover_top", "the top and bottom covers overlap (" + brief(s.cover_top) + " + " +
                              brief(s.cover_bottom) + " mm against a height of " +
                              brief(s.height) +
                              " mm): the top bar row lies at or below the bottom row");
    }
    if (s.cover_side < 0) {
        warn("cover_side", "the side cover " + brief(s.cover_side) + " mm is negative");
    } else if (s.width > 0 && 2 * s.cover_side >= s.width) {
        warn("cover_side", "the side cover " + brief(s.cover_side) +
                               " mm is half the width or more: no confined core is left");
    }

    if (s.bar_areas.empty() || s.bar_areas.size() > 10) {
        warn("bar_areas", "there are " + std::to_string(s.bar_areas.size()) +
                              " bar rows; there must be 1 to 10");
    } else {
        if (s.bar_areas.front() <= 0) {
            warn("bar_areas", "the first (bottom) row has no steel: \"first yield\" is then the "
                              "yield of nothing");
        }
        for (std::size_t i = 0; i < s.bar_areas.size(); ++i) {
            if (s.bar_areas[i] < 0) {
                warn("bar_areas", "bar row " + std::to_string(i + 1) + " has a negative area");
            }
        }
        const double listed = std::accumulate(s.bar_areas.begin(), s.bar_areas.end(), 0.0);
        const double gross = s.width * s.height;
        if (listed > 0 && gross > 0 && listed < smallest_likely_steel_ratio * gross) {
            warn("bar_areas", "the bar areas add up to " + brief(listed) +
                                  " mm², below 0.05 % of b h (" +
                                  brief(smallest_likely_steel_ratio * gross) +
                                  " mm²): are they in cm²? areas are in mm²");
        }
    }
    return warnings;
}

}  // namespace mphi
