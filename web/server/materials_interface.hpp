#pragma once

// The JSON interface of the material settings, the confinement from the hoops and the
// derived quantities. Like json_interface, it touches no socket.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include <mphi/mphi.hpp>

#include "server/json_interface.hpp"

namespace mphi::web {

// Runs an analysis with material settings; the server passes one that waits for a free core.
using analyse_with_function =
    std::function<analysis_result(const section_input&, const material_settings&)>;

// Analyses by at most `slots` callers at once, with or without settings: both functions
// share the same slots.
struct limited_analyses {
    analyse_function plain;
    analyse_with_function with_materials;
};
limited_analyses analyses_with_limited_slots(unsigned slots);

// The settings of a JSON object {"steel_modulus", "concrete_modulus", "tensile_strength",
// "peak_strain": a finite number or null, "tension": true or false}, each optional; other
// fields are refused.
std::optional<request_problem> materials_of_json(const nlohmann::json& body, material_settings& out);

// POST /api/analyse_materials: {"section": {...}, "materials": {...}}: the answer of
// /api/analyse with the settings, and "derived", the derived quantities.
reply analyse_materials_request(const std::string& body, const analyse_with_function& analyse);

// POST /api/confinement: {"section": {...} (axial_load may be left out), "hoops":
// {"diameter", "spacing", "legs_x", "legs_y", "yield_strength", "ultimate_strain"
// (optional, 0.10)}, "bars_per_row": [n, ...], "rule": "surface" | "minimum" | "mean"
// (optional), "materials": {...} (optional)}: the chain, the clear gaps and the section with
// that K; a refused setting is a 200 with "error" (F6701) and no chain.
reply confinement_request(const std::string& body);

// POST /api/derived: {"section": {...}, "materials": {...} (optional), "confinement_from_hoops":
// bool (optional)}: the derived quantities, or "error".
reply derived_request(const std::string& body);

nlohmann::json derived_json(const derived_quantities& q);

}  // namespace mphi::web
