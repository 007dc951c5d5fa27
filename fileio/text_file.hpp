#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "fileio/record_reader.hpp"

namespace mphi {

inline constexpr std::size_t file_block = 1024;

enum class file_access { read_write, read_only, write_only };

// One open file, owned by the file layer from its opening to the end of the run.
struct text_file {
    std::string name;  // as passed at opening, without leading and trailing blanks
    int handle = -1;
    file_access access = file_access::read_write;
    std::int64_t read_position = 0;  // offset of the next byte not yet consumed
    std::array<unsigned char, file_block> read_buffer{};
    std::size_t read_count = 0;
    std::size_t read_index = 0;
    bool writing = false;
    std::array<char, file_block> output_buffer{};
    std::size_t output_fill = 0;
    reader_position reader;
};

// A failed file operation, as the error report names it.
struct file_fault {
    int number = 0;
    std::string operation;  // OPEN, READ, WRITE or CLOSE
    std::string file_name;
    std::string message;
};

// Opens the file, creating it empty when it does not exist, read-write if allowed, else
// read-only, else write-only, with no sharing restriction. Ends the run with an OPEN
// report when all three are refused.
text_file& open_text_file(std::string_view name);

// The same opening, handing back the fault instead of ending the run.
std::optional<file_fault> try_open_text_file(std::string_view name, text_file*& opened);

// True when the file's current length is not beyond the read position.
bool at_end_of_input(text_file& file);

// Reads the next value into target; a null value leaves target unchanged. Returns whether
// a value was stored. A failure ends the run with a READ report.
bool read_number_record(text_file& file, double& target);

// The next value, a null value or the READ fault, as a value.
read_result read_next_value(text_file& file);

// Appends one record of the values. The first record cuts the file at its start, so a
// file that never receives one keeps its earlier content. Ends the run with a WRITE
// report on failure.
void write_number_record(text_file& file, std::span<const double> values);
void write_number_record(text_file& file, double first);
void write_number_record(text_file& file, double first, double second);

// Passes the buffered bytes to every open file and closes them in the order of opening;
// the first failure, if any, is handed back (the other files are still written and closed).
std::optional<file_fault> close_all_files();

// What a given system error means for a file operation: the error number and a line.
file_fault open_fault(int system_error, std::string_view name);
file_fault write_fault(int system_error, std::string_view name);

}  // namespace mphi
