#pragma once

// An input file read as the program reads "input_2.txt": one number per record, at most
// 20 of them (see the README for the forms), from a path or from bytes held in memory.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <mphi/mphi.hpp>

namespace mphi {

// Either the section or the error (F with the READ or OPEN operation, naming the file).
// With the section come the notes: where the reading's rules took something other than
// what the file seems to say, one plain sentence each, naming the record ("record 3: `1,1`
// read as 1 - the decimal separator is the point"; "records 12-13 missing: bar areas
// taken as 0"; "record 10: 2.5 rows rounded to 3"), in the order of the file.
// A file whose number of bar rows cannot be used (not 1 to max_bar_rows once rounded) is
// read all the same: the section then has no bar areas, and bar_row_count_error holds the
// F6601 that the analysis reports when it is handed over in analysis_options, after the
// material properties are formed, where the program reports it.
struct input_reading {
    std::optional<section_input> section;
    std::optional<analysis_error> error;
    std::vector<std::string> notes;
    std::optional<analysis_error> bar_row_count_error;
    // Stopped by the caller's cancel flag (reading_options): the error's code is then
    // error_code::cancelled, its operation OPEN or READ (where it waited), its message
    // "the reading was cancelled".
    bool cancelled = false;
};

// How a caller may steer the reading of a file.
struct reading_options {
    // A flag the caller may set at any time, from another thread or a signal handler (the
    // reading only reads it). It matters where the reading waits: for the writer of a pipe
    // (a FIFO opens only once one is there), or for the bytes of a slow writer. The flag is
    // read at least every 0.1 s of such a wait, and once it is true the reading stops with
    // `cancelled` set. Nothing (the default): the reading waits as long as it takes.
    const std::atomic<bool>* cancel = nullptr;
};

// The options of an analysis of what was read: the reading's F6601, if any.
analysis_options options_of(const input_reading& reading);

// The file at the path, read through a handle of its own; it is neither created nor written.
input_reading read_input(const std::string& path);
input_reading read_input(const std::string& path, const reading_options& options);

// The same reading of the file's bytes; file_name is the name the errors give the file.
input_reading read_input_bytes(std::string_view bytes, std::string_view file_name);

// Whether each line of an input file's text carries a note after its number.
enum class input_text_notes { none, on_each_line };

// The text of an input file of the section, the inverse of read_input_bytes: one number a
// line in the file's order (axial load, the number fields, the number of bar rows, the bar
// areas), each the shortest text that reads back to the same double (a whole number below
// 1e15 without a point or exponent), so read_input_bytes gives every bit back. With notes,
// the number is padded to 24 characters and a note follows ("fc in MPa"); the reader
// ignores what follows a number on its line, and the notes hold no comma or slash, which
// some readers take as the end of a record. The section's values must be finite and its
// rows 1 to max_bar_rows; others are written all the same and the reader refuses them.
std::string input_file_text(const section_input& section, input_text_notes notes = input_text_notes::none);

}  // namespace mphi
