#include "app/full_response_options.hpp"

#include <cerrno>
#include <cstdlib>

namespace mphi {
namespace {

analysis_error refused(const std::string& option, const std::string& why) {
    return refused_setting(option, why);
}

// A whole argument read as a finite double, or nothing.
std::optional<double> number_of(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
    return v;
}

}  // namespace

request_reading read_program_request(const std::vector<std::string>& arguments) {
    request_reading reading;
    program_request& r = reading.request;
    full_response_settings& s = r.settings;
    std::optional<double> onset, ultimate_strain, ultimate_strength;
    double exponent = 2.0;
    bool hardening_named = false;
    bool setting_named = false;
    struct numeric_option {
        const char* name;
        std::optional<double>* target_optional;
        double* target;
        bool hardening;
    };
    std::optional<double> steel_limit;
    const numeric_option options[] = {
        {"--spalling-strain", nullptr, &s.spalling_strain, false},
        {"--concrete-ultimate-strain", nullptr, &s.concrete_ultimate_strain, false},
        {"--steel-strain-limit", &steel_limit, nullptr, false},
        {"--strength-drop", nullptr, &s.strength_drop, false},
        {"--hardening-onset-strain", &onset, nullptr, true},
        {"--hardening-ultimate-strain", &ultimate_strain, nullptr, true},
        {"--hardening-ultimate-strength", &ultimate_strength, nullptr, true},
        {"--hardening-exponent", nullptr, &exponent, true},
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--full") {
            r.full = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const numeric_option* option = nullptr;
        for (const numeric_option& o : options) {
            if (name == o.name) option = &o;
        }
        if (option == nullptr) {
            reading.error = refused(argument, "not an option of mphi (--full and its settings)");
            return reading;
        }
        std::string text;
        if (equals != std::string::npos) {
            text = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            text = arguments[++i];
        } else {
            reading.error = refused(name, "a number must follow");
            return reading;
        }
        const std::optional<double> v = number_of(text);
        if (!v) {
            reading.error = refused(name, "\"" + text + "\" is not a number");
            return reading;
        }
        if (option->target != nullptr) *option->target = *v;
        if (option->target_optional != nullptr) *option->target_optional = *v;
        hardening_named = hardening_named || option->hardening;
        setting_named = true;
    }
    if (setting_named && !r.full) {
        reading.error = refused("--full", "the settings of the response beyond yield need it");
        return reading;
    }
    s.steel_strain_limit = steel_limit;
    if (hardening_named) {
        if (!onset || !ultimate_strain || !ultimate_strength) {
            reading.error = refused("--hardening-onset-strain",
                                    "hardening needs its onset strain, ultimate strain and "
                                    "ultimate strength together");
            return reading;
        }
        s.hardening = hardening_settings{*onset, *ultimate_strain, *ultimate_strength, exponent};
    }
    return reading;
}

}  // namespace mphi
