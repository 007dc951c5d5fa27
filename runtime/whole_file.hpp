#pragma once

// The write of a whole file that the programs share (mphi's interaction.csv, mphi-plot's
// picture): the file holds its earlier content until the new one is complete. Runtime of
// the programs, not of the library: it touches files.

#include <optional>
#include <string>
#include <string_view>

namespace mphi {

// Where a whole-file write failed, and what the system said there (an errno value).
struct whole_file_failure {
    enum class step {
        create,        // the partial file beside the file could not be made
        write,         // its bytes could not be written or put on the disk
        put_in_place,  // it could not be renamed over the file
    };
    step at = step::create;
    int error = 0;
};

// The partial file of a file written whole by this process: "." and its name, the process
// id and ".partial", in the same folder, so that two processes writing the same file at
// once never write into one partial file ("out/.interaction.csv.4711.partial").
std::string whole_file_partial_name(const std::string& path);

// Writes the bytes as the whole content of the file at path: to its partial file, put on
// the disk, then renamed over the file, so that whatever stops the process the file holds
// its earlier content or all of the new one. The partial file is made anew (one that an
// earlier process of the same id left is removed first, and a link there is never
// followed), with the permissions of any new file (0666 less the umask). After a failure
// the partial file is gone and the file is as it was. A write beyond the file-size limit
// ends the process with SIGXFSZ unless the caller ignores that signal (the failure is then
// EFBIG at the write).
std::optional<whole_file_failure> write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace mphi
