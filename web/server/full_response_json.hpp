#pragma once

// POST /api/full of mphi-serve: the response of a section beyond first yield to its ultimate
// point, for the page's "to ultimate" choice. Like the rest of the interface it touches no
// socket.

#include <optional>
#include <string>

#include <mphi/full_response.hpp>

#include "server/json_interface.hpp"
#include "server/materials_interface.hpp"

namespace mphi::web {

// {"section": {...the fields of /api/analyse...}, "settings": {"spalling_strain",
// "concrete_ultimate_strain", "steel_strain_limit", "strength_drop", "hardening":
// {"onset_strain", "ultimate_strain", "ultimate_strength", "exponent"}}} (settings and each
// of them optional: the library's defaults). The answer: every point (curvature 1/mm,
// moment N·mm, strains, neutral-axis depth mm, bar-row strains and stresses MPa), how many
// of them are the first-yield curve, the named points with what governed, the derived
// quantities (stiffness N·mm²), the settings in force, the CSV of `mphi --full` and the error
// of a stop. A refused setting is a 400 naming it. "materials": the material settings as
// /api/analyse_materials takes them (optional). `run` runs the response (the server's waits
// for a free core); none: the library's full_response at once.
reply full_response_request(const std::string& body, const full_response_function& run = nullptr);

// The "settings" object above into `settings` (those left out keep their values), or the
// field it cannot take and why. The values are judged later, by the library (F6701).
std::optional<request_problem> read_full_response_settings(const nlohmann::json& settings_json,
                                                           full_response_settings& settings);

}  // namespace mphi::web
