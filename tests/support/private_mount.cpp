/*
 * Forks a child that mounts a tmpfs and keeps it for as long as the child lives, while the test
 * reaches the files by path. Two pipes join them: single command bytes go to the child, and
 * fixed-size replies come back, one for the set-up and then one for each remount. The constructor
 * waits for the first reply and ends with either a path or a reason in impossible_. The destructor
 * closes the command pipe, which lets the child leave its loop, and then reaps it.
 */
#include "support/private_mount.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace mphi::testing {
namespace {

// The holder's replies: a stage and the errno of its failure, 0 for success.
struct reply {
    char stage = 0;
    int error = 0;
};

void send(int pipe, const reply& r) {
    while (::write(pipe, &r, sizeof r) < 0 && errno == EINTR) {
    }
}

// True only for a whole reply. When the holder has ended without one, read returns 0 and this
// gives false.
bool receive(int pipe, reply& r) {
    ssize_t got;
    do {
        got = ::read(pipe, &r, sizeof r);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof r);
}

// The holder, after fork: only system calls. It mounts, replies, then serves remounts
// until the test closes its pipe, and ends, taking the namespace and the mount with it.
[[noreturn]] void hold_mount(const char* mount_point, const char* options, int commands,
                             int replies) {
    if (::unshare(CLONE_NEWNS) != 0) {
        send(replies, {'u', errno});
        ::_exit(1);
    }
    // Nothing mounted here may reach the namespace the tests run in.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        send(replies, {'p', errno});
        ::_exit(1);
    }
    if (::mount("tmpfs", mount_point, "tmpfs", MS_NOSUID | MS_NODEV, options) != 0) {
        send(replies, {'m', errno});
        ::_exit(1);
    }
    send(replies, {'m', 0});
    // Each byte asks for one remount, whatever its value. read returns 0 once the writing end is
    // closed, and the loop ends.
    for (char command; ::read(commands, &command, 1) == 1;) {
        // A remount sets the flags anew, so nosuid and nodev are named again to keep them.
        const int done = ::mount(nullptr, mount_point, nullptr,
                                 MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr);
        send(replies, {'r', done == 0 ? 0 : errno});
    }
    ::_exit(0);
}

}  // namespace

private_mount::private_mount(const std::string& tmpfs_options) {
    const std::string mount_point = folder_.path().string();
    int commands[2];
    int replies[2];
    // Close-on-exec keeps these ends out of programs the tests execute; a copy of commands[1]
    // there would hold the pipe open and the holder in its loop.
    if (::pipe2(commands, O_CLOEXEC) != 0) {
        impossible_ = "no pipe";
        return;
    }
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(commands[0]);
        ::close(commands[1]);
        impossible_ = "no pipe";
        return;
    }
    holder_ = ::fork();
    if (holder_ == 0) {
        ::close(commands[1]);
        ::close(replies[0]);
        hold_mount(mount_point.c_str(), tmpfs_options.c_str(), commands[0], replies[1]);
    }
    ::close(commands[0]);
    ::close(replies[1]);
    // Stored before the check of fork, so that the destructor closes both ends even when there is
    // no holder.
    to_holder_ = commands[1];
    from_holder_ = replies[0];
    if (holder_ < 0) {
        impossible_ = "no process to hold the mount";
        return;
    }
    reply r;
    if (!receive(from_holder_, r)) {
        impossible_ = "the process holding the mount ended";
    } else if (r.error != 0) {
        const char* step = r.stage == 'u' ? "a mount namespace of its own"
                           : r.stage == 'p' ? "private mounts"
                                            : "a tmpfs";
        impossible_ = std::string("this test cannot make ") + step + " (" +
                      std::strerror(r.error) + ")";
    } else {
        // For holder 4321 and folder /tmp/mphi-test-ab this is /proc/4321/root/tmp/mphi-test-ab.
        // relative_path drops the leading slash, for joining an absolute path would discard
        // everything before it.
        path_ = std::filesystem::path("/proc") / std::to_string(holder_) / "root" /
                folder_.path().relative_path();
    }
}

private_mount::~private_mount() {
    // Closed before the wait: the holder ends only when its commands do, so waiting first would
    // block.
    if (to_holder_ >= 0) ::close(to_holder_);
    if (from_holder_ >= 0) ::close(from_holder_);
    if (holder_ > 0) {
        int status = 0;
        while (::waitpid(holder_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void private_mount::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << bytes;
}

bool private_mount::remount_read_only() {
    // After a failed set-up the command pipe may have no reader, and writing to it would raise
    // SIGPIPE.
    if (!impossible_.empty()) return false;
    const char command = 'r';
    if (::write(to_holder_, &command, 1) != 1) return false;
    reply r;
    return receive(from_holder_, r) && r.error == 0;
}

}  // namespace mphi::testing
