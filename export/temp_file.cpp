#include "export/temp_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "raw/text.hpp"

namespace corvel_engine::export_ {

namespace {

// Every attempt to create a temporary file takes the next value.
std::atomic<std::uint64_t> NEXT{0};

// The temporary files of the process not yet published or discarded, and
// whether quitting abandoned them. Creating, publishing, discarding and
// abandoning take the lock, so that a file is either moved over its target
// or removed, never both.
struct Live {
    std::mutex lock;
    std::vector<std::filesystem::path> files;
    std::atomic<bool> abandoned{false};
};

Live& live() {
    static Live files;
    return files;
}

// With the lock held: forgets `path`, true when it was still known.
bool forget(Live& files, const std::filesystem::path& path) {
    const auto found = std::find(files.files.begin(), files.files.end(), path);
    if (found == files.files.end()) return false;
    files.files.erase(found);
    return true;
}

// Syncs a folder so that a rename inside it is durable. File systems that
// cannot sync folders say so with EINVAL; that is no failure of the export.
std::expected<void, Error> sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(io_error(errno));
    const int rc = ::fsync(fd);
    const int code = errno;
    ::close(fd);
    if (rc != 0 && code != EINVAL && code != ENOTSUP) return std::unexpected(io_error(code));
    return {};
}

// Moves `from` to `to` unless something is at `to`: EEXIST then. The kernel
// checks and moves in one step; file systems without that (EINVAL) get a
// hard link, which fails the same way, and those without hard links too
// (FAT on camera cards) a check just before the rename, the best they allow.
int move_keeping(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    if (::link(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat there {};
    if (::lstat(to, &there) == 0) return EEXIST;
    return ::rename(from, to) == 0 ? 0 : errno;
}

}  // namespace

std::filesystem::path temp_path(const std::filesystem::path& target, long pid, std::uint64_t n) {
    const std::string name = target.has_filename() ? raw::utf8_lossy(target.filename().native()) : std::string();
    std::filesystem::path p = target;
    p.replace_filename("." + name + "." + std::to_string(pid) + "-" + std::to_string(n) + ".corvel-partial");
    return p;
}

void abandon_exports() {
    Live& files = live();
    const std::lock_guard guard(files.lock);
    files.abandoned.store(true);
    for (const std::filesystem::path& path : files.files) ::unlink(path.c_str());
    files.files.clear();
}

bool exports_abandoned() { return live().abandoned.load(std::memory_order_relaxed); }

std::expected<TempFile, Error> TempFile::create(const std::filesystem::path& target) {
    const long pid = static_cast<long>(::getpid());
    Live& files = live();
    const std::lock_guard guard(files.lock);
    if (files.abandoned.load()) return std::unexpected(io_error(ECANCELED));
    for (int retries = 0;; ++retries) {
        const std::uint64_t n = NEXT.fetch_add(1);
        std::filesystem::path path = temp_path(target, pid, n);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            files.files.push_back(path);
            return TempFile(fd, std::move(path));
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST || retries >= temp_retries) return std::unexpected(io_error(errno));
    }
}

TempFile::TempFile(TempFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
    other.fd_ = -1;
    other.path_.clear();
}

TempFile::~TempFile() {
    discard();
}

void TempFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) {
        Live& files = live();
        const std::lock_guard guard(files.lock);
        // An abandoned file is gone already.
        if (forget(files, path_)) ::unlink(path_.c_str());  // a failure to delete is ignored
    }
    path_.clear();
}

std::expected<void, Error> TempFile::publish(const std::filesystem::path& target, Existing existing) {
    if (::fsync(fd_) != 0) {
        const Error e = io_error(errno);
        discard();
        return std::unexpected(e);
    }
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && errno != EINTR) {
        const Error e = io_error(errno);
        discard();
        return std::unexpected(e);
    }
    {
        Live& files = live();
        std::unique_lock guard(files.lock);
        if (files.abandoned.load()) {
            guard.unlock();
            discard();
            return std::unexpected(io_error(ECANCELED));
        }
        int code = 0;
        if (existing == Existing::keep)
            code = move_keeping(path_.c_str(), target.c_str());
        else if (::rename(path_.c_str(), target.c_str()) != 0)
            code = errno;
        guard.unlock();
        if (code != 0) {
            const Error e = code == EEXIST && existing == Existing::keep
                                ? Error{ErrorKind::Exists, raw::utf8_lossy(target.native())}
                                : io_error(code);
            discard();
            return std::unexpected(e);
        }
        guard.lock();
        forget(files, path_);
    }
    path_.clear();
    return sync_folder(target.parent_path());
}

}  // namespace corvel_engine::export_
