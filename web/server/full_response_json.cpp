/*
 * Turns the text of a full-response request into a section and settings, runs the response and
 * writes the result as JSON. The checks run in a fixed order: the body, its top-level keys, the
 * section, the settings, the materials; the first that fails ends the request with a 400 naming
 * the field, before anything is computed. A setting refused by the run itself also becomes a 400,
 * while another error it reports is returned inside a 200 beside whatever points were reached.
 * Nothing is kept between requests.
 */
#include "server/full_response_json.hpp"

#include <cmath>

#include <mphi/full_response.hpp>
#include <mphi/full_response_files.hpp>

#include "server/json_body.hpp"

namespace mphi::web {
namespace {

using nlohmann::json;

// An absent number becomes null instead of a missing key, so a reader of the answer finds the same
// keys each time.
json optional_number(const std::optional<double>& v) { return v ? json(*v) : json(nullptr); }

// An absent point gives null whatever `governs` says, so callers may pass a name without checking
// for the point first. An empty `governs` leaves the key out altogether.
json named_json(const std::optional<section_state>& s, std::string_view governs) {
    if (!s) return nullptr;
    json j = {{"curvature", s->curvature}, {"moment", s->moment}, {"ref_strain", s->ref_strain}};
    if (!governs.empty()) j["governs"] = std::string(governs);
    return j;
}

// A setting of the body as a finite number, or why not.
bool read_setting(const json& object, const char* name, double& target, request_problem& problem,
                  const std::string& prefix = "settings.") {
    // A key left out is a success that leaves the target alone; this is how the defaults survive.
    if (!object.contains(name)) return true;
    const json& v = object[name];
    // The kind is tested first because get<double>() throws on a value that is no number. An
    // explicit null is refused here too, unlike a missing key.
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        problem = {prefix + name, prefix + name + ": must be a finite number"};
        return false;
    }
    target = v.get<double>();
    return true;
}

}  // namespace

// Writes into `settings` as it reads, so after a refusal some members may already be changed: with
// a bad strength_drop, a given spalling_strain is already stored. A caller should drop the
// settings when a problem comes back.
std::optional<request_problem> read_full_response_settings(const nlohmann::json& s,
                                                           full_response_settings& settings) {
    request_problem problem;
    if (!s.is_object()) return request_problem{"settings", "settings: must be an object"};
    // Unknown keys are refused before any value is read, so a misspelt setting is reported instead
    // of quietly leaving its default in force.
    for (const auto& [key, value] : s.items()) {
        if (key != "spalling_strain" && key != "concrete_ultimate_strain" &&
            key != "steel_strain_limit" && key != "strength_drop" && key != "hardening") {
            return request_problem{"settings." + key, "settings." + key + ": no such setting"};
        }
    }
    // The limit goes through a local and is copied below only if its key was present, so the NAN
    // placeholder never reaches the settings.
    double limit = NAN;
    // The || chain stops at the first setting refused, so `problem` describes that one and later
    // settings are not read.
    if (!read_setting(s, "spalling_strain", settings.spalling_strain, problem) ||
        !read_setting(s, "concrete_ultimate_strain", settings.concrete_ultimate_strain, problem) ||
        !read_setting(s, "steel_strain_limit", limit, problem) ||
        !read_setting(s, "strength_drop", settings.strength_drop, problem)) {
        return problem;
    }
    if (s.contains("steel_strain_limit")) settings.steel_strain_limit = limit;
    // A null hardening means the same as none: the member keeps what it had.
    if (s.contains("hardening") && !s["hardening"].is_null()) {
        const nlohmann::json& h = s["hardening"];
        hardening_settings hs;
        for (const char* needed : {"onset_strain", "ultimate_strain", "ultimate_strength"}) {
            // The object test comes first, so `contains` is asked only of an object. A hardening
            // of 3 is therefore answered with "needs onset_strain", the first name in the list.
            if (!h.is_object() || !h.contains(needed)) {
                return request_problem{"settings.hardening",
                                       std::string("settings.hardening: needs ") + needed};
            }
        }
        // The exponent is not among the needed keys, so without it the default of
        // hardening_settings stays.
        if (!read_setting(h, "onset_strain", hs.onset_strain, problem, "settings.hardening.") ||
            !read_setting(h, "ultimate_strain", hs.ultimate_strain, problem, "settings.hardening.") ||
            !read_setting(h, "ultimate_strength", hs.ultimate_strength, problem, "settings.hardening.") ||
            !read_setting(h, "exponent", hs.exponent, problem, "settings.hardening.")) {
            return problem;
        }
        // Stored only after all four reads succeeded, so a partly read hardening is never left in
        // the settings.
        settings.hardening = hs;
    }
    return std::nullopt;
}

reply full_response_request(const std::string& body, const full_response_function& run) {
    // Read within bounds: nesting limited, a key given twice named (json_body.hpp).
    json_parse read = parse_json_body(body);
    if (!read.value) return {400, problem_json({std::move(read.field), std::move(read.message)})};
    json parsed = std::move(*read.value);
    // Anything that is not an object, such as an array, gets the same answer as an object without
    // a section.
    if (!parsed.is_object() || !parsed.contains("section")) {
        return {400, problem_json({"section", "section: missing (the body is {\"section\": {...}, \"settings\": {...}})"})};
    }
    for (const auto& [key, value] : parsed.items()) {
        if (key != "section" && key != "settings" && key != "materials") {
            return {400, problem_json({key, key + ": no such field of a full response"})};
        }
    }
    const section_parse parse = section_of_json(parsed["section"]);
    if (!parse.section) return {400, problem_json(*parse.problem)};

    full_response_settings settings;
    if (parsed.contains("settings")) {
        if (std::optional<request_problem> problem = read_full_response_settings(parsed["settings"], settings)) {
            return {400, problem_json(*problem)};
        }
    }

    // The materials travel inside the full-response settings, so they are filled in after the
    // settings object is read and reach the run with it.
    if (parsed.contains("materials")) {
        if (auto p = materials_of_json(parsed["materials"], settings.materials)) return {400, problem_json(*p)};
    }

    // An empty function object counts as false, which selects the direct call on this thread.
    const full_response_result r = run ? run(*parse.section, settings) : full_response(*parse.section, settings);
    // Values are judged only by the run, so this refusal can be seen only now. The error's
    // file_name holds the setting's name here, and the prefix makes it match the paths of the
    // reader above.
    if (r.error && r.error->code == error_code::setting_refused) {
        return {400, problem_json({"settings." + r.error->file_name, r.error->message})};
    }
    json answer;
    // Set explicitly so that a result without points gives [] and not null.
    answer["points"] = json::array();
    for (const response_point& p : r.points) {
        answer["points"].push_back({{"curvature", p.curvature},
                                    {"moment", p.moment},
                                    {"ref_strain", p.ref_strain},
                                    {"top_strain", p.top_strain},
                                    {"ultimate_fibre_strain", p.ultimate_fibre_strain},
                                    {"neutral_axis_depth", optional_number(p.neutral_axis_depth)},
                                    {"bar_strains", p.bar_strains},
                                    {"bar_stresses", p.bar_stresses}});
    }
    answer["first_yield_points"] = r.first_yield_points;
    // Both arguments test the yield before reaching into it, because they are evaluated before
    // named_json can look at the point.
    answer["first_yield"] = named_json(
        r.first_yield.yield ? std::optional(r.first_yield.yield->point) : std::nullopt,
        r.first_yield.yield ? name_of(r.first_yield.yield->governs) : std::string_view());
    answer["nominal"] = named_json(r.nominal, name_of(r.nominal_governs));
    // The empty name keeps "governs" out of the peak.
    answer["peak"] = named_json(r.peak, {});
    answer["ultimate"] = named_json(r.ultimate, name_of(r.ultimate_governs));
    answer["ultimate_not_reached"] = r.ultimate_not_reached.empty() ? json(nullptr) : json(r.ultimate_not_reached);
    answer["no_response_beyond_yield"] =
        r.no_response_beyond_yield.empty() ? json(nullptr) : json(r.no_response_beyond_yield);
    answer["equivalent_yield_curvature"] = optional_number(r.equivalent_yield_curvature);
    answer["effective_stiffness"] = optional_number(r.effective_stiffness);
    answer["curvature_ductility"] = optional_number(r.curvature_ductility);
    answer["steps"] = r.steps;
    // Written from the settings after reading, so defaults that were not sent show up as well.
    answer["settings"] = settings_text(settings);
    std::string csv;
    // Each record ends with CR LF, the last one included.
    for (const std::string& record : full_response_csv_records(r)) csv += record + "\r\n";
    answer["csv"] = csv;
    // An error of the first-yield part takes precedence over one of the response as a whole; only
    // one is reported.
    const std::optional<analysis_error>& error = r.first_yield.error ? r.first_yield.error : r.error;
    answer["error"] = error ? json{{"code", error->code_text()}, {"message", error->message}} : json(nullptr);
    return {200, answer};
}

}  // namespace mphi::web
