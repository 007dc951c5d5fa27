#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "mphi/error_codes.hpp"

namespace mphi {

// The bytes of one error report, composed without allocation so that a signal handler or
// a run out of memory can still write it.
struct report_bytes {
    std::array<char, 1400> bytes{};
    std::size_t size = 0;
    std::string_view text() const { return {bytes.data(), size}; }
};

// An empty line, "run-time error " with the letter and number, ": OPERATION(file)" for a
// file error or ": MATH" for an arithmetic one, then "- " and the message, all CR LF.
report_bytes report_text(char letter, int number, std::string_view operation,
                         std::string_view file_name, std::string_view message);
// The same with the code's letter and number (an operation of its own, such as CLOSE for a
// WRITE fault met at closing, may stand in for the table's).
report_bytes report_text(error_code code, std::string_view operation, std::string_view file_name,
                         std::string_view message);

}  // namespace mphi
