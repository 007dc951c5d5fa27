#pragma once

#include <optional>

#include "mphi/mphi.hpp"
#include "section/section.hpp"

namespace mphi {

struct model_setup {
    double axial_load;  // N
    section_model model;
    state_tables tables;
};

struct setup_outcome {
    model_setup setup;
    std::optional<analysis_error> error;  // a fault of the set-up, or F6601
};

// Builds the property records, the bar rows, the strip ordinates and the committed state
// tables from the section, in the order in which each needs the others: a fault stops the
// set-up where it arises, and the number of bar rows is checked (F6601) only after the
// properties and the depths are formed; there a reader's F6601 (bar_row_count_error) is
// the error.
setup_outcome set_up_model(const section_input& section,
                           const std::optional<analysis_error>& bar_row_count_error = std::nullopt);

}  // namespace mphi
