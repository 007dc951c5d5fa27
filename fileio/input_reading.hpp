#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/record_reader.hpp"
#include "fileio/text_file.hpp"
#include "mphi/input_file.hpp"
#include "mphi/mphi.hpp"

namespace mphi {

inline constexpr std::size_t input_capacity = 20;

// The numbers of the input file by position (1 ... 20 are elements 0 ... 19), 0 where
// nothing was read, with the record (line) each one came from.
struct input_values {
    std::array<double, input_capacity> values{};
    std::array<long, input_capacity> records{};
};

struct values_reading {
    input_values input;
    std::size_t count = 0;                // values read, null values included
    std::vector<std::string> notes;       // what a record held beside its number
    std::optional<analysis_error> error;  // a READ fault, or F6600
};

// Where the input's values come from: an open file, or bytes held in memory.
class value_source {
public:
    virtual ~value_source() = default;
    // Nothing is left to read (for a stream: it gave its end).
    virtual bool at_end() = 0;
    // The next value of the record reader, consuming its record through the line end.
    virtual read_result next_value() = 0;
    // The record (line) the next byte belongs to.
    virtual long next_record() const = 0;
};

// Reads one number per record until the end of the input; a null value leaves its position
// at 0. A number beyond the twentieth stops the reading (F6600) before anything is computed.
// The errors name the file by file_name.
values_reading read_input_values(value_source& input, std::string_view file_name);

// Position 10 rounded to the nearest whole number, halves away from zero.
double row_count(double position_10);

// Why the bar-row count cannot be used, or nothing when it lies in 1 ... 10.
std::optional<std::string> row_count_problem(const input_values& input);

// The section the positions give: load, fc, K, fy, b, h, bottom, top and side cover, the
// number of rows m, then the m row areas (none when the count cannot be used).
section_input section_of_values(const input_values& input);

// The F6601 of a count that cannot be used, naming the file, for the analysis to report
// where the program checks it.
std::optional<analysis_error> row_count_error(const input_values& input, std::string_view file_name);
// The notes of the positions: values missing for the section the file describes, numbers
// after it that nothing reads, a number of bar rows that is not whole (input_reading).
std::vector<std::string> position_notes(const values_reading& reading);

// The input through an open file (its name goes into the errors).
input_reading read_section_input(text_file& input);

}  // namespace mphi
