#include "app/interaction_file.hpp"

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/error_report.hpp"
#include "mphi/interaction.hpp"
#include "mphi/interaction_csv.hpp"

namespace mphi {

void write_interaction_file(const section_input& section, const full_response_settings& beyond_yield,
                            const std::atomic<bool>* cancel) {
    interaction_options options;
    options.beyond_yield = beyond_yield;
    options.materials = beyond_yield.materials;
    options.cancel = cancel;
    const interaction_diagram diagram = interaction(section, options);
    if (diagram.error || diagram.cancelled) return;
    const std::string text = interaction_csv_text(diagram);
    const std::string partial = std::string(".") + interaction_file_name + ".partial";

    std::FILE* file = std::fopen(partial.c_str(), "wb");
    bool written = file != nullptr;
    int why = errno;
    if (written) {
        written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        written = std::fflush(file) == 0 && written;
        why = errno;
        written = std::fclose(file) == 0 && written;
    }
    if (written) {
        written = std::rename(partial.c_str(), interaction_file_name) == 0;
        why = errno;
    }
    if (!written) {
        std::remove(partial.c_str());
        const bool full = why == ENOSPC || why == EFBIG;
        const error_code_entry& e = entry_of(full ? error_code::disk_full : error_code::write_refused);
        runtime_error_report(e.letter, e.number, e.operation, interaction_file_name,
                             std::string(e.description));
    }
}

}  // namespace mphi
