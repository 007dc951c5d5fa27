#include "app/program_files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>

#include "app/error_report.hpp"
#include "fileio/number_text.hpp"

namespace mphi {
namespace {

// Every file opened in this run, in the order of opening.
std::deque<text_file>& open_files() {
    static std::deque<text_file> files;
    return files;
}

std::string_view trimmed(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name.substr(0, 259);
}

[[noreturn]] void report(const file_fault& fault) {
    runtime_error_report(fault.code, fault.operation, fault.file_name, fault.message);
}

// Passes bytes to the file, counting those that reach it; the system's error when it
// refuses them (ENOSPC when a write transfers nothing: the disk is full), else 0.
int pass_to_file(int handle, const char* bytes, std::size_t size, std::size_t& passed) {
    passed = 0;
    while (passed < size) {
        ssize_t written = ::write(handle, bytes + passed, size - passed);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        if (written == 0) return ENOSPC;
        passed += static_cast<std::size_t>(written);
    }
    return 0;
}

bool is_regular(int handle) {
    struct stat status {};
    return ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
}

int written_handle(const text_file& file) {
    return file.partial_handle >= 0 ? file.partial_handle : file.handle;
}

// The fault of a refused write or cut. On a file that was opened for reading only the
// system can only say that the descriptor is not open for writing (EBADF, or EINVAL from
// ftruncate); the refusal met at opening says why.
file_fault refused_write_fault(const text_file& file, int system_error) {
    const bool opened_for_reading_only =
        file.access == file_access::read_only && file.write_refusal != 0;
    return write_fault(opened_for_reading_only ? file.write_refusal : system_error, file.name);
}

// The first record of a result file removes what the file held before. Devices and
// pipes have no length to cut.
std::optional<file_fault> cut_at_current_position(text_file& file) {
    struct stat status {};
    if (::fstat(file.handle, &status) != 0) return write_fault(errno, file.name);
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    off_t here = ::lseek(file.handle, 0, SEEK_CUR);
    if (here < 0 || ::ftruncate(file.handle, here) != 0) return refused_write_fault(file, errno);
    file.write_start = here;
    return std::nullopt;
}

bool& working_folder_locked() {
    static bool locked = false;
    return locked;
}

// The partial file of a result file: "." and its name, beside it.
std::string partial_name_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, base) + "." + name.substr(base) + ".partial";
}

// Starts the records of a result file in a partial file, when renaming it over the file
// will later put them in its place: a regular file, no link (renaming would replace the
// link, not what it points to), with one name (it would split them), that the run may
// write, and whose mode and owner the partial file can take. False otherwise, with
// nothing left behind.
bool start_partial_file(text_file& file) {
    if (file.access == file_access::read_only) return false;
    struct stat opened {};
    struct stat named {};
    if (::fstat(file.handle, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
        ::lstat(file.name.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        return false;
    }
    const std::string partial = partial_name_of(file.name);
    // What a run killed outright left behind; with the folder locked no run is writing it.
    if (working_folder_locked()) ::unlink(partial.c_str());
    int handle;
    do {
        handle = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) return false;
    struct stat created {};
    const bool same_owner =
        ::fstat(handle, &created) == 0 &&
        ((created.st_uid == opened.st_uid && created.st_gid == opened.st_gid) ||
         ::fchown(handle, opened.st_uid, opened.st_gid) == 0);
    if (!same_owner || ::fchmod(handle, opened.st_mode & 07777) != 0) {
        ::close(handle);
        ::unlink(partial.c_str());
        return false;
    }
    file.partial_handle = handle;
    file.partial_name = partial;
    file.write_start = 0;
    return true;
}

// Gives up the partial file of a result file that received no whole record: the file
// keeps what it held before the run.
void remove_partial_file(text_file& file) {
    ::close(file.partial_handle);
    file.partial_handle = -1;
    ::unlink(file.partial_name.c_str());
    file.partial_name.clear();
}

// Passes the buffer to the file. On a failure the file is cut back to the end of its last
// complete record, so that it never ends inside one; a partial file without one is removed.
std::optional<file_fault> pass_buffer(text_file& file) {
    const int handle = written_handle(file);
    std::size_t passed = 0;
    const int system_error =
        pass_to_file(handle, file.output_buffer.data(), file.output_fill, passed);
    std::optional<file_fault> fault;
    if (system_error != 0) fault = refused_write_fault(file, system_error);
    for (std::size_t end : file.record_ends) {
        if (end <= passed) file.whole_bytes = file.bytes_passed + static_cast<std::int64_t>(end);
    }
    file.bytes_passed += static_cast<std::int64_t>(passed);
    // The block cannot reach the file: it must not be passed again at closing.
    file.output_fill = 0;
    file.record_ends.clear();
    if (fault && file.whole_bytes == 0 && file.partial_handle >= 0) {
        remove_partial_file(file);
    } else if (fault && file.whole_bytes < file.bytes_passed && is_regular(handle)) {
        if (::ftruncate(handle, file.write_start + file.whole_bytes) == 0) {
            file.bytes_passed = file.whole_bytes;
        }
    }
    return fault;
}

// Puts the partial file on the disk, so that a crash of the machine after the rename
// leaves the new content and not an empty file, and closes it. When that fails, the
// partial file is removed and the file keeps its earlier content.
std::optional<file_fault> sync_partial_file(text_file& file) {
    std::optional<file_fault> fault;
    if (::fdatasync(file.partial_handle) != 0) fault = write_fault(errno, file.name);
    if (::close(file.partial_handle) != 0 && !fault) fault = write_fault(errno, file.name);
    file.partial_handle = -1;
    if (fault) {
        ::unlink(file.partial_name.c_str());
        file.partial_name.clear();
    }
    return fault;
}

std::optional<file_fault> rename_partial_file(text_file& file) {
    if (file.partial_name.empty()) return std::nullopt;
    std::optional<file_fault> fault;
    if (::rename(file.partial_name.c_str(), file.name.c_str()) != 0) {
        fault = write_fault(errno, file.name);
        ::unlink(file.partial_name.c_str());
    }
    file.partial_name.clear();
    return fault;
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

int open_with_access(const char* name, int access, bool create, bool& stream) {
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
    stream = !S_ISREG(status.st_mode);
    return handle;
}

std::optional<file_fault> open_file(std::string_view name, bool pipe_for_reading,
                                    text_file*& opened) {
    report_file_size_limit_as_a_full_disk();
    keep_standard_streams_apart();
    const std::string plain_name(trimmed(name));
    // A link counts as an existing name even when its target is missing: it is opened
    // (and fails for its missing path) rather than created anew, which no link allows.
    struct stat status {};
    const bool exists = ::lstat(plain_name.c_str(), &status) == 0;
    struct stat target {};
    const bool pipe = pipe_for_reading && exists && ::stat(plain_name.c_str(), &target) == 0 &&
                      S_ISFIFO(target.st_mode);

    constexpr std::pair<int, file_access> requests[] = {
        {O_RDWR, file_access::read_write},
        {O_RDONLY, file_access::read_only},
        {O_WRONLY, file_access::write_only},
    };
    int last_error = 0;
    for (const auto& [flags, access] : requests) {
        if (pipe && access != file_access::read_only) continue;
        bool stream = false;
        const int handle = open_with_access(plain_name.c_str(), flags, !exists, stream);
        if (handle >= 0) {
            text_file& file = open_files().emplace_back();
            file.name = plain_name;
            file.handle = handle;
            file.access = access;
            file.stream = stream;
            file.write_refusal = last_error;
            opened = &file;
            return std::nullopt;
        }
        last_error = errno;
    }
    return open_fault(last_error, plain_name);
}

}  // namespace

std::optional<file_fault> try_open_text_file(std::string_view name, text_file*& opened) {
    return open_file(name, false, opened);
}

text_file& open_text_file(std::string_view name) {
    text_file* opened = nullptr;
    if (auto fault = try_open_text_file(name, opened)) report(*fault);
    return *opened;
}

text_file& open_input_file(std::string_view name) {
    text_file* opened = nullptr;
    if (auto fault = open_file(name, true, opened)) report(*fault);
    return *opened;
}

void lock_working_folder() {
    // Before the folder takes a descriptor that a closed standard stream would free.
    keep_standard_streams_apart();
    // Held open to the end of the process, which releases the lock.
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    int locked;
    do {
        locked = ::flock(folder, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(folder);
        return;
    }
    working_folder_locked() = true;
}

bool read_number_record(text_file& file, double& target) {
    read_result result = read_next_value(file);
    switch (result.outcome) {
        case read_result::kind::value: target = result.value; return true;
        case read_result::kind::null_value: return false;
        case read_result::kind::fault: break;
    }
    report({result.fault, "READ", file.name, result.message});
}

namespace {

void write_record(text_file& file, const std::string& record) {
    if (!file.writing) {
        if (!start_partial_file(file)) {
            if (auto fault = cut_at_current_position(file)) report(*fault);
        }
        file.writing = true;
    }
    for (char byte : record) {
        file.output_buffer[file.output_fill++] = byte;
        if (file.output_fill == file.output_buffer.size()) {
            if (auto fault = pass_buffer(file)) report(*fault);
        }
    }
    file.record_ends.push_back(file.output_fill);
}

}  // namespace

void write_number_record(text_file& file, std::span<const double> values) {
    write_record(file, number_record(values));
}

void write_text_record(text_file& file, std::string_view text) {
    write_record(file, std::string(text) + "\r\n");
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
    std::deque<text_file>& files = open_files();
    std::vector<std::optional<file_fault>> faults(files.size());
    auto keep = [&](std::size_t i, std::optional<file_fault> fault) {
        if (fault && !faults[i]) faults[i] = std::move(fault);
    };
    // Every partial file is complete on the disk before the first is renamed: the renames
    // follow each other closely, so that a run killed among them seldom leaves one file new
    // and the other old.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].output_fill > 0) keep(i, pass_buffer(files[i]));
        if (files[i].partial_handle >= 0) keep(i, sync_partial_file(files[i]));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        keep(i, rename_partial_file(files[i]));
        if (::close(files[i].handle) != 0) keep(i, write_fault(errno, files[i].name));
    }
    files.clear();
    for (std::optional<file_fault>& fault : faults) {
        if (!fault) continue;
        fault->operation = "CLOSE";
        return fault;
    }
    return std::nullopt;
}

}  // namespace mphi
