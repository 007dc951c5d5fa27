#pragma once

// The JSON interface of mphi-serve over the library: a section in, the analysis, its
// warnings and the program's two files out. Nothing here touches a socket, so the tests
// call it directly; the server only carries its bodies.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include <mphi/mphi.hpp>

namespace mphi::web {

inline constexpr std::size_t max_sweep_loads = 200;

// A body the interface cannot take, naming the field at fault (empty when the body as a
// whole is wrong, e.g. not JSON).
struct request_problem {
    std::string field;
    std::string message;
};

struct section_parse {
    std::optional<section_input> section;
    std::optional<request_problem> problem;
};

// The section of a JSON object with the fields named as section_input names them, in the
// input file's units. Every field is needed (axial_load may be left out where a sweep gives
// the loads), each a finite number, bar_areas 1 to 10 of them; other fields are refused.
section_parse section_of_json(const nlohmann::json& body, bool needs_axial_load = true);

// The answer of an interface call: the HTTP status and the JSON body.
struct reply {
    int status = 200;
    nlohmann::json body;
};

// Runs an analysis; the server passes one that waits for a free core.
using analyse_function = std::function<analysis_result(const section_input&)>;

// The library's analysis of a section with no options, as an analyse_function.
inline analysis_result analyse_section(const section_input& section) { return analyse(section); }

// `analyse` run by at most `slots` callers at once; a caller beyond waits for a slot. The
// function returned shares its slots among all its copies and callers.
analyse_function with_limited_slots(analyse_function analyse, unsigned slots);

// POST /api/analyse: the cracking point (or null, with why), the yield point and what
// governed, the curve points, the warnings, the program's files and, when the run stopped,
// its error. A stopped run is a 200 with the records computed before the stop.
reply analyse_request(const std::string& body, const analyse_function& analyse);

// The answer of /api/analyse for a section and its result.
nlohmann::json analysis_json(const section_input& section, const analysis_result& result);

// POST /api/check: the warnings of the section as typed and its bar rows as the analysis
// places them ({area, depth} in the listed order), without analysing it.
reply check_request(const std::string& body);

// POST /api/sweep: {"section": {...}, "loads": [kN, ...]} (1 to 200 loads), one row per
// load with N/(fc b h), the cracking and yield points, the program's output.txt and the
// error of a stopped run. An analysis cancelled by the caller (a deadline) ends the sweep:
// "error" then gives its message and "loads_done" the rows before it; null otherwise.
reply sweep_request(const std::string& body, const analyse_function& analyse);

// The body of a refused request.
nlohmann::json problem_json(const request_problem& problem);

}  // namespace mphi::web
