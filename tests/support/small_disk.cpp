// The small disk's writes (see small_disk.hpp). Each write call below takes
// the C library's place in the whole program (the program's own symbols come
// before the shared libraries'); it asks the disk how much of the write fits
// and hands that much on to the C library's own call.
#include "support/small_disk.hpp"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Disk {
    std::mutex lock;
    std::string folder;  // canonical, without a trailing slash
    std::uint64_t size = 0;
};

std::atomic<bool> armed{false};

Disk& disk() {
    static Disk* made = new Disk;  // never destroyed: writes may come at exit
    return *made;
}

template <class Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The bytes the files below `folder` hold.
std::uint64_t used(const std::string& folder) {
    std::uint64_t total = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            total += used(path);
        else if (S_ISREG(info.st_mode))
            total += static_cast<std::uint64_t>(info.st_size);
    }
    ::closedir(dir);
    return total;
}

bool on_disk(int fd, const std::string& folder) {
    char path[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
    if (length <= 0) return false;
    const std::string_view target(path, static_cast<std::size_t>(length));
    return target.size() > folder.size() && target.starts_with(folder) && target[folder.size()] == '/';
}

// How much of `count` bytes written into `fd` at `offset` (its current
// position when negative) fits on the disk: all of it for a file elsewhere.
// Runs with the disk's lock held, so that two threads do not both take the
// last free bytes.
std::size_t fitting(int fd, off_t offset, std::size_t count) {
    Disk& state = disk();
    if (count == 0 || !on_disk(fd, state.folder)) return count;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return count;
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t start = 0;
    if (offset >= 0)
        start = static_cast<std::uint64_t>(offset);
    else if ((::fcntl(fd, F_GETFL) & O_APPEND) != 0)
        start = size;
    else
        start = static_cast<std::uint64_t>(std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0));
    const std::uint64_t end = start + count;
    if (end <= size) return count;
    const std::uint64_t taken = used(state.folder);
    const std::uint64_t free = taken >= state.size ? 0 : state.size - taken;
    if (end - size <= free) return count;
    const std::uint64_t last = size + free;
    return last > start ? static_cast<std::size_t>(last - start) : 0;
}

// Whether growing the file `fd` to `length` bytes fits on the disk (always
// for a file elsewhere). Runs with the disk's lock held.
bool growth_fits(int fd, std::uint64_t length) {
    Disk& state = disk();
    if (!on_disk(fd, state.folder)) return true;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return true;
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    if (length <= size) return true;
    const std::uint64_t taken = used(state.folder);
    const std::uint64_t free = taken >= state.size ? 0 : state.size - taken;
    return length - size <= free;
}

// Runs `allocate` when the file's growth to `length` fits; otherwise gives
// `refused` (how each call tells ENOSPC) and allocates nothing.
template <class Allocate>
int allocated(int fd, std::uint64_t length, int refused, Allocate allocate) {
    if (!armed.load(std::memory_order_acquire)) return allocate();
    std::lock_guard held(disk().lock);
    if (growth_fits(fd, length)) return allocate();
    if (refused < 0) errno = ENOSPC;
    return refused;
}

// Runs `write` with what fits of `count`: -1 with ENOSPC when nothing does.
template <class Write>
ssize_t limited(int fd, off_t offset, std::size_t count, Write write) {
    if (!armed.load(std::memory_order_acquire)) return write(count);
    std::lock_guard held(disk().lock);
    const int saved = errno;
    const std::size_t fits = fitting(fd, offset, count);
    errno = saved;
    if (fits == 0 && count > 0) {
        errno = ENOSPC;
        return -1;
    }
    return write(fits);
}

}  // namespace

// The C library's calls, under their own names for the linker.
extern "C" {
ssize_t small_disk_write(int fd, const void* buf, size_t count) __asm__("write");
ssize_t small_disk_pwrite(int fd, const void* buf, size_t count, off_t offset) __asm__("pwrite");
ssize_t small_disk_pwrite64(int fd, const void* buf, size_t count, off_t offset) __asm__("pwrite64");
ssize_t small_disk_writev(int fd, const struct iovec* iov, int iovcnt) __asm__("writev");
ssize_t small_disk_sendfile(int out, int in, off_t* offset, size_t count) __asm__("sendfile");
ssize_t small_disk_sendfile64(int out, int in, off_t* offset, size_t count) __asm__("sendfile64");
ssize_t small_disk_copy_file_range(int in, off_t* in_offset, int out, off_t* out_offset, size_t count,
                                   unsigned flags) __asm__("copy_file_range");
size_t small_disk_fwrite(const void* buf, size_t size, size_t items, FILE* stream) __asm__("fwrite");
int small_disk_fallocate(int fd, int mode, off_t offset, off_t length) __asm__("fallocate");
int small_disk_fallocate64(int fd, int mode, off_t offset, off_t length) __asm__("fallocate64");
int small_disk_posix_fallocate(int fd, off_t offset, off_t length) __asm__("posix_fallocate");
int small_disk_posix_fallocate64(int fd, off_t offset, off_t length) __asm__("posix_fallocate64");
}

ssize_t small_disk_write(int fd, const void* buf, size_t count) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return limited(fd, -1, count, [&](size_t n) { return real(fd, buf, n); });
}

ssize_t small_disk_pwrite(int fd, const void* buf, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return limited(fd, offset, count, [&](size_t n) { return real(fd, buf, n, offset); });
}

ssize_t small_disk_pwrite64(int fd, const void* buf, size_t count, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return limited(fd, offset, count, [&](size_t n) { return real(fd, buf, n, offset); });
}

ssize_t small_disk_writev(int fd, const struct iovec* iov, int iovcnt) {
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    std::size_t total = 0;
    for (int i = 0; i < iovcnt; ++i) total += iov[i].iov_len;
    return limited(fd, -1, total, [&](size_t n) {
        if (n == total) return real(fd, iov, iovcnt);
        // Only the first `n` bytes.
        std::vector<struct iovec> part;
        for (int i = 0; i < iovcnt && n > 0; ++i) {
            part.push_back({iov[i].iov_base, std::min(n, iov[i].iov_len)});
            n -= part.back().iov_len;
        }
        return real(fd, part.data(), static_cast<int>(part.size()));
    });
}

ssize_t small_disk_sendfile(int out, int in, off_t* offset, size_t count) {
    static const auto real = next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    return limited(out, -1, count, [&](size_t n) { return real(out, in, offset, n); });
}

ssize_t small_disk_sendfile64(int out, int in, off_t* offset, size_t count) {
    static const auto real = next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile64");
    return limited(out, -1, count, [&](size_t n) { return real(out, in, offset, n); });
}

ssize_t small_disk_copy_file_range(int in, off_t* in_offset, int out, off_t* out_offset, size_t count,
                                   unsigned flags) {
    static const auto real =
        next<ssize_t (*)(int, off_t*, int, off_t*, size_t, unsigned)>("copy_file_range");
    return limited(out, out_offset != nullptr ? *out_offset : -1, count,
                   [&](size_t n) { return real(in, in_offset, out, out_offset, n, flags); });
}

size_t small_disk_fwrite(const void* buf, size_t size, size_t items, FILE* stream) {
    static const auto real = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    if (!armed.load(std::memory_order_acquire) || size == 0 || items == 0 || stream == nullptr)
        return real(buf, size, items, stream);
    const int fd = ::fileno(stream);
    if (fd < 0) return real(buf, size, items, stream);
    // What the stream holds goes to the file first (it was counted when it
    // was written), so that the file's size tells where this write lands.
    if (std::fflush(stream) != 0) return 0;
    std::lock_guard held(disk().lock);
    const off_t at = ::ftello(stream);
    const int saved = errno;
    const std::size_t fits = fitting(fd, at, size * items);
    errno = saved;
    const std::size_t whole = fits / size;
    if (whole == items) return real(buf, size, items, stream);
    const std::size_t written = whole > 0 ? real(buf, size, whole, stream) : 0;
    (void)std::fflush(stream);
    errno = ENOSPC;
    return written;
}

int small_disk_fallocate(int fd, int mode, off_t offset, off_t length) {
    static const auto real = next<int (*)(int, int, off_t, off_t)>("fallocate");
    return allocated(fd, static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length), -1,
                     [&] { return real(fd, mode, offset, length); });
}

int small_disk_fallocate64(int fd, int mode, off_t offset, off_t length) {
    static const auto real = next<int (*)(int, int, off_t, off_t)>("fallocate64");
    return allocated(fd, static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length), -1,
                     [&] { return real(fd, mode, offset, length); });
}

int small_disk_posix_fallocate(int fd, off_t offset, off_t length) {
    static const auto real = next<int (*)(int, off_t, off_t)>("posix_fallocate");
    // posix_fallocate gives the error number instead of setting errno.
    return allocated(fd, static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length), ENOSPC,
                     [&] { return real(fd, offset, length); });
}

int small_disk_posix_fallocate64(int fd, off_t offset, off_t length) {
    static const auto real = next<int (*)(int, off_t, off_t)>("posix_fallocate64");
    return allocated(fd, static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length), ENOSPC,
                     [&] { return real(fd, offset, length); });
}

namespace test_support {

bool make_small_disk(const std::filesystem::path& dir, std::uint64_t bytes) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(dir, error);
    if (error || !std::filesystem::is_directory(folder, error)) return false;
    Disk& state = disk();
    std::lock_guard held(state.lock);
    state.folder = folder.string();
    state.size = bytes;
    armed.store(true, std::memory_order_release);
    return true;
}

void remove_small_disk() {
    std::lock_guard held(disk().lock);
    armed.store(false, std::memory_order_release);
}

void fill_disk(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

}  // namespace test_support
