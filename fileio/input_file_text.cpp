/*
 * Writes a section as the text of an input file, one number a line: the nine fields in the order
 * of section_number_fields, the number of bar rows, then the areas from the bottom row up. The
 * reader knows values by position alone, so this order is the format.
 */
#include <mphi/input_file.hpp>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace mphi {
namespace {

std::string number_line_text(double value) {
    char digits[32];
    // A whole number below 1e15 is written out in full (350, not 3.5e+02); every other in
    // the shortest form that reads back to the same double.
    const bool whole = std::isfinite(value) && std::fabs(value) < 1e15 && std::trunc(value) == value;
    // to_chars writes no terminating zero, so the string is cut at the returned end.
    const auto end = whole ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr
                           : std::to_chars(digits, digits + sizeof digits, value).ptr;
    return std::string(digits, end);
}

std::string bar_row_note(std::size_t row, std::size_t rows) {
    // With three rows the notes say bottom, nothing and top.
    const char* where = rows == 1 ? " (both faces)" : row == 0 ? " (bottom)" : row == rows - 1 ? " (top)" : "";
    return "area of bar row " + std::to_string(row + 1) + where + " in mm2";
}

}  // namespace

std::string input_file_text(const section_input& section, input_text_notes notes) {
    // Matched to section_number_fields by index, so both must keep the same order.
    static constexpr std::string_view field_notes[section_number_fields.size()] = {
        "axial load in kN (compression positive)",
        "fc in MPa",
        "K = confined strength over fc",
        "fy in MPa",
        "width b in mm",
        "height h in mm",
        "bottom cover in mm",
        "top cover in mm",
        "side cover in mm",
    };
    std::string text;
    auto line = [&](double value, const std::string& note) {
        std::string number = number_line_text(value);
        if (notes == input_text_notes::on_each_line) {
            // The longest shortest form, such as -1.7976931348623157e+308, has 24 characters, so
            // the notes line up.
            if (number.size() < 24) number.append(24 - number.size(), ' ');
            number += ' ';
            // A note must not begin with a number, or the reader reports a second number on the
            // line.
            number += note;
        }
        text += number;
        text += '\n';
    };
    for (std::size_t i = 0; i < section_number_fields.size(); ++i) {
        line(section.*section_number_fields[i].second, std::string(field_notes[i]));
    }
    const std::size_t rows = section.bar_areas.size();
    line(static_cast<double>(rows), "number of bar rows");
    for (std::size_t row = 0; row < rows; ++row) line(section.bar_areas[row], bar_row_note(row, rows));
    return text;
}

}  // namespace mphi
