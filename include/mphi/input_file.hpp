#pragma once

// An input file read as the program reads "input_2.txt": one number per record, at most
// 20 of them (see the README for the forms), from a path or from bytes held in memory.

#include <optional>
#include <string>
#include <string_view>

#include <mphi/mphi.hpp>

namespace mphi {

// Either the section or the error (F with the READ or OPEN operation, naming the file).
struct input_reading {
    std::optional<section_input> section;
    std::optional<analysis_error> error;
};

// The file at the path, read through a handle of its own; it is neither created nor written.
input_reading read_input(const std::string& path);

// The same reading of the file's bytes; file_name is the name the errors give the file.
input_reading read_input_bytes(std::string_view bytes, std::string_view file_name);

}  // namespace mphi
