#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileio/record_reader.hpp"
#include "mphi/error_codes.hpp"

namespace mphi {

inline constexpr std::size_t file_block = 1024;

enum class file_access { read_write, read_only, write_only };

// One open file: its handle, its reading (here) and its writing (the program's runtime,
// app/program_files.hpp, which owns every file it opens until the end of the run).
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
    // A stream opened without waiting (O_NONBLOCK) is waited for by polling, reading this
    // flag at least every 0.1 s: once it is true the read fails with ECANCELED. Nothing for
    // a file read with plain blocking reads.
    const std::atomic<bool>* cancel = nullptr;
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
    error_code code = error_code::open_failed;
    std::string operation;  // OPEN, READ, WRITE or CLOSE
    std::string file_name;
    std::string message;
};

// Waits until the file has bytes to read or its end (a pipe's writer gone), polling every
// 0.1 s: false, with ECANCELED in errno, once file.cancel is set.
bool wait_until_readable(const text_file& file);

// True when nothing is left to read: for a regular file, when its current length is not
// beyond the read position; for a stream, when it gives its end (which may mean waiting
// for its writer).
bool at_end_of_input(text_file& file);

// The next value, a null value or the READ fault, as a value.
read_result read_next_value(text_file& file);

// What a given system error means for a file operation: the error code and a line.
file_fault open_fault(int system_error, std::string_view name);
file_fault write_fault(int system_error, std::string_view name);

}  // namespace mphi
