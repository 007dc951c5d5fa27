#include "app/interaction_file.hpp"

#include <string>

#include "app/error_report.hpp"
#include "fileio/text_file.hpp"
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
        // Reported as the result files' writes are: a full disk, a quota or the file-size
        // limit is F6422, any other refusal F6421, with the system's own words.
        const file_fault fault = write_fault(failure->error, interaction_file_name);
        runtime_error_report(fault.code, fault.operation, fault.file_name, fault.message);
    }
}

}  // namespace mphi
