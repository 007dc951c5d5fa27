/*
 * Reads the number of an option and, once all are read, settles the options that depend on each
 * other. Both functions return nullopt on success and the message of the refusal otherwise.
 */
#include "app/full_response_options.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace mphi {

std::optional<std::string> store_number(double& target, std::string_view value) {
    const std::string text(value);
    char* end = nullptr;
    errno = 0;
    const double v = text.empty() ? NAN : std::strtod(text.c_str(), &end);
    // "12mm" fails because end stops at the m, "1e999" by ERANGE; target then keeps its old value.
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) {
        return "\"" + text + "\" is not a finite number";
    }
    target = v;
    return std::nullopt;
}

std::optional<std::string> settle_full_response(program_options& options) {
    if (options.full_setting_named && !options.full) {
        return "the settings of the response beyond yield need --full";
    }
    if (!options.hardening_named) return std::nullopt;
    const hardening_settings& h = options.hardening_given;
    if (options.hardening_parts != 7u) {
        return "hardening needs --hardening-onset-strain, --hardening-ultimate-strain and "
               "--hardening-ultimate-strength together";
    }
    options.full_settings.hardening = h;
    return std::nullopt;
}

}  // namespace mphi
