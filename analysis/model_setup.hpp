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

// F6700 for the first field, in the order of the input file, that holds NaN or an
// infinity: refused before any value is formed from it.
std::optional<analysis_error> non_finite_field(const section_input& section);

struct setup_outcome {
    model_setup setup;
    std::optional<analysis_error> error;  // a fault of the set-up, or F6601
};

// Builds the property records, the bar rows, the strip ordinates and the committed state
// tables from the section, in the order in which each needs the others: a fault stops the
// set-up where it arises, and the number of bar rows is checked (F6601) only after the
// properties and the depths are formed; there a reader's F6601 (bar_row_count_error) is
// the error.
// The material settings take the place of the values formed from the section; one that
// cannot be used is refused (F6701) before anything is formed.
setup_outcome set_up_model(const section_input& section, const material_settings& materials = {},
                           const std::optional<analysis_error>& bar_row_count_error = std::nullopt);

// The first-yield analysis of a set-up section, as analyse runs it: the sequence, whether it
// was cancelled, and a search's error naming the capacity it was asked to pass. The caller
// holds the analysis scope; the tables keep the last curve point's states.
void run_first_yield_analysis(const section_input& section, const material_settings& materials,
                              model_setup& setup, analysis_result& result);

// The refusal of material settings for this section, if any: a given value that is not a
// positive finite number (within single precision where it is held so), a tensile
// strength given with no tension, a given Ec not above both secant moduli fc / eps_c0 and
// K fc / eps_cc.
std::optional<analysis_error> material_settings_refusal(const section_input& section,
                                                        const material_settings& materials);

}  // namespace mphi
