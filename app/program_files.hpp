#pragma once

// The program's files: every file it opens stays open, in the order of opening, until
// the end of the run, when close_all_files passes what is buffered and closes them. A
// failure ends the run with its report (app/error_report.hpp).

#include <optional>
#include <span>
#include <string_view>

#include "fileio/text_file.hpp"

namespace mphi {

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

// Reads the next value into target; a null value leaves target unchanged. Returns whether
// a value was stored. A failure ends the run with a READ report.
bool read_number_record(text_file& file, double& target);

// Appends one record of the values. The first record replaces the file's content, so a
// file that never receives one keeps it. A regular file that is no link and has one name,
// and that the run may write, receives the records in a partial file beside it
// ("." name ".partial"), renamed into place at closing: until then, whatever stops the
// run, it keeps its earlier content, and so it does after a run whose writes failed before
// one whole record reached the partial file (a full disk, a file-size limit below one
// record), whose partial file is then removed. Any other file (a link, a device, a pipe,
// or where no partial file can be made) is cut at its first record and written directly.
// A write that fails part-way cuts a regular file back to its last complete record; the
// run then ends with a WRITE report. A file opened for reading only reports why it could
// not be opened for writing (a read-only file system, access refused).
void write_number_record(text_file& file, std::span<const double> values);
void write_number_record(text_file& file, double first);
void write_number_record(text_file& file, double first, double second);
// Appends one record of text, ended by CR LF as the number records are, in the same way.
void write_text_record(text_file& file, std::string_view text);

// Passes the buffered bytes to every open file and closes them in the order of opening,
// each partial file flushed to the disk and renamed over its file (a failed write leaves
// its whole records); the first failure, if any, is handed back (the other files are
// still written and closed).
std::optional<file_fault> close_all_files();

}  // namespace mphi
