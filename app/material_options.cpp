/*
 * Turns option values into fields of program_options; a setter returns the problem's text, or
 * nothing when it takes the value. Setters also mark what was named, and settle_material_options
 * judges the hoop marks after the last option, so their order does not matter.
 */
#include "app/material_options.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace mphi {

std::optional<std::string> no_tension(program_options& o, std::string_view) {
    o.full_setting_named = true;
    o.materials.tension = false;
    return std::nullopt;
}

std::optional<std::string> store_count(int& target, std::string_view value) {
    const std::string text(value);
    // strtol alone would take leading spaces, a sign or trailing text; "+4" and "4x" are refused
    // here.
    const bool digits_only =
        !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    errno = 0;
    const long n = digits_only ? std::strtol(text.c_str(), nullptr, 10) : 0;
    if (!digits_only || errno == ERANGE || n < 1 || n > INT_MAX) {
        return "\"" + text + "\" is not a whole number of 1 or more";
    }
    target = static_cast<int>(n);
    return std::nullopt;
}

std::optional<std::string> bars_per_row(program_options& o, std::string_view value) {
    o.full_setting_named = true;
    o.hoops_named = true;
    o.hoop_parts |= 32u;
    o.bars_per_row.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        int n = 0;
        // After the last comma the length npos - start is huge and substr stops at the end; an
        // empty piece, as in "4,,2", is refused.
        if (std::optional<std::string> problem = store_count(n, value.substr(start, comma - start))) {
            return problem;
        }
        o.bars_per_row.push_back(n);
        if (comma == std::string_view::npos) return std::nullopt;
        start = comma + 1;
    }
}

std::optional<std::string> confinement_rule_option(program_options& o, std::string_view value) {
    o.full_setting_named = true;
    o.hoops_named = true;
    if (value == "surface") o.rule = confinement_rule::surface;
    else if (value == "minimum") o.rule = confinement_rule::minimum;
    else if (value == "mean") o.rule = confinement_rule::mean;
    else return std::string(1, '"').append(value).append("\" is not surface, minimum or mean");
    return std::nullopt;
}

std::optional<std::string> settle_material_options(program_options& options) {
    // 63 is six bits together, 32 being the one from bars_per_row; the rule sets hoops_named but
    // no bit, so alone it is refused.
    if (options.hoops_named && options.hoop_parts != 63u) {
        return "hoops need --hoop-diameter, --hoop-spacing, --hoop-legs-x, --hoop-legs-y, "
               "--hoop-yield-strength and --bars-per-row together";
    }
    return std::nullopt;
}

}  // namespace mphi
