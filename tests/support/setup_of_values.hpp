#pragma once

#include <cstdio>
#include <cstdlib>

#include "analysis/model_setup.hpp"
#include "fileio/input_reading.hpp"
#include "numerics/float_faults.hpp"

namespace mphi {

// The set-up of the numbers of an input file, for sections that must set up: anything else
// is a mistake of the caller, which ends the process with its message.
inline model_setup setup_of_values(const input_values& input) {
    const analysis_scope scope;
    setup_outcome outcome = set_up_model(section_of_values(input), {}, row_count_error(input, "input_2.txt"));
    if (outcome.error) {
        std::fprintf(stderr, "the section does not set up: %s %s\n", outcome.error->code_text().c_str(),
                     outcome.error->message.c_str());
        std::abort();
    }
    return outcome.setup;
}

}  // namespace mphi
