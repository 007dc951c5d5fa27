#pragma once

#include <string_view>

#include "mphi/error_codes.hpp"

namespace mphi {

// Writes the report to standard error, closes every open file with its buffered records
// and ends the process with exit status 1.
[[noreturn]] void runtime_error_report(error_code code, std::string_view operation,
                                       std::string_view file_name, std::string_view message);

// Closes every open file and ends the process with the given status. A write that fails
// while the files are closed is reported (the CLOSE form) and turns a normal end into
// exit status 1, for the results are then incomplete. A run that a signal interrupted
// then ends by that signal, after its notice (app/interrupts.hpp).
[[noreturn]] void end_run(int status);

}  // namespace mphi
