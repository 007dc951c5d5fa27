#pragma once

#include <atomic>

#include "mphi/full_response.hpp"
#include "mphi/mphi.hpp"

namespace mphi {

// The file of `mphi --interaction`.
inline constexpr const char* interaction_file_name = "interaction.csv";

// Computes the section's interaction diagram on every core and writes its CSV text
// (mphi/interaction_csv.hpp) to interaction.csv in the working folder as a whole file
// (runtime/whole_file.hpp: a partial file beside it, renamed into place), so that a
// failure never leaves half a file. Nothing is written when the cancel flag stops the
// diagram, or when the diagram itself stops (a section that the analysis refuses reports
// that already). A write that fails ends the run with its WRITE report (F6422 when the
// disk is full or the file-size limit is reached, F6421 otherwise). The response
// beyond yield at each load follows `beyond_yield`, and every analysis its material settings
// (its cancel is not read).
void write_interaction_file(const section_input& section, const full_response_settings& beyond_yield,
                            const std::atomic<bool>* cancel);

}  // namespace mphi
