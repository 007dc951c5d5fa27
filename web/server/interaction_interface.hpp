#pragma once

// The interaction diagram over the JSON interface. Like json_interface, it touches no socket.

#include <string>

#include "server/json_interface.hpp"

namespace mphi::web {

inline constexpr std::size_t max_interaction_loads = 201;
inline constexpr std::size_t max_design_actions = 50;
// The threads of one diagram: the server's other requests keep the rest of the cores.
inline constexpr unsigned interaction_threads = 2;

// POST /api/interaction: {"section": {...} (axial_load may be left out), "loads": 2 to 201
// grid loads (41 when left out), "actions": [[N kN, M kN·m], ...] (at most 50, M negative
// for hogging), "curve": "first_yield" (when left out), "nominal" or "ultimate", the curve
// the actions are checked against, "settings": the response beyond yield as /api/full takes
// it}. The answer: "tension_capacity" and "compression_capacity" (kN), "positive"
// and "negative" curves ("compressed_face", "axial_load" kN, "first_yield_moment" kN·m and
// "first_yield_curvature" 1/mm, null where a load has no point, "governs", "error" {code,
// message} or null, "nominal_moment", "peak_moment", "ultimate_moment" kN·m,
// "ultimate_curvature" 1/mm, "curvature_ductility", null where missing, "nominal_governs",
// "ultimate_governs", "beyond_yield_reason", "points" {name: {axial_load, moment}}), "curve",
// "actions" (each with "direction", "inside" and "ratio" against the chosen curve, null
// where none, "capacity_moment" kN·m, "why_none"), and "csv", the diagram's CSV text. A
// refused setting is a 400 naming it ("settings.strength_drop").
reply interaction_request(const std::string& body);

}  // namespace mphi::web
