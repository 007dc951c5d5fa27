#pragma once

#include <optional>
#include <string>

#include "mphi/mphi.hpp"

namespace mphi {

// What mphi --check has to say of the input file, read as a run reads it but without
// creating it when it is missing: the reading's notes ("note: ...") and the section's
// warnings ("warning: <field>: ..."), one a line, for standard output.
struct input_check {
    std::string text;                     // for standard output, each line ended by \n
    std::optional<analysis_error> error;  // a reading error: the run's report instead
    int exit_status = 0;                  // 0 when the file was read
};

// Analyses nothing and creates no file. A missing file is said in the text, status 1.
input_check check_input_file(const std::string& name);

}  // namespace mphi
