#pragma once

// The program's command-line options, read into a value: nothing here touches a file,
// prints or ends the process.
//
// Every option is one entry of the option table (program_options.cpp): its name, the name
// of its value (none for a flag), its help line, whether it must stand alone, and the
// function that stores it in program_options. A flag is written "--name". An option with a
// value is written "--name=value" or "--name value" (the next argument is the value, even
// when it begins with "-", so that "--load -300" works). Options may come in any order and
// combine, except one that stands alone; an option given twice is refused, and so is any
// argument that is no option. Adding an option is adding a field below and an entry to the
// table.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "mphi/full_response.hpp"

namespace mphi {

struct program_options {
    bool help = false;   // --help: list the options and end
    bool check = false;  // --check: read and check input_2.txt, analyse nothing
    bool interaction = false;  // --interaction: also write interaction.csv
    // --full: the response beyond first yield, with its settings (--spalling-strain ...,
    // app/full_response_options.hpp); their values are judged once the input is read.
    bool full = false;
    full_response_settings full_settings;
    hardening_settings hardening_given;  // the hardening options as given
    bool hardening_named = false;
    unsigned hardening_parts = 0;  // given: 1 onset strain, 2 ultimate strain, 4 ultimate strength
    bool full_setting_named = false;
};

struct option_parsing {
    std::optional<program_options> options;  // the options, or nothing when refused
    std::string problem;                     // why they were refused, in a few words
};

// Reads the arguments after the program's name.
option_parsing parse_program_options(std::span<const std::string_view> arguments);

// "usage: mphi [--help] [--check]", one line without a line end.
std::string usage_line();

// The usage line, then one line per option with its help; ends with a line end.
std::string help_text();

}  // namespace mphi
