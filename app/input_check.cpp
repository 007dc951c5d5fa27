#include "app/input_check.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/error_report.hpp"
#include "mphi/input_file.hpp"
#include "mphi/mphi.hpp"

namespace mphi {

int check_input_file(const std::string& name) {
    std::error_code ignored;
    if (!std::filesystem::exists(name, ignored) && !std::filesystem::is_symlink(name, ignored)) {
        std::printf(
            "%s: no such file. A run creates it empty, reads no number and stops with "
            "M6201: fc is 0 because the file gave no numbers.\n",
            name.c_str());
        return 1;
    }
    const input_reading reading = read_input(name);
    if (reading.error) {
        const analysis_error& e = *reading.error;
        runtime_error_report(e.letter(), e.number(), e.operation, e.file_name, e.message);
    }
    for (const std::string& note : reading.notes) std::printf("note: %s\n", note.c_str());
    const std::vector<section_warning> warnings = check_section(*reading.section);
    for (const section_warning& w : warnings) {
        std::printf("warning: %s: %s\n", w.field.c_str(), w.message.c_str());
    }
    if (reading.notes.empty() && warnings.empty()) {
        std::printf("%s: read as it is written; no warnings\n", name.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace mphi
