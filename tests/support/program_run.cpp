#include "support/program_run.hpp"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

scratch_directory::~scratch_directory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void scratch_directory::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

namespace {

std::optional<std::string> file_if_present(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(path)) return std::nullopt;
    return read_file(path);
}

constexpr uid_t unprivileged_id = 65534;  // "nobody"

bool running_as_root() { return ::geteuid() == 0; }

// In the child: gives up root for the unprivileged user. Only async-signal-safe calls.
bool drop_privileges() {
    if (!running_as_root()) return true;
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
    static const program_copy copy;
    return copy.program;
}

}  // namespace

std::string unprivileged_run_impossible() {
    if (!running_as_root()) return {};
    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string program = unprivileged_executable();
    const pid_t child = ::fork();
    if (child == 0) {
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
    const int timeout_seconds = options.timeout_seconds;
    const std::filesystem::path err_path = directory.parent_path() /
                                           (directory.filename().string() + ".stderr");
    const std::filesystem::path out_path = directory.parent_path() /
                                           (directory.filename().string() + ".stdout");
    const std::string program = options.unprivileged ? unprivileged_executable() : options.executable;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : options.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    program_run run;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(directory.c_str()) != 0) ::_exit(127);
        // The program reads nothing from standard input; it is /dev/null, open in any case.
        const int in = ::open("/dev/null", O_RDONLY);
        if (in != STDIN_FILENO) ::dup2(in, STDIN_FILENO);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(err, STDERR_FILENO);
        ::dup2(out, STDOUT_FILENO);
        if (options.standard_error_unread) {
            int ends[2];
            if (::pipe(ends) != 0) ::_exit(125);
            ::close(ends[0]);
            ::dup2(ends[1], STDERR_FILENO);
        }
        // Only the three standard streams are handed on, so that the program's files get
        // the same descriptors in every run (the open-file limit counts on it).
        ::close_range(3, ~0u, 0);
        if (options.standard_streams_closed) {
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
        }
        if (options.open_file_limit) {
            const rlimit limit{static_cast<rlim_t>(*options.open_file_limit),
                               static_cast<rlim_t>(*options.open_file_limit)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(125);
        }
        if (options.file_size_limit) {
            const rlimit limit{static_cast<rlim_t>(*options.file_size_limit),
                               static_cast<rlim_t>(*options.file_size_limit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(125);
        }
        // The program starts with the system's default handling of these signals.
        ::signal(SIGXFSZ, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        if (options.floating_point_signal_blocked) {
            sigset_t blocked;
            sigemptyset(&blocked);
            sigaddset(&blocked, SIGFPE);
            ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
        }
        if (options.unprivileged && !drop_privileges()) ::_exit(126);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int status = 0;
    for (;;) {
        if (::waitpid(child, &status, WNOHANG) == child) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            run.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (WIFEXITED(status)) run.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.standard_error = read_file(err_path);
    run.standard_output = read_file(out_path);
    std::filesystem::remove(err_path);
    std::filesystem::remove(out_path);
    run.output = file_if_present(directory / "output.txt");
    run.mom_curv = file_if_present(directory / "mom_curv.txt");
    run.input = file_if_present(directory / "input_2.txt");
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
    scratch_directory directory;
    for (const auto& [name, bytes] : files) directory.write(name, bytes);
    return run_program_in(directory.path(), timeout_seconds);
}

program_run run_with_input(const std::string& input_bytes, int timeout_seconds) {
    return run_program({{"input_2.txt", input_bytes}}, timeout_seconds);
}

std::string report_heading(const std::string& report) {
    const std::size_t second = report.find("\r\n", 2);
    return second == std::string::npos ? report : report.substr(0, second + 2);
}

bool is_one_report(const std::string& text) {
    if (text.rfind("\r\nrun-time error ", 0) != 0) return false;
    const std::string heading = report_heading(text);
    if (heading.size() < 30 || heading.size() == text.size()) return false;
    const char letter = heading[17];
    if (letter != 'F' && letter != 'M') return false;
    for (int i = 18; i < 22; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(heading[static_cast<std::size_t>(i)]))) return false;
    }
    if (heading.compare(22, 2, ": ") != 0) return false;
    const std::string operation = heading.substr(24, heading.size() - 26);
    const bool math = operation == "MATH";
    const bool file = operation.back() == ')' &&
                      (operation.rfind("OPEN(", 0) == 0 || operation.rfind("READ(", 0) == 0 ||
                       operation.rfind("WRITE(", 0) == 0 || operation.rfind("CLOSE(", 0) == 0);
    if (math != (letter == 'M') || file != (letter == 'F')) return false;
    const std::string message = text.substr(heading.size());
    return message.rfind("- ", 0) == 0 && message.size() > 4 &&
           message.find("\r\n") == message.size() - 2 && message.find('\n') == message.size() - 1;
}

}  // namespace mphi::testing
