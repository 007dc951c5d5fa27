/*
 * Runs a built program in a child process, under the limits, signal settings and user that
 * run_options asks for, and gathers what it leaves behind. Every run helper goes through
 * start_program_in, which prepares the child between fork and execv, and finish_program, which
 * polls for its end and then reads the stream and result files. A started_program carries the run
 * between the two, and a pid of -1 in it means that nothing is left to kill or reap. The rest
 * provides scratch directories, lets a root test run use an unprivileged user, and checks the form
 * of error reports.
 */
#include "support/program_run.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace mphi::testing {

scratch_directory::scratch_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mphi-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in pattern itself, so path_ is taken from it
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

scratch_directory::~scratch_directory() {
    std::error_code ignored;
    // A test may have taken rights away from the directory; the owner's are put back so that its
    // entries can be removed. Errors go to ignored, since a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void scratch_directory::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
}

// A file that cannot be opened gives an empty string, just as an empty file does; file_if_present
// tells absence apart.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::set<std::string> names_in(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

namespace {

// Gives nullopt also when the name exists but is no regular file, such as a directory called
// output.txt.
std::optional<std::string> file_if_present(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(path)) return std::nullopt;
    return read_file(path);
}

constexpr uid_t unprivileged_id = 65534;  // "nobody"

bool running_as_root() { return ::geteuid() == 0; }

// In the child: gives up root for the unprivileged user. Only async-signal-safe calls.
bool drop_privileges() {
    if (!running_as_root()) return true;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    return ::setgroups(0, nullptr) == 0 && ::setgid(unprivileged_id) == 0 &&
           ::setuid(unprivileged_id) == 0;
}

// The program as the unprivileged user can reach it: a copy in a folder of its own under
// the temporary folder, for the build may lie below a folder that only root may enter.
const std::string& unprivileged_executable() {
    struct program_copy {
        std::filesystem::path folder;
        std::string program;
        program_copy() {
            // Without root there is no switch of user, so the built program is used where it lies.
            // folder stays empty, and the destructor then removes nothing.
            if (!running_as_root()) {
                program = MPHI_EXECUTABLE;
                return;
            }
            std::string pattern =
                (std::filesystem::temp_directory_path() / "mphi-program-XXXXXX").string();
            if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
            folder = pattern;
            const auto readable = std::filesystem::perms::owner_all |
                                  std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                  std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
            // mkdtemp makes the folder for its owner alone; the other user needs read and execute
            // rights to get in.
            std::filesystem::permissions(folder, readable);
            program = (folder / "mphi").string();
            std::filesystem::copy_file(MPHI_EXECUTABLE, program);
            std::filesystem::permissions(program, readable);
        }
        ~program_copy() {
            std::error_code ignored;
            if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
        }
    };
    // Copied once, at the first call, and removed when the test process exits normally. Forked
    // children leave through _exit or execv, so they do not run this destructor and delete the
    // copy.
    static const program_copy copy;
    return copy.program;
}

}  // namespace

std::string unprivileged_run_impossible() {
    if (!running_as_root()) return {};
    const std::string folder = std::filesystem::temp_directory_path().string();
    // Called before the fork, so that the copy belongs to this process and the child only has to
    // make system calls.
    const std::string program = unprivileged_executable();
    const pid_t child = ::fork();
    if (child == 0) {
        // The exit status tells the parent which check failed. access judges by the real user id,
        // which setuid called as root changes along with the effective one.
        if (!drop_privileges()) ::_exit(1);
        if (::access(program.c_str(), X_OK) != 0) ::_exit(2);
        if (::access(folder.c_str(), X_OK) != 0) ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the probe for an unprivileged user did not exit";
    switch (WEXITSTATUS(status)) {
        case 0: return {};
        case 1: return "the tests run as root and cannot switch to the user nobody (setuid refused)";
        case 2: return "the user nobody cannot run " + program;
        case 3: return "the user nobody cannot enter " + folder;
        default: return "the probe for an unprivileged user failed";
    }
}

void allow_unprivileged_user(const std::filesystem::path& directory) {
    // Without root the program runs as the test's own user, so there is nobody to hand the
    // directory to.
    if (!running_as_root()) return;
    if (::chown(directory.c_str(), unprivileged_id, unprivileged_id) != 0) {
        throw std::runtime_error("chown of " + directory.string() + " failed");
    }
}

program_run run_program_in(const std::filesystem::path& directory, int timeout_seconds) {
    run_options options;
    options.timeout_seconds = timeout_seconds;
    return run_program_in(directory, options);
}

program_run run_program_in(const std::filesystem::path& directory, const run_options& options) {
    started_program started = start_program_in(directory, options);
    return finish_program(started);
}

started_program start_program_in(const std::filesystem::path& directory, const run_options& options) {
    // Each run's streams in files of their own beside the directory.
    static std::atomic<long> runs{0};
    // The third run of the process, in /tmp/mphi-test-ab, gets /tmp/mphi-test-ab.3.stderr and
    // .3.stdout. The counter is atomic, so runs started from several threads get different
    // numbers.
    const std::string tag = directory.filename().string() + "." + std::to_string(++runs);
    started_program started;
    started.directory = directory;
    started.standard_error_file = directory.parent_path() / (tag + ".stderr");
    started.standard_output_file = directory.parent_path() / (tag + ".stdout");
    started.timeout_seconds = options.timeout_seconds;
    started.input_read_back = options.input_read_back;
    const std::filesystem::path err_path = started.standard_error_file;
    const std::filesystem::path out_path = started.standard_output_file;
    const std::string program = options.unprivileged ? unprivileged_executable() : options.executable;
    // The pointers lead into program and options.arguments, which both stay alive until execv; the
    // closing null is what execv finds the end by.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int input_pipe[2] = {-1, -1};
    if (options.standard_input) {
        // All the bytes are written before anyone reads, so they must fit the pipe's buffer, 65536
        // bytes by default on Linux; a longer write would block here for good.
        if (options.standard_input->size() > 65536 || ::pipe2(input_pipe, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipe for the standard input");
        }
        const std::string& bytes = *options.standard_input;
        if (::write(input_pipe[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("the standard input does not fit its pipe");
        }
        ::close(input_pipe[1]);
    }
    // Taken before the fork, so the timeout and the measured seconds include the child's
    // preparation.
    started.start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // The child's own failures show up as exit statuses: 125 for a limit or pipe, 126 for the
        // switch of user, 127 for the directory or execv.
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        if (input_pipe[0] >= 0) {
            ::dup2(input_pipe[0], STDIN_FILENO);
        } else {
            // The program reads nothing from standard input; it is /dev/null, open in any case.
            const int in = ::open("/dev/null", O_RDONLY);
            if (in != STDIN_FILENO) ::dup2(in, STDIN_FILENO);
        }
        // Opened while the child still has the test's rights and limits; after the switch of user
        // the folder beside the directory might refuse new files.
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        ::dup2(out, STDOUT_FILENO);
        // A write to this pipe raises SIGPIPE, or fails with EPIPE where the signal is ignored.
        // The file opened above stays empty, and finish_program reads it as such.
        if (options.standard_error_unread) {
            int ends[2];
            if (::pipe(ends) != 0) ::_exit(125);
            ::close(ends[0]);
            ::dup2(ends[1], STDERR_FILENO);
        }
        // Only the three standard streams are handed on, so that the program's files get
        // the same descriptors in every run (the open-file limit counts on it).
        ::close_range(3, ~0u, 0);
        // Done after the last open in the child, since a later one would be given the freed
        // descriptor 1 or 2.
        if (options.standard_streams_closed) {
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
        }
        // No value leaves the inherited limit. Soft and hard limit are set alike, so that a
        // program without privileges cannot raise its limit again.
        const auto limit = [](int resource, std::optional<long> value) {
            if (!value) return;
            const rlimit both{static_cast<rlim_t>(*value), static_cast<rlim_t>(*value)};
            if (::setrlimit(resource, &both) != 0) ::_exit(125);
        };
        // Set only now, when the child has its own files open, so that a small limit meets the
        // program and not this preparation.
        limit(RLIMIT_NOFILE, options.open_file_limit);
        limit(RLIMIT_FSIZE, options.file_size_limit);
        limit(RLIMIT_AS, options.address_space_limit);
        // The program starts with the system's default handling of these signals, and with
        // nothing blocked (the test program's threads may have blocked signals).
        ::signal(SIGXFSZ, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
        // Comes after the defaults, so that a signal in both lists ends up ignored. Ignored
        // signals stay ignored across execv.
        for (int signal : options.ignored_signals) ::signal(signal, SIG_IGN);
        sigset_t blocked;
        sigemptyset(&blocked);
        // The mask replaces the inherited one as a whole and survives execv, so the program starts
        // with SIGFPE blocked or with nothing blocked.
        if (options.floating_point_signal_blocked) sigaddset(&blocked, SIGFPE);
        ::sigprocmask(SIG_SETMASK, &blocked, nullptr);
        // Left until last, so that the steps above still have root's rights, for instance to raise
        // a hard limit.
        if (options.unprivileged && !drop_privileges()) ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (input_pipe[0] >= 0) ::close(input_pipe[0]);
    started.pid = child;
    return started;
}

started_program::started_program(started_program&& other) noexcept
    : pid(other.pid),
      directory(std::move(other.directory)),
      standard_error_file(std::move(other.standard_error_file)),
      standard_output_file(std::move(other.standard_output_file)),
      timeout_seconds(other.timeout_seconds),
      input_read_back(other.input_read_back),
      start(other.start) {
    // Leaves one owner of the child; otherwise the destructor of the moved-from object would kill
    // the run that the new object stands for.
    other.pid = -1;
}

started_program::~started_program() {
    // The check also guards kill, which takes 0 as the caller's process group and -1 as every
    // process it may signal.
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove(standard_error_file, ignored);
    std::filesystem::remove(standard_output_file, ignored);
}

program_run finish_program(started_program& started) {
    const pid_t child = started.pid;
    const auto deadline = started.start + std::chrono::seconds(started.timeout_seconds);
    program_run run;
    int status = 0;
    rusage usage{};
    for (;;) {
        // With WNOHANG the call returns 0 while the child runs, which leaves room to check the
        // clock between sleeps. wait4 also reports the resource use of this one child, from which
        // the peak memory comes.
        if (::wait4(child, &status, WNOHANG, &usage) == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            run.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The child is reaped and its number may be given to another process, so the destructor must
    // no longer signal it.
    started.pid = -1;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started.start).count();
    run.peak_memory_kib = usage.ru_maxrss;
    // Only one of the two applies: after an exit, signal stays 0; after a fatal signal,
    // exit_status stays -1. A run killed at its deadline normally shows SIGKILL.
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.standard_error = read_file(started.standard_error_file);
    run.standard_output = read_file(started.standard_output_file);
    std::filesystem::remove(started.standard_error_file);
    std::filesystem::remove(started.standard_output_file);
    const std::filesystem::path& directory = started.directory;
    run.output = file_if_present(directory / "output.txt");
    run.mom_curv = file_if_present(directory / "mom_curv.txt");
    if (started.input_read_back) run.input = file_if_present(directory / "input_2.txt");
    return run;
}

program_run run_executable_in(const std::string& executable,
                              const std::vector<std::string>& arguments,
                              const std::filesystem::path& directory, int timeout_seconds) {
    run_options options;
    options.timeout_seconds = timeout_seconds;
    options.executable = executable;
    options.arguments = arguments;
    return run_program_in(directory, options);
}

program_run run_program(const std::map<std::string, std::string>& files, int timeout_seconds) {
    // Lives until the run has been collected into strings, so the result stays whole when the
    // directory is removed on return.
    scratch_directory directory;
    for (const auto& [name, bytes] : files) directory.write(name, bytes);
    return run_program_in(directory.path(), timeout_seconds);
}

program_run run_with_input(const std::string& input_bytes, int timeout_seconds) {
    return run_program({{"input_2.txt", input_bytes}}, timeout_seconds);
}

std::string report_heading(const std::string& report) {
    // The search starts at 2 to pass over the CR LF of the empty first line. In "\r\nrun-time
    // error M1234: MATH\r\n- x\r\n" it finds the pair at 28, and the heading is the first 30
    // characters. Without a second CR LF the whole text is returned.
    const std::size_t second = report.find("\r\n", 2);
    return second == std::string::npos ? report : report.substr(0, second + 2);
}

bool is_one_report(const std::string& text) {
    if (text.rfind("\r\nrun-time error ", 0) != 0) return false;
    const std::string heading = report_heading(text);
    // The shortest heading has 30 characters: 17 up to the letter, 5 for letter and digits, 2 for
    // ": ", 4 for MATH and 2 for CR LF. This also keeps the fixed positions below in range. Equal
    // sizes mean that no message follows.
    if (heading.size() < 30 || heading.size() == text.size()) return false;
    const char letter = heading[17];
    if (letter != 'F' && letter != 'M') return false;
    for (int i = 18; i < 22; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(heading[static_cast<std::size_t>(i)]))) return false;
    }
    if (heading.compare(22, 2, ": ") != 0) return false;
    // Takes away the 24 characters before the operation and the 2 of CR LF; a heading of 30 leaves
    // the 4 of MATH. It is never empty here, so back() is valid.
    const std::string operation = heading.substr(24, heading.size() - 26);
    const bool math = operation == "MATH";
    const bool file = operation.back() == ')' &&
                      (operation.rfind("OPEN(", 0) == 0 || operation.rfind("READ(", 0) == 0 ||
                       operation.rfind("WRITE(", 0) == 0 || operation.rfind("CLOSE(", 0) == 0);
    // Letter and operation must agree: M only with MATH, F only with a file operation. An
    // operation that is neither fails with both letters.
    if (math != (letter == 'M') || file != (letter == 'F')) return false;
    const std::string message = text.substr(heading.size());
    // More than 4 characters means at least one between "- " and CR LF. The first line end must
    // also be the last: in "- x\r\n", of size 5, CR LF is found at 3 and the line feed at 4.
    return message.rfind("- ", 0) == 0 && message.size() > 4 &&
           message.find("\r\n") == message.size() - 2 && message.find('\n') == message.size() - 1;
}

}  // namespace mphi::testing
