/*
 * Turns request bodies into sections, has them analysed and builds the JSON answers. Each request
 * function passes its body through object_body and section_of_json, which report a fault as a
 * request_problem; the first one becomes a 400 before any analysis starts. Where an analysis is
 * asked for, the section goes to the analyse_function the caller supplied, and points_json turns
 * the result into part of a 200, even when the run stopped with an error. Nothing is kept between
 * requests except the slots shared by the copies of a function made by with_limited_slots.
 */
#include "server/json_interface.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <string_view>

#include <mphi/input_file.hpp>
#include <mphi/result_files.hpp>

#include "server/analysis_slots.hpp"
#include "server/json_body.hpp"

namespace mphi::web {
namespace {

using nlohmann::json;

// The number fields in the order of the input file.
constexpr const auto& number_fields = section_number_fields;

// Integers and fractions both come back as a double, so 400 and 400.0 are the same here, while
// null, true and the string "400" give an empty result that callers turn into a refusal.
std::optional<double> finite_number(const json& value) {
    if (!value.is_number()) return std::nullopt;
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return number;
}

// Leaves section empty and fills the problem. Callers test section and then dereference problem,
// so every return of section_of_json must set one of the two.
section_parse refuse(std::string field, std::string message) {
    return {std::nullopt, request_problem{std::move(field), std::move(message)}};
}

reply refused(const request_problem& problem) { return {400, problem_json(problem)}; }

// The body as JSON, or why not (a key given twice is named as the field at fault).
std::optional<json> parse_body(const std::string& body, std::optional<request_problem>& problem) {
    json_parse parse = parse_json_body(body);
    // Written whenever the value is absent, which lets callers dereference the problem after
    // seeing an empty result.
    if (!parse.value) problem = request_problem{std::move(parse.field), std::move(parse.message)};
    return std::move(parse.value);
}

json state_json(const section_state& state) {
    return {{"curvature", state.curvature}, {"moment", state.moment}, {"ref_strain", state.ref_strain}};
}

// The points and the error of a result; cracking is null where the section has no
// cracking point (cracking_kind says why) or the run stopped before it (cracking_kind null).
json points_json(const analysis_result& result) {
    json body;
    body["cracking_kind"] = result.cracking ? json(name_of(result.cracking->kind)) : json();
    // The kind is tested as well as the optional: a result can hold a cracking entry of another
    // kind, and then only cracking_kind tells the client about it.
    body["cracking"] = result.cracking && result.cracking->kind == cracking_kind::found
                           ? state_json(result.cracking->point)
                           : json();
    // Set to null first and replaced below, so the key is in the answer even when the run has no
    // yield point.
    body["yield"] = json();
    if (result.yield) {
        body["yield"] = state_json(result.yield->point);
        body["yield"]["governs"] = name_of(result.yield->governs);
    }
    body["error"] = json();
    if (result.error) {
        body["error"] = {{"code", result.error->code_text()},
                         {"name", name_of(result.error->code)},
                         {"message", result.error->message},
                         {"report", report_text(*result.error)}};
    }
    return body;
}

// The bar rows as the analysis places them, in the listed order.
json bar_rows_json(const section_input& section) {
    json rows = json::array();
    for (const placed_bar_row& row : placed_bar_rows(section)) {
        rows.push_back({{"area", row.area}, {"depth", row.depth}});
    }
    return rows;
}

json warnings_json(const section_input& section) {
    // An explicit array, so a section with no warnings gives [] where a default json would give
    // null.
    json warnings = json::array();
    for (const section_warning& w : check_section(section)) {
        warnings.push_back({{"field", w.field}, {"message", w.message}});
    }
    return warnings;
}

std::optional<json> object_body(const std::string& body, std::optional<request_problem>& problem) {
    std::optional<json> parsed = parse_body(body, problem);
    // A body that failed to parse falls through with the problem parse_body set. Only valid JSON
    // of another type, such as [1, 2], gets the message below.
    if (parsed && !parsed->is_object()) {
        problem = request_problem{"", "the body must be a JSON object of the section's fields"};
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

analyse_function with_limited_slots(analyse_function analyse, unsigned slots) {
    // Captured by value as a shared_ptr, so copies of the returned function wait on the same slots
    // and keep them alive after this call has ended.
    auto shared_slots = std::make_shared<analysis_slots>(slots);
    return [analyse = std::move(analyse), shared_slots](const section_input& section) {
        // The wait comes before held is made, and held stays in scope until analyse has returned
        // or thrown.
        shared_slots->acquire();
        const held_slot held{*shared_slots};
        return analyse(section);
    };
}

// The first failure is returned, in a fixed order: unknown names, bad values of number fields,
// missing number fields, then bar_areas.
section_parse section_of_json(const json& body, bool needs_axial_load) {
    if (!body.is_object()) return refuse("", "the section must be a JSON object of its fields");
    for (const auto& [key, value] : body.items()) {
        bool known = key == "bar_areas";
        for (const auto& field : number_fields) known = known || key == field.first;
        if (!known) return refuse(key, key + ": no such field of a section");
    }
    // A field given wrongly is named before one left out.
    section_input section;
    // The table pairs each name with a pointer to a section_input member, so the unknown-name
    // loop, this one and the missing-field loop all follow a single list.
    for (const auto& [name, member] : number_fields) {
        const std::string field(name);
        if (!body.contains(field)) continue;
        const std::optional<double> number = finite_number(body[field]);
        if (!number) return refuse(field, field + ": must be a finite number, not " + excerpt(body[field]));
        section.*member = *number;
    }
    for (const auto& field : number_fields) {
        const std::string name(field.first);
        // When axial_load may be left out, the section keeps its initial value, so a caller that
        // analyses it must set the load itself, as sweep_request does.
        if (!body.contains(name) && (name != "axial_load" || needs_axial_load)) {
            return refuse(name, name + ": missing");
        }
    }
    if (!body.contains("bar_areas")) return refuse("bar_areas", "bar_areas: missing");
    const json& areas = body["bar_areas"];
    if (!areas.is_array()) return refuse("bar_areas", "bar_areas: must be a list of areas in mm², bottom row first");
    if (areas.empty() || areas.size() > 10) {
        return refuse("bar_areas", "bar_areas: " + std::to_string(areas.size()) +
                                       " bar rows; a section has 1 to 10");
    }
    // Rows keep the order of the list, and messages count from 1: [500, "x"] is refused for row 2.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const std::optional<double> area = finite_number(areas[i]);
        if (!area) {
            return refuse("bar_areas", "bar_areas: row " + std::to_string(i + 1) +
                                           " must be a finite number, not " + excerpt(areas[i]));
        }
        section.bar_areas.push_back(*area);
    }
    return {section, std::nullopt};
}

// An empty field, meaning the body as a whole is at fault, is sent as null rather than as an empty
// string.
json problem_json(const request_problem& problem) {
    return {{"field", problem.field.empty() ? json() : json(problem.field)}, {"message", problem.message}};
}

reply analyse_request(const std::string& body, const analyse_function& analyse) {
    std::optional<request_problem> problem;
    const std::optional<json> parsed = object_body(body, problem);
    if (!parsed) return refused(*problem);
    const section_parse parse = section_of_json(*parsed);
    if (!parse.section) return refused(*parse.problem);

    return {200, analysis_json(*parse.section, analyse(*parse.section))};
}

json analysis_json(const section_input& section, const analysis_result& result) {
    // Starts from the object of points_json, so the cracking, yield and error keys have the same
    // form here as in a sweep row.
    json answer = points_json(result);
    answer["curve"] = json::array();
    for (const section_state& point : result.curve) answer["curve"].push_back(state_json(point));
    answer["output_records"] = output_records(result);
    answer["warnings"] = warnings_json(section);
    answer["bar_rows"] = bar_rows_json(section);
    answer["input_txt"] = input_file_text(section);
    answer["output_txt"] = output_text(result);
    answer["mom_curv_txt"] = mom_curv_text(result);
    return answer;
}

reply check_request(const std::string& body) {
    std::optional<request_problem> problem;
    const std::optional<json> parsed = object_body(body, problem);
    if (!parsed) return refused(*problem);
    // The load is required here too, although nothing is analysed, because needs_axial_load
    // defaults to true.
    const section_parse parse = section_of_json(*parsed);
    if (!parse.section) return refused(*parse.problem);
    return {200, {{"warnings", warnings_json(*parse.section)}, {"bar_rows", bar_rows_json(*parse.section)}}};
}

reply sweep_request(const std::string& body, const analyse_function& analyse) {
    std::optional<request_problem> problem;
    const std::optional<json> parsed = object_body(body, problem);
    if (!parsed) return refused(*problem);
    for (const auto& [key, value] : parsed->items()) {
        if (key != "section" && key != "loads") return refused({key, key + ": no such field of a sweep"});
    }
    if (!parsed->contains("section")) return refused({"section", "section: missing"});
    // An axial_load given inside the section is still checked as a number, but each entry of loads
    // replaces it below.
    const section_parse parse = section_of_json((*parsed)["section"], false);
    if (!parse.section) return refused(*parse.problem);
    if (!parsed->contains("loads")) return refused({"loads", "loads: missing"});
    const json& loads = (*parsed)["loads"];
    if (!loads.is_array() || loads.empty() || loads.size() > max_sweep_loads) {
        return refused({"loads", "loads: must be a list of 1 to " + std::to_string(max_sweep_loads) +
                                     " axial loads in kN"});
    }
    // All loads are read before the first analysis, so a bad last entry is refused before any time
    // goes into the others.
    std::vector<double> values;
    for (std::size_t i = 0; i < loads.size(); ++i) {
        const std::optional<double> load = finite_number(loads[i]);
        if (!load) {
            return refused({"loads", "loads: load " + std::to_string(i + 1) +
                                         " must be a finite number, not " + excerpt(loads[i])});
        }
        values.push_back(*load);
    }

    json rows = json::array();
    // Stays null, and is sent as "error": null, unless a cancelled run fills it.
    json stopped;
    for (double load : values) {
        // Each load works on its own copy, leaving the parsed section unchanged. An analyse
        // function from with_limited_slots takes its slot anew for each load, so other requests
        // can run in between.
        section_input section = *parse.section;
        section.axial_load = load;
        const analysis_result result = analyse(section);
        // Cancelled (the request's deadline, or its client gone): the loads analysed so far.
        if (result.cancelled) {
            // The cancelled load adds no row: a stop during the fourth of 10 loads gives "3 of 10
            // loads analysed" and loads_done 3. A cancelled result must carry an error, since its
            // message is read here.
            stopped = {{"message", result.error->message + ": " + std::to_string(rows.size()) + " of " +
                                       std::to_string(values.size()) + " loads analysed"},
                       {"loads_done", rows.size()}};
            break;
        }
        // A run that stopped for another reason keeps its row, with the error inside it, and the
        // sweep goes on to the next load.
        json row = points_json(result);
        row["axial_load"] = load;
        row["output_txt"] = output_text(result);
        row["load_ratio"] = axial_load_ratio(section);
        rows.push_back(row);
    }
    return {200, {{"rows", rows}, {"error", stopped}}};
}

}  // namespace mphi::web
