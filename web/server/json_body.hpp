#pragma once

// Request bodies read as JSON within bounds: the nesting depth is limited while parsing (the
// parser keeps its own stack, nothing recurses per level), a key given twice in one object
// is refused, and values are quoted in messages by a short excerpt only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace mphi::web {

// Deeper than any body of the interface (a sweep is three levels: the body, its section,
// the bar areas) and shallow enough that a value's dump() recursion stays small.
inline constexpr std::size_t max_json_depth = 20;
// Bytes of a value quoted in a message.
inline constexpr std::size_t max_excerpt_bytes = 40;

struct json_parse {
    std::optional<nlohmann::json> value;
    // Why the body is not JSON the interface takes; `field` names a key given twice.
    std::string field;
    std::string message;
};

json_parse parse_json_body(std::string_view body);

// The value as JSON text, cut to max_excerpt_bytes at a character boundary ("…" marks the
// cut); invalid UTF-8 in a string is replaced.
std::string excerpt(const nlohmann::json& value);

}  // namespace mphi::web
