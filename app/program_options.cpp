/*
 * Turns the command line into a program_options value or a refusal in words, driven by one
 * constant table. For each argument parse_program_options finds the table entry by name, works out
 * where the value comes from and calls the entry's function, which stores it. Checks that depend
 * on which options came together wait until the loop is done: first the entries that stand alone,
 * then the two settle functions. The usage and help texts are built from the same table, so an
 * entry added there is parsed and listed at once.
 */
#include "app/program_options.hpp"

#include <array>
#include <vector>

#include "app/full_response_options.hpp"
#include "app/material_options.hpp"

namespace mphi {
namespace {

using store = std::optional<std::string> (*)(program_options&, std::string_view value);

// One row of the table. The texts are views of string literals, so the table owns no memory and
// entries can be pointed to for the whole run.
struct option_entry {
    std::string_view name;        // without the leading "--"
    // Emptiness decides the parsing as well: an entry without a value name refuses "=", and one
    // with a value name must get a value.
    std::string_view value_name;  // empty for a flag, else how the help names the value
    std::string_view help;
    bool stands_alone;            // refused together with any other option
    // A plain function pointer, so the lambdas in the table cannot capture anything. A flag's
    // function is called with an empty value; nullopt means the option was accepted.
    store apply;                  // stores the option; a problem with its value, if any
};

// A setting of --full: a number, stored in the field the member pointer names.
template <double full_response_settings::*field>
std::optional<std::string> full_setting(program_options& o, std::string_view value) {
    // Set before the number is read, which is harmless when the number is refused, because
    // parse_program_options then discards the whole value.
    o.full_setting_named = true;
    return store_number(o.full_settings.*field, value);
}

// The same for a strain hardening setting, which goes into hardening_given and not into
// full_settings. The field is a template argument, so each instantiation is an ordinary function
// that fits the table's pointer type.
template <double hardening_settings::*field>
std::optional<std::string> hardening_setting(program_options& o, std::string_view value) {
    o.full_setting_named = true;
    o.hardening_named = true;
    // Each of these three settings leaves its own bit, so a later check can tell which of them are
    // missing: onset strain and ultimate strength without the ultimate strain give 1 | 4 = 5. The
    // exponent sets no bit, since its help line gives it a default.
    if constexpr (field == &hardening_settings::onset_strain) o.hardening_parts |= 1u;
    if constexpr (field == &hardening_settings::ultimate_strain) o.hardening_parts |= 2u;
    if constexpr (field == &hardening_settings::ultimate_strength) o.hardening_parts |= 4u;
    return store_number(o.hardening_given.*field, value);
}

// The order here is the order of the usage line and the help. The size must equal the number of
// entries: with a smaller one the table does not compile, with a larger one an empty entry would
// show up in the help as a bare "--".
const std::array<option_entry, 25> option_table{{
    {"help", "", "list the options and end", false,
     [](program_options& o, std::string_view) -> std::optional<std::string> {
         o.help = true;
         return std::nullopt;
     }},
    {"check", "",
     "read input_2.txt and print its reading notes and the section's warnings; analyse "
     "nothing and write no file (exit status 0 when the file was read, 1 when not)",
     true,
     [](program_options& o, std::string_view) -> std::optional<std::string> {
         o.check = true;
         return std::nullopt;
     }},
    {"interaction", "",
     "also write interaction.csv: the section's interaction diagram (first yield, nominal, "
     "peak and ultimate) for both directions of bending (41 loads from the tension to the "
     "compression capacity, and the labelled points), one row a point; output.txt and "
     "mom_curv.txt are as without it",
     false,
     [](program_options& o, std::string_view) -> std::optional<std::string> {
         o.interaction = true;
         return std::nullopt;
     }},
    {"full", "",
     "also follow the response beyond first yield to its ultimate point and write "
     "full_response.csv and full_response.txt beside the result files (the settings below)",
     false,
     [](program_options& o, std::string_view) -> std::optional<std::string> {
         o.full = true;
         return std::nullopt;
     }},
    {"spalling-strain", "STRAIN", "with --full: the cover concrete is gone at this strain (0.006)",
     false, full_setting<&full_response_settings::spalling_strain>},
    {"concrete-ultimate-strain", "STRAIN",
     "with --full: the ultimate strain at the top face (K = 1) or the core's top edge (0.004, or "
     "eps_cu of the hoops)",
     false,
     [](program_options& o, std::string_view value) -> std::optional<std::string> {
         o.concrete_ultimate_strain_named = true;
         return full_setting<&full_response_settings::concrete_ultimate_strain>(o, value);
     }},
    {"steel-strain-limit", "STRAIN",
     "with --full: the bottom bars' tension at which the response ends (0.06, or the hardening's "
     "ultimate strain where smaller)",
     false,
     [](program_options& o, std::string_view value) -> std::optional<std::string> {
         o.full_setting_named = true;
         // Read into a local first, so that the limit is assigned only once store_number has
         // accepted the value.
         double limit = 0;
         if (std::optional<std::string> problem = store_number(limit, value)) return problem;
         o.full_settings.steel_strain_limit = limit;
         return std::nullopt;
     }},
    {"strength-drop", "FRACTION",
     "with --full: the response ends where the moment falls below this fraction of its largest (0.8)",
     false, full_setting<&full_response_settings::strength_drop>},
    {"hardening-onset-strain", "STRAIN", "with --full: strain hardening of the steel from this strain",
     false, hardening_setting<&hardening_settings::onset_strain>},
    {"hardening-ultimate-strain", "STRAIN", "with --full: the strain where the steel reaches fsu",
     false, hardening_setting<&hardening_settings::ultimate_strain>},
    {"hardening-ultimate-strength", "MPA", "with --full: fsu, the steel's ultimate strength", false,
     hardening_setting<&hardening_settings::ultimate_strength>},
    {"hardening-exponent", "P", "with --full: the exponent of the hardening curve (2)", false,
     hardening_setting<&hardening_settings::exponent>},
    {"steel-modulus", "MPA", "with --full: Es, the steel's modulus (205000)", false,
     material_setting<&material_settings::steel_modulus>},
    {"concrete-modulus", "MPA", "with --full: Ec, the concrete's modulus (5000 fc^0.5)", false,
     material_setting<&material_settings::concrete_modulus>},
    {"tensile-strength", "MPA", "with --full: ft, the concrete's tensile strength (0.36 (fc - 8)^(2/3))",
     false, material_setting<&material_settings::tensile_strength>},
    {"no-tension", "", "with --full: the concrete carries no tension (no cracking point)", false,
     no_tension},
    {"peak-strain", "STRAIN", "with --full: eps_c0, the strain at the peak of unconfined concrete (0.002)",
     false, material_setting<&material_settings::peak_strain>},
    {"hoop-diameter", "MM", "with --full: K and eps_cu from rectangular hoops of this diameter "
     "(with the other hoop options and --bars-per-row)", false, hoop_value<&hoops::diameter, 1u>},
    {"hoop-spacing", "MM", "with --full: the hoops' spacing, centre to centre", false,
     hoop_value<&hoops::spacing, 2u>},
    {"hoop-legs-x", "N", "with --full: the hoop legs running along the width", false,
     hoop_value<&hoops::legs_x, 4u>},
    {"hoop-legs-y", "N", "with --full: the hoop legs running along the depth", false,
     hoop_value<&hoops::legs_y, 8u>},
    {"hoop-yield-strength", "MPA", "with --full: fyh, the hoops' yield strength", false,
     hoop_value<&hoops::yield_strength, 16u>},
    {"hoop-ultimate-strain", "STRAIN", "with --full: the hoops' strain at their maximum stress (0.10)",
     false, hoop_value<&hoops::ultimate_strain, 0u>},
    {"bars-per-row", "N,N,...", "with --full and hoops: the bars of each listed row, in the order of "
     "the rows in the input", false, bars_per_row},
    {"confinement-rule", "RULE", "with --full and hoops: surface, minimum or mean (surface)", false,
     confinement_rule_option},
}};

// Exact match only: a shortened name is not found. The pointer returned refers to the table
// itself, so two lookups of one name give the same address, which the check for repeated options
// relies on. Null when no entry has the name.
const option_entry* entry_named(std::string_view name) {
    for (const option_entry& e : option_table) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

// "--name" (appended, not concatenated: GCC 12 warns falsely on "--" + string).
std::string dashed(std::string_view name) {
    std::string text("--");
    text.append(name);
    return text;
}

// The option as it is typed, for the help and the refusals: "--full" for a flag,
// "--hoop-spacing=MM" for an option with a value.
std::string option_text(const option_entry& e) {
    std::string text = dashed(e.name);
    if (!e.value_name.empty()) text.append("=").append(e.value_name);
    return text;
}

}  // namespace

// Stops at the first problem in the order of the arguments. An empty list is accepted and gives
// the default options.
option_parsing parse_program_options(std::span<const std::string_view> arguments) {
    program_options options;
    std::vector<const option_entry*> given;
    // Carries no options, so a half-filled program_options never reaches the caller.
    auto refused = [](std::string problem) { return option_parsing{std::nullopt, std::move(problem)}; };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Refuses a bare "--" too, as well as anything with a single dash.
        if (argument.substr(0, 2) != "--" || argument.size() == 2) {
            return refused("unexpected argument \"" + std::string(argument) + "\"");
        }
        // The first "=" ends the name and later ones belong to the value. In "--hoop-spacing=150"
        // it is at index 14, so the name is the 12 characters from index 2 and the value starts at
        // 15.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(2, equals == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : equals - 2);
        const option_entry* entry = entry_named(name);
        if (!entry) return refused("unknown option " + dashed(name));
        // A repeated option is refused even when both values agree, and before its second value is
        // looked at.
        for (const option_entry* earlier : given) {
            if (earlier == entry) return refused(dashed(name) + " given twice");
        }
        std::string_view value;
        if (entry->value_name.empty()) {
            // Even "--full=" with nothing after the sign is refused.
            if (equals != std::string_view::npos) {
                return refused(dashed(name) + " takes no value");
            }
        } else if (equals != std::string_view::npos) {
            // May be empty, as in "--hoop-spacing="; the entry's function then judges the empty
            // text.
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            // Advancing i consumes the next argument, so the loop does not read it again as an
            // option. In "--hoop-spacing --full" the text "--full" is therefore the value.
            value = arguments[++i];
        } else {
            return refused(dashed(name) + " needs a value (" +
                           option_text(*entry) + ")");
        }
        if (const std::optional<std::string> problem = entry->apply(options, value)) {
            return refused(option_text(*entry) + ": " + *problem);
        }
        given.push_back(entry);
    }
    // Checked after the loop because the order is free: "--check --full" and "--full --check" are
    // refused alike. A bad value anywhere is reported before this.
    for (const option_entry* entry : given) {
        if (entry->stands_alone && given.size() > 1) {
            return refused(dashed(entry->name) + " stands alone");
        }
    }
    // The settle functions need the complete set of options, as one option may depend on another
    // that comes later on the command line.
    if (std::optional<std::string> problem = settle_full_response(options)) return refused(*problem);
    if (std::optional<std::string> problem = settle_material_options(options)) return refused(*problem);
    return {options, {}};
}

std::string usage_line() {
    std::string line = "usage: mphi";
    for (const option_entry& e : option_table) line += " [" + option_text(e) + "]";
    return line;
}

std::string help_text() {
    std::string text = usage_line() + "\n\n";
    text +=
        "Without options mphi reads input_2.txt in the current folder and writes output.txt "
        "and mom_curv.txt there.\n\n";
    // Each help text is printed as one unwrapped line, indented below its option.
    for (const option_entry& e : option_table) {
        text += "  " + option_text(e) + "\n      " + std::string(e.help) + "\n";
    }
    return text;
}

}  // namespace mphi
