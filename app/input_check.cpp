/*
 * Turns the reading of an input file into the text, error and exit status that the caller prints
 * and returns. A missing file or a reading error ends it early, before the section is checked for
 * warnings.
 */
#include "app/input_check.hpp"

#include <filesystem>
#include <system_error>

#include "mphi/input_file.hpp"

namespace mphi {

input_check check_input_file(const std::string& name) {
    input_check check;
    std::error_code ignored;
    // A link whose target is missing fails exists but passes is_symlink, so it goes on to
    // read_input.
    if (!std::filesystem::exists(name, ignored) && !std::filesystem::is_symlink(name, ignored)) {
        check.text = name +
                     ": no such file. A run creates it empty, reads no number and stops with "
                     "M6201: fc is 0 because the file gave no numbers.\n";
        check.exit_status = 1;
        return check;
    }
    const input_reading reading = read_input(name);
    if (reading.error) {
        check.error = reading.error;
        check.exit_status = 1;
        return check;
    }
    for (const std::string& note : reading.notes) check.text += "note: " + note + "\n";
    const std::vector<section_warning> warnings = check_section(*reading.section);
    for (const section_warning& w : warnings) {
        check.text += "warning: " + w.field + ": " + w.message + "\n";
    }
    if (reading.notes.empty() && warnings.empty()) {
        check.text = name + ": read as it is written; no warnings\n";
    }
    return check;
}

}  // namespace mphi
