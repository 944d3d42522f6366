// A small disk of a test's own: a tmpfs mounted in a mount namespace of the
// calling process alone, so that it vanishes with the process and no other
// process sees it. Call it in a child process (see as_user.hpp): the
// namespace is the whole process's. A user who is not root first gets a user
// namespace in which it is.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_support {

inline bool write_whole_file(const char* path, const std::string& contents) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
    ::close(fd);
    return ok;
}

inline bool own_mount_namespace() {
    if (::geteuid() != 0) {
        const std::string uid_map = "0 " + std::to_string(::getuid()) + " 1";
        const std::string gid_map = "0 " + std::to_string(::getgid()) + " 1";
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        if (!write_whole_file("/proc/self/setgroups", "deny") || !write_whole_file("/proc/self/uid_map", uid_map) ||
            !write_whole_file("/proc/self/gid_map", gid_map))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A tmpfs of `size` ("1m") at the folder `dir`.
inline bool mount_small_disk(const std::filesystem::path& dir, const char* size) {
    const std::string options = std::string("size=") + size;
    return own_mount_namespace() && ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

// Writes into a new file at `path` until the disk refuses another byte.
inline void fill_disk(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    while (::write(fd, block.data(), 1) > 0) {
    }
    ::close(fd);
}

}  // namespace test_support
