#include "app/interaction_file.hpp"

#include <cerrno>
#include <string>

#include "app/error_report.hpp"
#include "mphi/interaction.hpp"
#include "mphi/interaction_csv.hpp"
#include "runtime/whole_file.hpp"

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
    const auto failure = write_whole_file(interaction_file_name, text);
    if (failure) {
        const bool full = failure->error == ENOSPC || failure->error == EFBIG;
        const error_code_entry& e = entry_of(full ? error_code::disk_full : error_code::write_refused);
        runtime_error_report(e.letter, e.number, e.operation, interaction_file_name,
                             std::string(e.description));
    }
}

}  // namespace mphi
