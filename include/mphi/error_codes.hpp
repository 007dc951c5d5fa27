#pragma once

// Every error the program can report, and the library's own, in one table: the code, its
// letter (F for the input and the files, M for the arithmetic and the searches), its
// four-digit number, the operation the report names and what it means in plain words.
// The report reads "run-time error <letter><number>: <operation>(<file>)", or
// "... <letter><number>: MATH" for an M error, then "- " and the message.
//
// The same number may serve two letters (F6101, a repeat count that is not whole; M6101,
// an invalid operation): the code, not the number, names an error.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mphi {

enum class error_code {
    // F, READ: the input file cannot be read as numbers.
    repeat_count_too_large,    // F6100
    repeat_count_not_whole,    // F6101
    number_out_of_range,       // F6102
    not_a_number,              // F6103
    read_failed,               // F6500
    input_ends_early,          // F6501
    repeat_count_zero,         // F6502
    repeat_count_repeated,     // F6503
    text_for_a_number,         // F6504
    too_many_numbers,          // F6600
    bar_row_count,             // F6601
    // F, OPEN: a file cannot be opened.
    open_failed,               // F6400
    file_name_invalid,         // F6412
    access_refused,            // F6414
    created_meanwhile,         // F6415
    path_missing,              // F6416
    too_many_open_files,       // F6417
    // F, WRITE (or CLOSE, when the files are closed): a result file cannot be written.
    write_refused,             // F6421
    disk_full,                 // F6422
    // F, the library's own: a section or a setting the analysis refuses before it starts.
    // The program reports F6701 for the settings of --full; F6700 never (its input cannot
    // hold such values).
    not_finite,                // F6700, INPUT(<field>)
    setting_refused,           // F6701, SETTING(<setting>)
    // M: the arithmetic and the searches.
    invalid_operation,         // M6101
    divide_by_zero,            // M6103
    overflow,                  // M6104
    power_domain,              // M6201
    power_singularity,         // M6202
    power_overflow,            // M6203
    no_equilibrium,            // M6300
    no_yield_point,            // M6301
    // No fault of the section: the caller's cancel flag stopped the analysis. It has no
    // program code (letter 0, number 0).
    cancelled,
};

struct error_code_entry {
    error_code code;
    char letter;                  // 'F', 'M', or 0 for cancelled
    int number;                   // 0 for cancelled
    std::string_view operation;   // READ, OPEN, WRITE, INPUT, SETTING; empty for M
    std::string_view name;        // as the enum names it: "no_equilibrium"
    std::string_view description; // one line in plain words
};

// The table, one entry per code in the order of the enum (cancelled is the last). The
// header is C++17, as the library's users may be.
inline constexpr std::size_t n_error_codes = static_cast<std::size_t>(error_code::cancelled) + 1;
const std::array<error_code_entry, n_error_codes>& error_code_table();
const error_code_entry& entry_of(error_code code);

// "M6300", "F6601"; empty for cancelled.
std::string code_text(error_code code);

// The code of a letter and number ('M', 6300), or of its text ("M6300"); nothing for one
// that is not in the table.
std::optional<error_code> error_code_of(char letter, int number);
std::optional<error_code> error_code_of_text(std::string_view text);

}  // namespace mphi
