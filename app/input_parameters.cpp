/*
 * Reads the input file into twenty positions and builds the model from them: load, concrete,
 * steel, sizes and covers, then the row count at element 9 and the areas from element 10. Selected
 * values pass through float so that their rounding is kept. Input that cannot be used ends the run
 * through runtime_error_report, and the code after such a call relies on not being reached.
 */
#include "app/input_parameters.hpp"

#include <cmath>
#include <cstdio>
#include <span>

#include "fileio/error_report.hpp"
#include "numerics/float_environment.hpp"
#include "section/discretisation.hpp"

namespace mphi {
namespace {

double to_single(double value) { return static_cast<double>(static_cast<float>(value)); }

constexpr double single_peak_strain = static_cast<double>(0.002f);
constexpr double single_tension_factor = static_cast<double>(0.36f);
constexpr double single_two_thirds = static_cast<double>(2.0f / 3.0f);
constexpr float single_steel_modulus = 205000.0f;

std::string brief(double value) {
    char text[32];
    traps_held held;
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

}  // namespace

input_values read_input_values(text_file& input) {
    input_values list;
    std::size_t position = 0;
    while (!at_end_of_input(input)) {
        if (position < input_capacity) {
            read_number_record(input, list.values[position]);
            // A read consumes its record through the line end.
            list.records[position] = input.reader.record - 1;
        } else {
            double surplus = 0.0;
            // Past twenty positions a record is still read, but it ends the run just when it holds
            // a number; null ones are let through.
            if (read_number_record(input, surplus)) {
                runtime_error_report('F', 6600, "READ", input.name,
                                     "record " + std::to_string(input.reader.record - 1) +
                                         ": more than 20 numbers in the input file");
            }
        }
        ++position;
    }
    return list;
}

concrete_props make_concrete_props(double strength, double confinement_ratio) {
    concrete_props concrete{};
    concrete.peak_strain = single_peak_strain;
    concrete.strength = strength;
    concrete.confinement_ratio = confinement_ratio;
    concrete.modulus = 5000 * power(strength, 0.5);
    // Negative because tension is: strength 30 gives about -(0.36 * 7.85) = -2.83 MPa. Below 8 the
    // base is negative and the fractional power fails.
    concrete.tensile_strength = -(single_tension_factor * power(strength - 8, single_two_thirds));
    return concrete;
}

steel_props make_steel_props(double yield_strength) {
    const float fy = static_cast<float>(yield_strength);
    const double es = static_cast<double>(single_steel_modulus);
    // The strength is rounded to float first and the strain again after the division: 410 / 205000
    // is held as 0.002f.
    return {es, to_single(static_cast<double>(fy) / es), static_cast<double>(fy)};
}

double row_count(double position_10) { return std::round(position_10); }

std::optional<std::string> row_count_problem(const input_values& input) {
    const double read = input.values[9];
    const double m = row_count(read);
    // Tested after rounding, so 0.5 and 10.4 pass as 1 and 10 while 10.5 becomes 11 and fails. A
    // value that is not a number fails both comparisons and is reported.
    if (m >= 1 && m <= 10) return std::nullopt;
    const std::string where =
        input.records[9] > 0 ? "record " + std::to_string(input.records[9]) + ": " : "";
    // A record number of 0 means the file ended before this position; a null value there has a
    // record and reads as 0.
    const std::string what = input.records[9] > 0 ? "reads " + brief(read) : "is not given";
    return where + "the number of bar rows " + what + "; it must be 1 to 10";
}

model_setup set_up_model(const input_values& input, const text_file& input_file) {
    const auto& v = input.values;
    model_setup setup{};
    setup.axial_load = v[0] * 1000;
    section_geometry& g = setup.model.geometry;

    setup.model.concrete = make_concrete_props(v[1], v[2]);
    setup.tables.fiber_states_committed = initial_fiber_states(setup.model.concrete);
    setup.model.steel = make_steel_props(v[3]);
    setup.tables.bar_states_committed = initial_bar_states(setup.model.steel);

    // The bottom cover is held in single precision before it gives the depth d.
    g.width = v[4];
    g.height = v[5];
    g.depth_bottom_row = v[5] - to_single(v[6]);
    g.depth_top_row = v[7];
    g.side_cover = v[8];
    if (auto problem = row_count_problem(input)) {
        runtime_error_report('F', 6601, "READ", input_file.name, *problem);
    }
    // The conversion and the span rely on the check above: m of at most 10 keeps 10 + m within the
    // 20 stored values.
    const auto m = static_cast<std::size_t>(row_count(v[9]));
    place_bar_rows(g, std::span<const double>(v.data() + 10, m));

    setup.model.strip_y = strip_y_for_height(g.height);
    return setup;
}

}  // namespace mphi
