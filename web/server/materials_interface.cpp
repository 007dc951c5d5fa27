/*
 * Answers requests that go beyond a plain analysis: one with chosen material settings, a
 * confinement worked out from hoops, and the quantities derived from a section. Each request
 * function reads the body as an object, refuses unknown names, reads the section and the
 * materials, then its own fields, and only then calls the library. The first fault in the body
 * ends the request with a 400, while an error the library reports is sent inside a 200. The
 * analyses made by analyses_with_limited_slots draw on one common set of slots.
 */
#include "server/materials_interface.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <mphi/result_files.hpp>

#include "server/analysis_slots.hpp"
#include "server/json_body.hpp"

namespace mphi::web {
namespace {

using nlohmann::json;

reply refused(const request_problem& problem) { return {400, problem_json(problem)}; }

// Read within bounds: nesting limited, a key given twice named (json_body.hpp).
std::optional<json> object_body(const std::string& body, std::optional<request_problem>& problem) {
    json_parse parse = parse_json_body(body);
    if (!parse.value) {
        problem = request_problem{std::move(parse.field), std::move(parse.message)};
        return std::nullopt;
    }
    if (!parse.value->is_object()) {
        problem = request_problem{"", "the body must be a JSON object"};
        return std::nullopt;
    }
    return std::move(parse.value);
}

// Returns nothing when all names are known, otherwise a problem for the first unknown one. The
// text in of ends the message: an extra key "foo" in the materials gives "foo: no such field of
// the materials". Names are compared by content and case, since key is a std::string.
std::optional<request_problem> unknown_fields(const json& body, std::initializer_list<const char*> known,
                                              const std::string& of) {
    for (const auto& [key, value] : body.items()) {
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
            return request_problem{key, key + ": no such field of " + of};
        }
    }
    return std::nullopt;
}

// Null gives an empty result just like a string does, so a caller that accepts null has to test
// for it first, as materials_of_json does.
std::optional<double> finite_number(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

// For errors the library reports, which travel inside a 200. Faults of the body itself go through
// refused.
json error_json(const analysis_error& e) {
    return {{"code", e.code_text()},
            {"message", e.message},
            {"report", report_text(e)}};
}

// Uses the member names as keys, the form section_of_json reads, so a client can send the section
// of a confinement answer back in a later request.
json section_json(const section_input& s) {
    return {{"axial_load", s.axial_load}, {"fc", s.fc},        {"confinement", s.confinement},
            {"fy", s.fy},                 {"width", s.width},  {"height", s.height},
            {"cover_bottom", s.cover_bottom}, {"cover_top", s.cover_top},
            {"cover_side", s.cover_side}, {"bar_areas", s.bar_areas}};
}

// The section and the settings of a body {"section", "materials"}; a problem names the field.
std::optional<request_problem> section_and_materials(const json& body, bool needs_axial_load,
                                                     section_input& section,
                                                     material_settings& materials) {
    // The section is checked before the materials, so when both are wrong the section's problem is
    // the one reported. On a refusal the output arguments may already be partly filled, and
    // callers must not use them.
    if (!body.contains("section")) return request_problem{"section", "section: missing"};
    const section_parse parse = section_of_json(body["section"], needs_axial_load);
    if (!parse.section) return parse.problem;
    section = *parse.section;
    // Without the key the settings keep their initial values. An explicit "materials": null counts
    // as present and is refused, because it is not an object.
    if (body.contains("materials")) return materials_of_json(body["materials"], materials);
    return std::nullopt;
}

// Only the exact lower-case names match. An empty result makes confinement_request refuse the
// body.
std::optional<confinement_rule> rule_named(const std::string& name) {
    if (name == "surface") return confinement_rule::surface;
    if (name == "minimum") return confinement_rule::minimum;
    if (name == "mean") return confinement_rule::mean;
    return std::nullopt;
}

}  // namespace

limited_analyses analyses_with_limited_slots(unsigned slots) {
    // One object for all three functions below, so the limit covers them together: with 2 slots, a
    // plain and a full analysis in progress make a third call of any kind wait. Separate objects
    // would allow three times as many analyses at once.
    auto shared_slots = std::make_shared<analysis_slots>(slots);
    limited_analyses a;
    // Each function waits for its slot first and then keeps held in scope until the library call
    // has returned or thrown, so the slot covers the whole analysis and not just its start.
    a.plain = [shared_slots](const section_input& section) {
        shared_slots->acquire();
        const held_slot held{*shared_slots};
        return analyse(section);
    };
    a.with_materials = [shared_slots](const section_input& section, const material_settings& m) {
        shared_slots->acquire();
        const held_slot held{*shared_slots};
        // Only the materials are set; the other options keep their defaults.
        analysis_options options;
        options.materials = m;
        return analyse(section, options);
    };
    a.full = [shared_slots](const section_input& section, const full_response_settings& s) {
        shared_slots->acquire();
        const held_slot held{*shared_slots};
        return full_response(section, s);
    };
    return a;
}

// Writes into out as it goes and leaves settings that are not given untouched, so the caller's
// initial values act as the defaults. After a refusal out may hold the settings read before the
// bad one.
std::optional<request_problem> materials_of_json(const json& body, material_settings& out) {
    if (!body.is_object()) return request_problem{"materials", "materials: must be a JSON object of settings"};
    if (auto p = unknown_fields(body, {"steel_modulus", "concrete_modulus", "tensile_strength",
                                       "tension", "peak_strain"},
                                "the materials")) {
        return p;
    }
    const std::pair<const char*, std::optional<double> material_settings::*> numbers[] = {
        {"steel_modulus", &material_settings::steel_modulus},
        {"concrete_modulus", &material_settings::concrete_modulus},
        {"tensile_strength", &material_settings::tensile_strength},
        {"peak_strain", &material_settings::peak_strain}};
    for (const auto& [name, member] : numbers) {
        // Null means the same as leaving the setting out, so a client can send a blank field
        // without choosing a number.
        if (!body.contains(name) || body[name].is_null()) continue;
        const std::optional<double> v = finite_number(body[name]);
        if (!v) {
            return request_problem{name, std::string(name) + ": must be a finite number or null, not " +
                                             excerpt(body[name])};
        }
        out.*member = *v;
    }
    // Unlike the numbers above, tension has no null form: if the key is there, it must be true or
    // false.
    if (body.contains("tension")) {
        if (!body["tension"].is_boolean()) {
            return request_problem{"tension", "tension: must be true or false"};
        }
        out.tension = body["tension"].get<bool>();
    }
    return std::nullopt;
}

// The quantities are sent even when q carries an error, so a client should look at "error" before
// using them; it is null when there is none.
json derived_json(const derived_quantities& q) {
    json d = {{"concrete_modulus", q.concrete_modulus},
              {"tensile_strength", q.tensile_strength},
              {"tension", q.tension},
              {"steel_modulus", q.steel_modulus},
              {"modular_ratio", q.modular_ratio},
              {"yield_strength", q.yield_strength},
              {"yield_strain", q.yield_strain},
              {"peak_strain", q.peak_strain},
              {"gross_second_moment", q.gross_second_moment},
              {"transformed_second_moment", q.transformed_second_moment},
              {"squash_load", q.squash_load},
              {"tension_capacity", q.tension_capacity},
              {"compression_capacity", q.compression_capacity},
              {"balanced_load", q.balanced_load},
              {"crack_limit_load", q.crack_limit_load},
              {"confinement_ratio", q.confinement_ratio},
              {"confinement_origin", q.confinement_origin == confinement_source::hoops ? "hoops" : "given"},
              {"error", q.error ? error_json(*q.error) : json()}};
    return d;
}

reply analyse_materials_request(const std::string& body, const analyse_with_function& analyse) {
    std::optional<request_problem> problem;
    const std::optional<json> parsed = object_body(body, problem);
    if (!parsed) return refused(*problem);
    // Checked before the section is read, so a misspelt "materials" is refused by name instead of
    // the analysis running silently with default settings.
    if (auto p = unknown_fields(*parsed, {"section", "materials"}, "an analysis with materials")) return refused(*p);
    section_input section;
    material_settings materials;
    // The true makes axial_load required, since the section is analysed as it stands.
    if (auto p = section_and_materials(*parsed, true, section, materials)) return refused(*p);
    json answer = analysis_json(section, analyse(section, materials));
    // Worked out from the same section and settings as the analysis, so the two parts of the
    // answer belong together. This call is made outside analyse, so any wait for a slot does not
    // cover it.
    answer["derived"] = derived_json(derived_quantities_of(section, materials));
    return {200, answer};
}

reply confinement_request(const std::string& body) {
    std::optional<request_problem> problem;
    const std::optional<json> parsed = object_body(body, problem);
    if (!parsed) return refused(*problem);
    if (auto p = unknown_fields(*parsed, {"section", "hoops", "bars_per_row", "rule", "materials"},
                                "a confinement")) {
        return refused(*p);
    }
    section_input section;
    material_settings materials;
    // axial_load may be left out here; the section then keeps its initial load.
    if (auto p = section_and_materials(*parsed, false, section, materials)) return refused(*p);

    if (!parsed->contains("hoops")) return refused({"hoops", "hoops: missing"});
    const json& hj = (*parsed)["hoops"];
    if (!hj.is_object()) return refused({"hoops", "hoops: must be a JSON object"});
    if (auto p = unknown_fields(hj, {"diameter", "spacing", "legs_x", "legs_y", "yield_strength",
                                     "ultimate_strain"},
                                "the hoops")) {
        return refused(*p);
    }
    hoops h;
    const std::pair<const char*, double hoops::*> numbers[] = {
        {"diameter", &hoops::diameter}, {"spacing", &hoops::spacing},
        {"yield_strength", &hoops::yield_strength}, {"ultimate_strain", &hoops::ultimate_strain}};
    // Problems are named with the "hoops." prefix, such as "hoops.spacing", which tells the hoops'
    // yield_strength apart from any field of the section or the materials.
    for (const auto& [name, member] : numbers) {
        if (!hj.contains(name)) {
            // The one optional number: without it h keeps its initial ultimate_strain. The name is
            // wrapped in a std::string because comparing two const char pointers would compare
            // addresses.
            if (std::string(name) == "ultimate_strain") continue;
            return refused({std::string("hoops.") + name, std::string("hoops.") + name + ": missing"});
        }
        const std::optional<double> v = finite_number(hj[name]);
        if (!v) return refused({std::string("hoops.") + name, std::string("hoops.") + name + ": must be a finite number"});
        h.*member = *v;
    }
    for (const auto& [name, member] : {std::pair{"legs_x", &hoops::legs_x}, std::pair{"legs_y", &hoops::legs_y}}) {
        // Only a number written as an integer passes: 4 is taken, while 4.0 is parsed as a
        // floating-point value and refused.
        if (!hj.contains(name) || !hj[name].is_number_integer()) {
            return refused({std::string("hoops.") + name, std::string("hoops.") + name + ": must be a whole number of legs"});
        }
        const long long n = hj[name].get<long long>();
        // Clamping before the cast keeps large counts within int: 4 stays 4, 5000000000 becomes
        // 1000 and -7 becomes -1, so a negative count stays negative.
        h.*member = static_cast<int>(std::clamp<long long>(n, -1, 1000));
    }

    if (!parsed->contains("bars_per_row") || !(*parsed)["bars_per_row"].is_array()) {
        return refused({"bars_per_row", "bars_per_row: must be a list of bar counts, bottom row first"});
    }
    std::vector<int> bars;
    // The counts keep the order of the list, bottom row first, and an empty list is passed on as
    // it is. The clamp works as for the legs, with a higher ceiling: 200000 becomes 100000.
    for (const json& n : (*parsed)["bars_per_row"]) {
        if (!n.is_number_integer()) return refused({"bars_per_row", "bars_per_row: every count must be a whole number"});
        bars.push_back(static_cast<int>(std::clamp<long long>(n.get<long long>(), -1, 100000)));
    }
    // The rule used when the body names none. A "rule" that is present must be valid, so null is
    // refused rather than read as this default.
    confinement_rule rule = confinement_rule::surface;
    if (parsed->contains("rule")) {
        const json& r = (*parsed)["rule"];
        // The type is tested first because get<std::string>() throws on a value that is not a
        // string. A number and an unknown name thus end in the same refusal.
        const std::optional<confinement_rule> named = r.is_string() ? rule_named(r.get<std::string>()) : std::nullopt;
        if (!named) return refused({"rule", "rule: must be \"surface\", \"minimum\" or \"mean\""});
        rule = *named;
    }

    const hoop_confinement_outcome o = hoop_confinement(section, h, bars, rule, materials);
    // The error must be looked at before the result is dereferenced on the next line. In this case
    // the answer holds "error" alone, without chain, clear_gaps or section.
    if (o.error) return {200, {{"error", error_json(*o.error)}}};
    const hoop_confinement_result& c = *o.result;
    json chain = {{"bc", c.core_width},           {"dc", c.core_depth},
                  {"s_prime", c.clear_spacing},   {"sum_w2", c.gap_squares},
                  {"rho_cc", c.rho_cc},           {"ke", c.ke},
                  {"rho_x", c.rho_x},             {"rho_y", c.rho_y},
                  {"flx", c.lateral_pressure_x},  {"fly", c.lateral_pressure_y},
                  {"K", c.K},                     {"fcc", c.fcc},
                  {"eps_cc", c.peak_strain},      {"eps_cu", c.ultimate_strain}};
    // The section sent is the one in the result, not the one parsed from the body. The null error
    // lets a client test the same key for success and failure.
    return {200,
            {{"chain", chain},
             {"clear_gaps", c.clear_gaps},
             {"section", section_json(c.section)},
             {"error", json()}}};
}

reply derived_request(const std::string& body) {
    std::optional<request_problem> problem;
    const std::optional<json> parsed = object_body(body, problem);
    if (!parsed) return refused(*problem);
    if (auto p = unknown_fields(*parsed, {"section", "materials", "confinement_from_hoops"}, "a request of derived quantities")) {
        return refused(*p);
    }
    section_input section;
    material_settings materials;
    // As for a confinement, the section may come without axial_load.
    if (auto p = section_and_materials(*parsed, false, section, materials)) return refused(*p);
    // Selects only the confinement_source passed to the library; no hoops are read here. Without
    // the key the confinement counts as given.
    bool from_hoops = false;
    if (parsed->contains("confinement_from_hoops")) {
        if (!(*parsed)["confinement_from_hoops"].is_boolean()) {
            return refused({"confinement_from_hoops", "confinement_from_hoops: must be true or false"});
        }
        from_hoops = (*parsed)["confinement_from_hoops"].get<bool>();
    }
    // A library error does not change the status: derived_json puts it under "error" in this 200.
    return {200, derived_json(derived_quantities_of(
                     section, materials, from_hoops ? confinement_source::hoops : confinement_source::given))};
}

}  // namespace mphi::web
