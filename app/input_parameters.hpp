#pragma once

#include <array>
#include <optional>
#include <string>

#include "fileio/text_file.hpp"
#include "section/section.hpp"

namespace mphi {

inline constexpr std::size_t input_capacity = 20;

// The numbers of the input file by position (1 ... 20 are elements 0 ... 19), 0 where
// nothing was read, with the record (line) each one came from.
struct input_values {
    std::array<double, input_capacity> values{};
    std::array<long, input_capacity> records{};
};

// Reads one number per record until the end of the file; a null value leaves its position
// at 0. A number beyond the twentieth ends the run (F6600) before anything is computed.
input_values read_input_values(text_file& input);

concrete_props make_concrete_props(double strength, double confinement_ratio);
steel_props make_steel_props(double yield_strength);

// Position 10 rounded to the nearest whole number, halves away from zero.
double row_count(double position_10);

// Why the bar-row count cannot be used, or nothing when it lies in 1 ... 10.
std::optional<std::string> row_count_problem(const input_values& input);

struct model_setup {
    double axial_load;  // N
    section_model model;
    state_tables tables;
};

// Builds the property records, the bar rows, the strip ordinates and the committed state
// tables from the input, in the order in which each needs the others. A failed power ends
// the run with its report; an unusable bar-row count with F6601.
model_setup set_up_model(const input_values& input, const text_file& input_file);

}  // namespace mphi
