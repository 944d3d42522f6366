// A mount namespace of the test helper's own, so that the small or read-only
// file systems it mounts vanish with the process.
#pragma once

#include <cstddef>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>

inline bool writeWholeFile(const char* path, const char* contents, std::size_t size) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, contents, size) == static_cast<ssize_t>(size);
    ::close(fd);
    return ok;
}

// A user who is not root first gets a user namespace in which it is.
inline bool ownMountNamespace() {
    if (::geteuid() != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        const QByteArray uidMap = "0 " + QByteArray::number(uid) + " 1";
        const QByteArray gidMap = "0 " + QByteArray::number(gid) + " 1";
        return writeWholeFile("/proc/self/setgroups", "deny", 4) &&
               writeWholeFile("/proc/self/uid_map", uidMap.constData(), static_cast<std::size_t>(uidMap.size())) &&
               writeWholeFile("/proc/self/gid_map", gidMap.constData(), static_cast<std::size_t>(gidMap.size())) &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// A tmpfs of `size` ("256k") at `dir`, inside a namespace of our own.
inline bool mountSmallDisk(const QByteArray& dir, const char* size) {
    const QByteArray options = QByteArray("size=") + size;
    return ownMountNamespace() &&
           ::mount("tmpfs", dir.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}
