#include "fileio/text_file.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mphi {
namespace {

std::string system_text(int system_error) { return std::strerror(system_error); }

// Reads the next block of the file into its buffer: read_count bytes, the end of a
// stream, or the error for the next read.
void read_block(text_file& file) {
    ssize_t got;
    for (;;) {
        got = ::read(file.handle, file.read_buffer.data(), file.read_buffer.size());
        if (got >= 0) break;
        if (errno == EINTR) continue;
        // A stream opened without waiting has no bytes yet: wait for them, or the cancel.
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && file.cancel != nullptr &&
            wait_until_readable(file)) {
            continue;
        }
        break;
    }
    if (got < 0) {
        file.read_error = errno;
        return;
    }
    // A terminal gives an end (Ctrl-D) once and would then be read again.
    if (got == 0 && file.stream) file.end_of_stream = true;
    file.read_count = static_cast<std::size_t>(got);
    file.read_index = 0;
}

class file_bytes : public byte_stream {
public:
    explicit file_bytes(text_file& file) : file_(file) {}

    int next_byte() override {
        if (file_.read_index == file_.read_count) {
            if (file_.end_of_stream) return end_of_data;
            if (file_.read_error == 0) read_block(file_);
            if (file_.read_error != 0) {
                error_ = file_.read_error;
                file_.read_error = 0;
                return read_failed;
            }
            if (file_.read_count == 0) return end_of_data;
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

// How long one wait for a stream lasts before the cancel flag is read again.
constexpr int cancel_poll_milliseconds = 100;

}  // namespace

bool wait_until_readable(const text_file& file) {
    for (;;) {
        if (file.cancel != nullptr && file.cancel->load()) {
            errno = ECANCELED;
            return false;
        }
        pollfd waiting{file.handle, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, cancel_poll_milliseconds);
        if (ready > 0) return true;  // bytes, the writer's end, or an error for read to name
        if (ready < 0 && errno != EINTR) return true;
    }
}

file_fault open_fault(int system_error, std::string_view name) {
    file_fault fault{error_code::open_failed, "OPEN", std::string(name), ""};
    switch (system_error) {
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            fault.code = error_code::access_refused;
            fault.message = "access refused for reading and writing, for reading and for writing";
            break;
        case EEXIST:
            fault.code = error_code::created_meanwhile;
            fault.message = "the file came into being while it was being created";
            break;
        case ENOENT:
        case ENOTDIR:
            fault.code = error_code::path_missing;
            fault.message = "the file's path does not exist";
            break;
        case EMFILE:
        case ENFILE:
            fault.code = error_code::too_many_open_files;
            fault.message = "too many open files";
            break;
        case ENAMETOOLONG:
        case EINVAL:
        case ELOOP:
            fault.code = error_code::file_name_invalid;
            fault.message = "the system rejects the file name or the request as invalid";
            break;
        default:
            fault.code = error_code::open_failed;
            fault.message = "the file cannot be opened";
            break;
    }
    fault.message += " (" + system_text(system_error) + ")";
    return fault;
}

file_fault write_fault(int system_error, std::string_view name) {
    file_fault fault{error_code::write_refused, "WRITE", std::string(name), ""};
    if (system_error == ENOSPC || system_error == EDQUOT || system_error == EFBIG) {
        fault.code = error_code::disk_full;
        fault.message = "no space left on the disk";
    } else {
        fault.code = error_code::write_refused;
        fault.message = "the system refuses to write to the file";
    }
    fault.message += " (" + system_text(system_error) + ")";
    return fault;
}

bool at_end_of_input(text_file& file) {
    if (!file.stream) {
        struct stat status {};
        if (::fstat(file.handle, &status) != 0) return true;
        return status.st_size <= file.read_position;
    }
    if (file.read_index < file.read_count) return false;
    if (file.end_of_stream) return true;
    // A failed look ahead is not the end: the next read reports it.
    if (file.read_error == 0) read_block(file);
    return file.end_of_stream;
}

read_result read_next_value(text_file& file) {
    file_bytes bytes(file);
    return read_value(bytes, file.reader);
}

}  // namespace mphi
