/*
 * Translates cracking kinds, yield limits and error codes to their text names and back. For the
 * two enumerations the text stands only in a switch, and the way back searches an array by calling
 * name_of; error codes take both directions from their table. A name that matches nothing gives
 * nullopt.
 */
#include <array>

#include "mphi/mphi.hpp"

namespace mphi {
namespace {

// A new kind must be added here as well as to the switch in name_of, or its name could be written
// but not read back.
constexpr std::array all_cracking_kinds{cracking_kind::found, cracking_kind::load_above_crack_limit,
                                        cracking_kind::cracked_through_by_tension,
                                        cracking_kind::no_tension};
constexpr std::array all_yield_limits{yield_limit::bottom_bars_yield,
                                      yield_limit::top_face_peak_strain};

template <class E, std::size_t n>
std::optional<E> named(const std::array<E, n>& all, std::string_view name) {
    for (E value : all) {
        if (name_of(value) == name) return value;
    }
    return std::nullopt;
}

}  // namespace

std::string_view name_of(cracking_kind kind) {
    switch (kind) {
        case cracking_kind::found: return "found";
        case cracking_kind::load_above_crack_limit: return "load_above_crack_limit";
        case cracking_kind::cracked_through_by_tension: return "cracked_through_by_tension";
        case cracking_kind::no_tension: return "no_tension";
    }
    // Reached only by a value outside the cases above, which gets an empty name.
    return {};
}

// First yield of the bottom bars is the steel's; the top face at its peak strain, the
// concrete's.
std::string_view name_of(yield_limit limit) {
    switch (limit) {
        case yield_limit::bottom_bars_yield: return "steel";
        case yield_limit::top_face_peak_strain: return "concrete";
    }
    return {};
}

std::string_view name_of(error_code code) { return entry_of(code).name; }

template <>
std::optional<cracking_kind> from_name<cracking_kind>(std::string_view name) {
    return named(all_cracking_kinds, name);
}

template <>
std::optional<yield_limit> from_name<yield_limit>(std::string_view name) {
    // The names are those of name_of, not of the enumerators: "steel" gives bottom_bars_yield.
    return named(all_yield_limits, name);
}

template <>
std::optional<error_code> from_name<error_code>(std::string_view name) {
    for (const error_code_entry& e : error_code_table()) {
        if (e.name == name) return e.code;
    }
    return std::nullopt;
}

}  // namespace mphi
