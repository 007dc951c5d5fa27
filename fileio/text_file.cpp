#include "fileio/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>

#include "fileio/error_report.hpp"
#include "fileio/number_text.hpp"

namespace mphi {
namespace {

// Every file opened in this run, in the order of opening.
std::deque<text_file>& open_files() {
    static std::deque<text_file> files;
    return files;
}

std::string system_text(int system_error) { return std::strerror(system_error); }

std::string_view trimmed(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name.substr(0, 259);
}

[[noreturn]] void report(const file_fault& fault) {
    runtime_error_report('F', fault.number, fault.operation, fault.file_name, fault.message);
}

class file_bytes : public byte_stream {
public:
    explicit file_bytes(text_file& file) : file_(file) {}

    int next_byte() override {
        if (file_.read_index == file_.read_count) {
            ssize_t got;
            do {
                got = ::read(file_.handle, file_.read_buffer.data(), file_.read_buffer.size());
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                error_ = errno;
                return read_failed;
            }
            if (got == 0) return end_of_data;
            file_.read_count = static_cast<std::size_t>(got);
            file_.read_index = 0;
        }
        ++file_.read_position;
        return file_.read_buffer[file_.read_index++];
    }

    std::string failure_text() const override {
        return "the system reports a read failure: " + system_text(error_);
    }

private:
    text_file& file_;
    int error_ = 0;
};

// Passes bytes to the file; the fault when the system refuses them or the disk is full.
std::optional<file_fault> pass_to_file(text_file& file, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(file.handle, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return write_fault(errno, file.name);
        if (written == 0) return write_fault(ENOSPC, file.name);
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return std::nullopt;
}

// The first record of a result file removes what the file held before. Devices and
// pipes have no length to cut.
std::optional<file_fault> cut_at_current_position(text_file& file) {
    struct stat status {};
    if (::fstat(file.handle, &status) != 0) return write_fault(errno, file.name);
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    off_t here = ::lseek(file.handle, 0, SEEK_CUR);
    if (here < 0 || ::ftruncate(file.handle, here) != 0) return write_fault(errno, file.name);
    return std::nullopt;
}

// A write beyond the process's file-size limit would end the run by SIGXFSZ before the
// write could fail; with the signal ignored it fails with EFBIG and is reported like a full
// disk.
void report_file_size_limit_as_a_full_disk() {
    static const bool ignored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)ignored;
}

// A standard stream that is closed when the run starts would give its descriptor to the
// first file opened, and the error report, written to descriptor 2, would land in that
// file. Each closed one is first taken by /dev/null.
void keep_standard_streams_apart() {
    static const bool kept = [] {
        for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
            if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF &&
                ::open("/dev/null", O_RDWR) == -1) {
                return false;
            }
        }
        return true;
    }();
    (void)kept;
}

int open_with_access(const char* name, int access, bool create) {
    int flags = access | O_CLOEXEC | O_NOCTTY;
    if (create) flags |= O_CREAT | O_EXCL;
    int handle;
    do {
        handle = ::open(name, flags, 0666);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) return -1;
    // A folder opens for reading on this system, but it is not a file of records.
    struct stat status {};
    if (::fstat(handle, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(handle);
        errno = EISDIR;
        return -1;
    }
    return handle;
}

}  // namespace

file_fault open_fault(int system_error, std::string_view name) {
    file_fault fault{0, "OPEN", std::string(name), ""};
    switch (system_error) {
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            fault.number = 6414;
            fault.message = "access refused for reading and writing, for reading and for writing";
            break;
        case EEXIST:
            fault.number = 6415;
            fault.message = "the file came into being while it was being created";
            break;
        case ENOENT:
        case ENOTDIR:
            fault.number = 6416;
            fault.message = "the file's path does not exist";
            break;
        case EMFILE:
        case ENFILE:
            fault.number = 6417;
            fault.message = "too many open files";
            break;
        case ENAMETOOLONG:
        case EINVAL:
        case ELOOP:
            fault.number = 6412;
            fault.message = "the system rejects the file name or the request as invalid";
            break;
        default:
            fault.number = 6400;
            fault.message = "the file cannot be opened";
            break;
    }
    fault.message += " (" + system_text(system_error) + ")";
    return fault;
}

file_fault write_fault(int system_error, std::string_view name) {
    file_fault fault{0, "WRITE", std::string(name), ""};
    if (system_error == ENOSPC || system_error == EDQUOT || system_error == EFBIG) {
        fault.number = 6422;
        fault.message = "no space left on the disk";
    } else {
        fault.number = 6421;
        fault.message = "the system refuses to write to the file";
    }
    fault.message += " (" + system_text(system_error) + ")";
    return fault;
}

std::optional<file_fault> try_open_text_file(std::string_view name, text_file*& opened) {
    report_file_size_limit_as_a_full_disk();
    keep_standard_streams_apart();
    const std::string plain_name(trimmed(name));
    // A link counts as an existing name even when its target is missing: it is opened
    // (and fails for its missing path) rather than created anew, which no link allows.
    struct stat status {};
    const bool exists = ::lstat(plain_name.c_str(), &status) == 0;

    constexpr std::pair<int, file_access> requests[] = {
        {O_RDWR, file_access::read_write},
        {O_RDONLY, file_access::read_only},
        {O_WRONLY, file_access::write_only},
    };
    int last_error = 0;
    for (const auto& [flags, access] : requests) {
        const int handle = open_with_access(plain_name.c_str(), flags, !exists);
        if (handle >= 0) {
            text_file& file = open_files().emplace_back();
            file.name = plain_name;
            file.handle = handle;
            file.access = access;
            opened = &file;
            return std::nullopt;
        }
        last_error = errno;
    }
    return open_fault(last_error, plain_name);
}

text_file& open_text_file(std::string_view name) {
    text_file* opened = nullptr;
    if (auto fault = try_open_text_file(name, opened)) report(*fault);
    return *opened;
}

bool at_end_of_input(text_file& file) {
    struct stat status {};
    if (::fstat(file.handle, &status) != 0) return true;
    return status.st_size <= file.read_position;
}

read_result read_next_value(text_file& file) {
    file_bytes bytes(file);
    return read_value(bytes, file.reader);
}

bool read_number_record(text_file& file, double& target) {
    read_result result = read_next_value(file);
    switch (result.outcome) {
        case read_result::kind::value: target = result.value; return true;
        case read_result::kind::null_value: return false;
        case read_result::kind::fault: break;
    }
    report({result.fault_number, "READ", file.name, result.message});
}

void write_number_record(text_file& file, std::span<const double> values) {
    if (!file.writing) {
        if (auto fault = cut_at_current_position(file)) report(*fault);
        file.writing = true;
    }
    const std::string record = number_record(values);
    for (char byte : record) {
        file.output_buffer[file.output_fill++] = byte;
        if (file.output_fill == file.output_buffer.size()) {
            auto fault = pass_to_file(file, file.output_buffer.data(), file.output_fill);
            // The block cannot reach the file: it must not be passed again at closing.
            file.output_fill = 0;
            if (fault) report(*fault);
        }
    }
}

void write_number_record(text_file& file, double first) {
    const double values[] = {first};
    write_number_record(file, values);
}

void write_number_record(text_file& file, double first, double second) {
    const double values[] = {first, second};
    write_number_record(file, values);
}

std::optional<file_fault> close_all_files() {
    std::optional<file_fault> first_fault;
    for (text_file& file : open_files()) {
        if (file.output_fill > 0) {
            auto fault = pass_to_file(file, file.output_buffer.data(), file.output_fill);
            file.output_fill = 0;
            if (fault && !first_fault) first_fault = fault;
        }
        if (::close(file.handle) != 0 && !first_fault) {
            first_fault = write_fault(errno, file.name);
        }
    }
    open_files().clear();
    if (first_fault) first_fault->operation = "CLOSE";
    return first_fault;
}

}  // namespace mphi
