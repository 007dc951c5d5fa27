#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/types.h>

namespace mphi::testing {

// What one run of the built program left behind.
struct program_run {
    int exit_status = -1;  // -1 when the program did not exit normally
    int signal = 0;        // the signal that ended it, 0 if none
    bool timed_out = false;
    long peak_memory_kib = 0;  // the largest resident set of the run
    double seconds = 0;        // wall time from the start to the end of the run
    std::string standard_error;
    std::string standard_output;
    std::optional<std::string> output;    // "output.txt", if it exists afterwards
    std::optional<std::string> mom_curv;  // "mom_curv.txt", if it exists afterwards
    std::optional<std::string> input;     // "input_2.txt", if it exists afterwards
};

// A fresh, empty working directory, removed with the object.
class scratch_directory {
public:
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
// The names of the entries of a folder, hidden ones included: what a run left there.
std::set<std::string> names_in(const std::filesystem::path& directory);

// How the program is started beyond its working directory.
struct run_options {
    int timeout_seconds = 60;
    // The limit of open files of the run (RLIMIT_NOFILE); standard input, output and
    // error take three of them.
    std::optional<long> open_file_limit;
    // The largest file the run may write, in bytes (RLIMIT_FSIZE).
    std::optional<long> file_size_limit;
    // The largest address space of the run, in bytes (RLIMIT_AS).
    std::optional<long> address_space_limit;
    // Standard input is a pipe that delivers these bytes and then its end (at most 64 KiB,
    // written before the program starts); otherwise it is /dev/null.
    std::optional<std::string> standard_input;
    // Signals the program starts with ignored, as nohup leaves SIGHUP.
    std::vector<int> ignored_signals;
    // The input file is read back after the run (program_run::input); not one too large
    // to hold.
    bool input_read_back = true;
    // Standard error is a pipe whose reading end is already closed: nothing written to it
    // arrives (standard_error stays empty).
    bool standard_error_unread = false;
    // The program starts with standard output and standard error closed.
    bool standard_streams_closed = false;
    // The program starts with SIGFPE blocked, as a parent process may leave it.
    bool floating_point_signal_blocked = false;
    // Run as an unprivileged user, so that file permissions hold: as the user "nobody"
    // (65534) when the tests run as root, otherwise as the test's own user. The caller
    // makes the directory writable for that user (allow_unprivileged_user).
    bool unprivileged = false;
    // Another built program of the project in place of mphi, and its arguments.
    std::string executable = MPHI_EXECUTABLE;
    std::vector<std::string> arguments;
};

// Runs the program in the directory (which holds whatever files the test put there) and
// collects its exit, its two streams and the three files.
program_run run_program_in(const std::filesystem::path& directory, int timeout_seconds = 60);
program_run run_program_in(const std::filesystem::path& directory, const run_options& options);

// A run started and not yet waited for, for a test that signals it or starts another
// beside it. Its streams go to files of its own, so that runs in one directory may overlap.
// A run that is never finished (a failed assertion between) is killed and reaped with it.
struct started_program {
    pid_t pid = -1;
    std::filesystem::path directory;
    std::filesystem::path standard_error_file;
    std::filesystem::path standard_output_file;
    int timeout_seconds = 60;
    bool input_read_back = true;
    std::chrono::steady_clock::time_point start;

    started_program() = default;
    started_program(started_program&& other) noexcept;
    started_program& operator=(started_program&&) = delete;
    ~started_program();
};

started_program start_program_in(const std::filesystem::path& directory,
                                 const run_options& options = {});

// Waits for the run (killing it at its timeout) and collects it as run_program_in does.
program_run finish_program(started_program& started);

// Why an unprivileged run is impossible here (empty when it is possible): the user cannot
// be switched, or it cannot reach the program or the temporary folder.
std::string unprivileged_run_impossible();

// Hands the directory to the unprivileged user of run_options, so that the program can
// create its result files there.
void allow_unprivileged_user(const std::filesystem::path& directory);

// The same for any built program of the project, with its arguments.
program_run run_executable_in(const std::string& executable,
                              const std::vector<std::string>& arguments,
                              const std::filesystem::path& directory, int timeout_seconds = 60);

// Runs the program in a fresh directory holding only the given files.
program_run run_program(const std::map<std::string, std::string>& files,
                        int timeout_seconds = 60);

// The same with just the input file.
program_run run_with_input(const std::string& input_bytes, int timeout_seconds = 60);

// The first two lines of an error report: the empty line and "run-time error ...".
std::string report_heading(const std::string& report);

// True when the text is exactly one error report: an empty line, "run-time error " with
// a letter and four digits and the operation, then one line "- message", each ended by CR LF.
bool is_one_report(const std::string& text);

}  // namespace mphi::testing
