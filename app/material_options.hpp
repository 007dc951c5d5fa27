#pragma once

// The material settings and the hoops of `mphi --full` beside the program's option table
// (program_options.cpp): how their values are read and how they come together. The values
// themselves are judged by the library (F6701) once the input is read.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "app/full_response_options.hpp"
#include "app/program_options.hpp"

namespace mphi {

// A material setting: a number into the field the member pointer names.
template <std::optional<double> material_settings::*field>
std::optional<std::string> material_setting(program_options& o, std::string_view value) {
    o.full_setting_named = true;
    double v = 0;
    if (std::optional<std::string> problem = store_number(v, value)) return problem;
    o.materials.*field = v;
    return std::nullopt;
}

std::optional<std::string> no_tension(program_options& o, std::string_view value);

// A whole number 1 or more, or why not.
std::optional<std::string> store_count(int& target, std::string_view value);

// A value of the hoops (a number, or a count for the legs); part is its bit in hoop_parts
// (0: an optional one).
template <auto field, unsigned part>
std::optional<std::string> hoop_value(program_options& o, std::string_view value) {
    o.full_setting_named = true;
    o.hoops_named = true;
    o.hoop_parts |= part;
    auto& target = o.hoops_given.*field;
    if constexpr (std::is_same_v<std::remove_reference_t<decltype(target)>, int>) {
        return store_count(target, value);
    } else {
        return store_number(target, value);
    }
}

// "4,2,4": whole numbers of 1 or more, separated by commas.
std::optional<std::string> bars_per_row(program_options& o, std::string_view value);

// "surface", "minimum" or "mean".
std::optional<std::string> confinement_rule_option(program_options& o, std::string_view value);

// After every option is read: the hoops need their diameter, spacing, legs both ways,
// yield strength and the bars per row together, and the rule needs hoops.
std::optional<std::string> settle_material_options(program_options& options);

}  // namespace mphi
