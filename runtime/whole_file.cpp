#include "runtime/whole_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace mphi {

std::string whole_file_partial_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, base) + "." + path.substr(base) + "." + std::to_string(::getpid()) +
           ".partial";
}

std::optional<whole_file_failure> write_whole_file(const std::string& path, std::string_view bytes) {
    const std::string partial = whole_file_partial_name(path);
    // No running process but this one has its id: what is there was left by one that ended
    // during its write.
    ::unlink(partial.c_str());
    int fd;
    do {
        // O_EXCL: a file or link put there since is not written through.
        fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return whole_file_failure{whole_file_failure::step::create, errno};

    auto fail = [&](whole_file_failure::step at, int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(partial.c_str());
        return whole_file_failure{at, error};
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return fail(whole_file_failure::step::write, errno);
        // A write that takes nothing makes no progress: the disk is full.
        if (put == 0) return fail(whole_file_failure::step::write, ENOSPC);
        written += static_cast<std::size_t>(put);
    }
    // On the disk before the rename, so that a crash of the machine after it leaves the new
    // content and not an empty file.
    if (::fdatasync(fd) != 0) return fail(whole_file_failure::step::write, errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(whole_file_failure::step::write, errno);
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        return fail(whole_file_failure::step::put_in_place, errno);
    }
    return std::nullopt;
}

}  // namespace mphi
