#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace mphi {

// The bytes of one error report, composed without allocation so that the floating-point
// fault handler can use it.
struct report_bytes {
    std::array<char, 1400> bytes{};
    std::size_t size = 0;
    std::string_view text() const { return {bytes.data(), size}; }
};

// An empty line, "run-time error " with the letter and number, ": OPERATION(file)" for a
// file error or ": MATH" for an arithmetic one, then "- " and the message, all CR LF.
report_bytes report_text(char letter, int number, std::string_view operation,
                         std::string_view file_name, std::string_view message);

// Writes the report to standard error, closes every open file with its buffered records
// and ends the process with exit status 1.
[[noreturn]] void runtime_error_report(char letter, int number, std::string_view operation,
                                       std::string_view file_name, std::string_view message);

// Closes every open file and ends the process with the given status. A write that fails
// while the files are closed is reported (the CLOSE form) and turns a normal end into
// exit status 1, for the results are then incomplete. A run that a signal interrupted
// then ends by that signal, after its notice (fileio/interrupts.hpp).
[[noreturn]] void end_run(int status);

}  // namespace mphi
