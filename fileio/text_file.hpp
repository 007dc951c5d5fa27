#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/record_reader.hpp"

namespace mphi {

inline constexpr std::size_t file_block = 1024;

enum class file_access { read_write, read_only, write_only };

// One open file, owned by the file layer from its opening to the end of the run.
struct text_file {
    std::string name;  // as passed at opening, without leading and trailing blanks
    int handle = -1;
    file_access access = file_access::read_write;
    // Why a file opened for reading only could not be opened for writing (an errno value,
    // 0 when it was): the cause of a later refused write, which then meets a descriptor
    // that was never open for writing.
    int write_refusal = 0;
    // Not a regular file (a pipe, a terminal, a device): read to its end, as it has no length.
    bool stream = false;
    std::int64_t read_position = 0;  // offset of the next byte not yet consumed
    std::array<unsigned char, file_block> read_buffer{};
    std::size_t read_count = 0;
    std::size_t read_index = 0;
    bool end_of_stream = false;  // a stream that gave its end is not asked again
    int read_error = 0;          // a failed read met while looking ahead, for the next read
    bool writing = false;
    // A regular result file is written to a partial file beside it (handle partial_handle,
    // named partial_name), renamed over it at closing; -1 while the file itself is written.
    int partial_handle = -1;
    std::string partial_name;
    std::int64_t write_start = 0;   // offset of the first record in the written file
    std::int64_t bytes_passed = 0;  // bytes that reached it since write_start
    std::int64_t whole_bytes = 0;   // of those, up to the end of the last complete record
    std::array<char, file_block> output_buffer{};
    std::size_t output_fill = 0;
    std::vector<std::size_t> record_ends;  // ends of the records completed in the buffer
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

// The opening of the input file: as open_text_file, except that a pipe (a FIFO, or
// /dev/stdin on a pipe) is opened for reading only, waiting for its writer. Opened for
// writing too it would be a writer of its own, and its end would never come.
text_file& open_input_file(std::string_view name);

// Holds an advisory lock on the working folder until the process ends, waiting while
// another run holds it, so that two runs in one folder never write at once. The files
// themselves stay open to every other program. Where the folder cannot be locked (it may
// not be read, or its file system has no locks) the run goes on without the lock.
void lock_working_folder();

// True when nothing is left to read: for a regular file, when its current length is not
// beyond the read position; for a stream, when it gives its end (which may mean waiting
// for its writer).
bool at_end_of_input(text_file& file);

// Reads the next value into target; a null value leaves target unchanged. Returns whether
// a value was stored. A failure ends the run with a READ report.
bool read_number_record(text_file& file, double& target);

// The next value, a null value or the READ fault, as a value.
read_result read_next_value(text_file& file);

// Appends one record of the values. The first record replaces the file's content, so a
// file that never receives one keeps it. A regular file that is no link and has one name,
// and that the run may write, receives the records in a partial file beside it
// ("." name ".partial"), renamed into place at closing: until then, whatever stops the
// run, it keeps its earlier content, and so it does after a run whose writes failed before
// one whole record reached the partial file (a full disk, a file-size limit below one
// record), whose partial file is then removed. Any other file (a link, a device, a pipe, or where
// no partial file can be made) is cut at its first record and written directly. A write
// that fails part-way cuts a regular file back to its last complete record; the run then
// ends with a WRITE report. A file opened for reading only reports why it could not be
// opened for writing (a read-only file system, access refused).
void write_number_record(text_file& file, std::span<const double> values);
void write_number_record(text_file& file, double first);
void write_number_record(text_file& file, double first, double second);

// Passes the buffered bytes to every open file and closes them in the order of opening,
// each partial file flushed to the disk and renamed over its file (a failed write leaves
// its whole records); the first failure, if any, is handed back (the other files are
// still written and closed).
std::optional<file_fault> close_all_files();

// What a given system error means for a file operation: the error number and a line.
file_fault open_fault(int system_error, std::string_view name);
file_fault write_fault(int system_error, std::string_view name);

}  // namespace mphi
