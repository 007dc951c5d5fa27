#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "support/program_run.hpp"

namespace mphi::testing {

// A tmpfs mounted for one test alone. A child process holds it in a mount namespace of its
// own, so that it goes with the child whatever becomes of the test, and no other process
// sees it; the test reaches it through the child's root in /proc. Needs the right to
// make a mount namespace (root, as the tests run in CI); impossible() says why not.
class private_mount {
public:
    // tmpfs_options as mount -o takes them, for example "size=12k".
    explicit private_mount(const std::string& tmpfs_options);
    ~private_mount();
    private_mount(const private_mount&) = delete;
    private_mount& operator=(const private_mount&) = delete;

    // Empty when the tmpfs is mounted, otherwise why it is not (a reason to skip with).
    const std::string& impossible() const { return impossible_; }
    // The mounted folder, as this process reaches it.
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const;
    // Makes the mounted file system read-only; false when the system refuses.
    bool remount_read_only();

private:
    scratch_directory folder_;  // the mount point, outside the namespace
    std::filesystem::path path_;
    std::string impossible_;
    pid_t holder_ = -1;
    int to_holder_ = -1;
    int from_holder_ = -1;
};

}  // namespace mphi::testing
