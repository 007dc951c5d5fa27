/*
 * Answers a request for an interaction diagram: the body is parsed and checked field by field, the
 * diagram is computed once, each design action is checked against the chosen curve, and everything
 * goes back as one JSON object. The first problem found ends the request with a 400 naming the
 * field, and all body checks come before the computation, so a malformed request costs little.
 * Moments are in kN·m in the JSON and a million times larger in the calculation; axial loads pass
 * through unscaled.
 */
#include "server/interaction_interface.hpp"

#include <cmath>

#include <mphi/interaction.hpp>
#include <mphi/interaction_csv.hpp>

#include "server/full_response_json.hpp"
#include "server/json_body.hpp"

namespace mphi::web {
namespace {

using nlohmann::json;

reply refused(const std::string& field, const std::string& message) {
    return {400, problem_json({field, message})};
}

// JSON has no NaN or infinity, so a value that could not be computed is sent as null and still
// takes its place in the array.
json number_or_null(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// Builds parallel arrays: index i in each one belongs to the same axial load. Every pass of the
// loop must therefore push exactly once to each array, with null where an entry has no value, or
// the later loads would be paired with the wrong results.
json curve_json(const interaction_curve& c) {
    json loads = json::array(), moments = json::array(), curvatures = json::array();
    json governs = json::array(), errors = json::array();
    json nominal = json::array(), peak = json::array(), ultimate = json::array();
    json ultimate_curvature = json::array(), ductility = json::array();
    json nominal_governs = json::array(), ultimate_governs = json::array(), reasons = json::array();
    for (const interaction_entry& e : c.entries) {
        // Scaled for the client: 250000000 in the entry is sent as 250 kN·m. Curvatures and
        // ductility below are not scaled.
        nominal.push_back(number_or_null(e.nominal_moment / 1000000));
        peak.push_back(number_or_null(e.peak_moment / 1000000));
        ultimate.push_back(number_or_null(e.ultimate_moment / 1000000));
        ultimate_curvature.push_back(number_or_null(e.ultimate_curvature));
        ductility.push_back(number_or_null(e.curvature_ductility));
        // The optional is read only when it is set. Both branches are wrapped in json because the
        // conditional needs one common type.
        nominal_governs.push_back(e.nominal_governs ? json(std::string(name_of(*e.nominal_governs)))
                                                    : json(nullptr));
        ultimate_governs.push_back(e.ultimate_governs
                                       ? json(std::string(name_of(*e.ultimate_governs)))
                                       : json(nullptr));
        reasons.push_back(e.beyond_yield_reason.empty() ? json(nullptr) : json(e.beyond_yield_reason));
        loads.push_back(e.axial_load);
        moments.push_back(number_or_null(e.first_yield_moment / 1000000));
        curvatures.push_back(number_or_null(e.first_yield_curvature));
        governs.push_back(e.first_yield_governs ? json(std::string(name_of(*e.first_yield_governs)))
                                                : json(nullptr));
        errors.push_back(e.first_yield_error ? json{{"code", e.first_yield_error->code_text()},
                                                    {"message", e.first_yield_error->message}}
                                             : json(nullptr));
    }
    json points = json::object();
    const std::pair<const char*, const labelled_point*> named[] = {
        {"pure_compression", &c.points.pure_compression},
        {"balanced_first_yield", &c.points.balanced_first_yield},
        {"balanced_nominal", &c.points.balanced_nominal},
        {"pure_tension", &c.points.pure_tension}};
    for (const auto& [name, p] : named) {
        points[name] = {{"axial_load", p->axial_load}, {"moment", p->moment / 1000000}};
    }
    return {{"compressed_face", compressed_face(c.direction)},
            {"axial_load", loads},
            {"first_yield_moment", moments},
            {"first_yield_curvature", curvatures},
            {"governs", governs},
            {"error", errors},
            {"nominal_moment", nominal},
            {"peak_moment", peak},
            {"ultimate_moment", ultimate},
            {"ultimate_curvature", ultimate_curvature},
            {"curvature_ductility", ductility},
            {"nominal_governs", nominal_governs},
            {"ultimate_governs", ultimate_governs},
            {"beyond_yield_reason", reasons},
            {"points", points}};
}

}  // namespace

reply interaction_request(const std::string& body) {
    json_parse read = parse_json_body(body);
    if (!read.value) return refused(read.field, read.message);
    json& parsed = *read.value;
    if (!parsed.is_object()) return refused("", "the body must be a JSON object");
    // Unknown keys are refused, so a misspelt optional field such as "load" gives an error instead
    // of a diagram silently computed with the default.
    for (const auto& [key, value] : parsed.items()) {
        if (key != "section" && key != "loads" && key != "actions" && key != "curve" &&
            key != "settings") {
            return refused(key, key + ": no such field of an interaction diagram");
        }
    }
    if (!parsed.contains("section")) return refused("section", "section: missing");
    const section_parse parse = section_of_json(parsed["section"], false);
    if (!parse.section) return {400, problem_json(*parse.problem)};

    interaction_options options;
    // The thread count is set here and is not an accepted key, so a client cannot choose it.
    options.threads = interaction_threads;
    if (parsed.contains("loads")) {
        const json& n = parsed["loads"];
        // The type test comes first because get would throw on a string, and it also refuses 20.0,
        // which parses as a float. The range is tested as signed before the cast to size_t: -3 is
        // refused here, where a direct cast would wrap it to a huge count.
        if (!n.is_number_integer() || n.get<long long>() < 2 ||
            n.get<long long>() > static_cast<long long>(max_interaction_loads)) {
            return refused("loads", "loads: must be a whole number of grid loads from 2 to " +
                                        std::to_string(max_interaction_loads));
        }
        options.loads = static_cast<std::size_t>(n.get<long long>());
    }
    // The response beyond yield at every load, as /api/full takes its settings.
    if (parsed.contains("settings")) {
        // The settings are written straight into the options; a returned problem ends the request
        // before they are used.
        if (std::optional<request_problem> problem =
                read_full_response_settings(parsed["settings"], options.beyond_yield)) {
            return {400, problem_json(*problem)};
        }
    }
    // The curve the design actions are checked against.
    interaction_limit limit = interaction_limit::first_yield;
    std::string curve_name = "first_yield";
    if (parsed.contains("curve")) {
        const json& c = parsed["curve"];
        // A value that is not a string becomes an empty name, which matches no curve and so
        // reaches the refusal below, where the excerpt shows what was sent.
        const std::string name = c.is_string() ? c.get<std::string>() : std::string();
        if (name == "nominal") {
            limit = interaction_limit::nominal;
        } else if (name == "ultimate") {
            limit = interaction_limit::ultimate;
        } else if (name != "first_yield") {
            return refused("curve", "curve: must be \"first_yield\", \"nominal\" or \"ultimate\", not " +
                                        excerpt(c));
        }
        curve_name = name;
    }
    std::vector<std::pair<double, double>> actions;
    if (parsed.contains("actions")) {
        const json& a = parsed["actions"];
        if (!a.is_array() || a.size() > max_design_actions) {
            return refused("actions", "actions: must be a list of at most " +
                                          std::to_string(max_design_actions) +
                                          " pairs [N kN, M kN·m]");
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            const json& pair = a[i];
            // The order matters: array and size are tested before the elements are indexed, and
            // each element's type before it is read as a double.
            const bool good = pair.is_array() && pair.size() == 2 && pair[0].is_number() &&
                              pair[1].is_number() && std::isfinite(pair[0].get<double>()) &&
                              std::isfinite(pair[1].get<double>());
            if (!good) {
                // Actions are numbered from 1 for the reader, so a bad pair at index 1 is reported
                // as action 2.
                return refused("actions", "actions: action " + std::to_string(i + 1) +
                                              " must be a pair of finite numbers [N kN, M kN·m], not " +
                                              excerpt(pair));
            }
            actions.emplace_back(pair[0].get<double>(), pair[1].get<double>());
        }
    }

    const interaction_diagram d = interaction(*parse.section, options);
    // This test must precede the general one below, which would blame the section for a bad
    // setting. For this code file_name holds the setting's name, giving a field such as
    // "settings." followed by that name.
    if (d.error && d.error->code == error_code::setting_refused) {
        return refused("settings." + d.error->file_name, d.error->message);
    }
    if (d.error) {
        return refused("section", d.error->code_text() + ": " + d.error->message);
    }
    json checked = json::array();
    for (const auto& [n, m] : actions) {
        // The moment is scaled up for the check, 150 kN·m becoming 150000000, and the capacity is
        // scaled back down below. The answer repeats n and m as they were sent, in the order of
        // the request.
        const action_check c = check_action(d, limit, n, m * 1000000);
        checked.push_back({{"axial_load", n},
                           {"moment", m},
                           {"direction", c.direction == bending_direction::positive ? "positive" : "negative"},
                           {"inside", c.inside ? json(*c.inside) : json(nullptr)},
                           {"ratio", c.ratio ? json(*c.ratio) : json(nullptr)},
                           {"capacity_moment", number_or_null(c.capacity_moment / 1000000)},
                           {"why_none", c.why_none}});
    }
    // "curve" names the curve really used, "first_yield" when the request gave none. The CSV text
    // is made from the same diagram, so it needs no second computation.
    return {200,
            {{"tension_capacity", d.tension_capacity},
             {"compression_capacity", d.compression_capacity},
             {"positive", curve_json(d.positive)},
             {"negative", curve_json(d.negative)},
             {"curve", curve_name},
             {"actions", checked},
             {"csv", interaction_csv_text(d)}}};
}

}  // namespace mphi::web
