/*
 * Turns an interaction diagram into CSV text, the positive curve first and then the negative one.
 * Each entry of a curve gives four rows (first_yield, nominal, peak, ultimate), and four rows of
 * labelled points follow the entries. The rows are put together by hand against the eight columns
 * of the header line, so a column added or moved there must be changed in each place that appends
 * a row. NaN marks a value that is not there and becomes an empty field.
 */
#include "mphi/interaction_csv.hpp"

#include <cmath>
#include <limits>

#include "fileio/number_text.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {
namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

// number_text would write the word NaN. A NaN moment is still NaN after the division by 1000000,
// so callers can pass it without a test.
std::string field(double v) { return std::isnan(v) ? std::string() : number_text(v); }

// Doubles the quotes inside the text, so that commas and quotes stay within one column: say "x"
// becomes "say ""x""".
std::string quoted(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

const char* direction_name(bending_direction d) {
    return d == bending_direction::positive ? "positive" : "negative";
}

}  // namespace

std::string interaction_csv_text(const interaction_diagram& diagram) {
    const analysis_float_environment environment;  // kN·m from N·mm, as the analysis divides
    std::string text = "direction,point,axial_load_kN,moment_kNm,curvature_per_mm,governs,reason,curvature_ductility\n";
    for (const interaction_curve* c : {&diagram.positive, &diagram.negative}) {
        const std::string direction = direction_name(c->direction);
        for (const interaction_entry& e : c->entries) {
            std::string governs;
            if (e.first_yield_governs) {
                governs = std::string(name_of(*e.first_yield_governs));
            }
            std::string reason;
            if (e.first_yield_error) {
                reason = quoted(e.first_yield_error->code_text() + ": " +
                                e.first_yield_error->message);
            }
            // The comma before the line end leaves the ductility column empty.
            text += direction + ",first_yield," + field(e.axial_load) + "," +
                    field(e.first_yield_moment / 1000000) + "," + field(e.first_yield_curvature) +
                    "," + governs + "," + reason + ",\n";
            const std::string beyond_reason =
                e.beyond_yield_reason.empty() ? std::string() : quoted(e.beyond_yield_reason);
            // The reason is written only when there is false; the column stays blank if the entry
            // gives no reason.
            auto beyond_row = [&](const char* point, double moment, double curvature,
                                  const std::string& governs_name, bool there,
                                  const std::string& ductility) {
                text += direction + "," + point + "," + field(e.axial_load) + "," +
                        field(moment / 1000000) + "," + field(curvature) + "," + governs_name +
                        "," + (there ? std::string() : beyond_reason) + "," + ductility + "\n";
            };
            beyond_row("nominal", e.nominal_moment, not_a_number,
                       e.nominal_governs ? name_of(*e.nominal_governs) : "",
                       !std::isnan(e.nominal_moment), "");
            beyond_row("peak", e.peak_moment, not_a_number, "", !std::isnan(e.peak_moment), "");
            // This row needs the ductility as well as the moment: an ultimate moment without a
            // ductility is written together with the reason.
            beyond_row("ultimate", e.ultimate_moment, e.ultimate_curvature,
                       e.ultimate_governs ? name_of(*e.ultimate_governs) : "",
                       !std::isnan(e.ultimate_moment) && !std::isnan(e.curvature_ductility),
                       field(e.curvature_ductility));
        }
        const labelled_points& p = c->points;
        const std::pair<const char*, const labelled_point*> named[] = {
            {"pure_compression", &p.pure_compression},
            {"balanced_first_yield", &p.balanced_first_yield},
            {"balanced_nominal", &p.balanced_nominal},
            {"pure_tension", &p.pure_tension}};
        for (const auto& [name, point] : named) {
            // The closing commas are the empty governs, reason and ductility columns.
            text += direction + "," + name + "," + field(point->axial_load) + "," +
                    field(point->moment / 1000000) + "," + field(point->curvature) + ",,,\n";
        }
    }
    return text;
}

}  // namespace mphi
