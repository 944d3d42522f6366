#include "export/temp_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <utility>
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

constexpr std::string_view partial_suffix = ".corvel-partial";

// Whether `name` is one `temp_path` gives: ".", a name, ".", the process
// id, "-", the counter and the suffix.
bool is_partial_name(std::string_view name) {
    if (name.size() <= partial_suffix.size() || !name.starts_with('.') || !name.ends_with(partial_suffix))
        return false;
    name.remove_suffix(partial_suffix.size());
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < 2) return false;
    const std::string_view numbers = name.substr(dot + 1);
    const auto dash = numbers.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == numbers.size()) return false;
    const auto digits = [](std::string_view text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return digits(numbers.substr(0, dash)) && digits(numbers.substr(dash + 1));
}

// The folders swept lately, and when: a folder is swept again only once
// `stale_after` has passed, so that a roll's export lists its folder once.
struct Swept {
    std::mutex lock;
    std::vector<std::pair<std::filesystem::path, std::chrono::steady_clock::time_point>> folders;

    // True when `folder` is due; it then counts as swept now.
    bool due(const std::filesystem::path& folder) {
        const auto now = std::chrono::steady_clock::now();
        const std::lock_guard guard(lock);
        std::erase_if(folders, [&](const auto& entry) { return now - entry.second >= stale_after; });
        if (std::any_of(folders.begin(), folders.end(), [&](const auto& entry) { return entry.first == folder; }))
            return false;
        folders.emplace_back(folder, now);
        return true;
    }
};

Swept& swept() {
    static Swept folders;
    return folders;
}

// Removes the file at `path` when no one holds it, it is a plain file and it
// was not written to for `stale_after`.
bool remove_when_stale(const std::filesystem::path& path) {
    // Opened for writing: a lock over NFS needs it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        const auto written = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(held.st_mtim.tv_sec) + std::chrono::nanoseconds(held.st_mtim.tv_nsec)));
        // Still the same file under that name, and left alone long enough.
        removed = std::chrono::system_clock::now() - written >= stale_after && ::lstat(path.c_str(), &named) == 0 &&
                  named.st_dev == held.st_dev && named.st_ino == held.st_ino && ::unlink(path.c_str()) == 0;
    }
    ::close(fd);
    return removed;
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

int remove_stale(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder.empty() ? std::filesystem::path(".") : folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& path = entries->path();
        if (!is_partial_name(path.filename().native())) continue;
        std::error_code kind;
        if (!entries->is_regular_file(kind) || entries->is_symlink(kind)) continue;
        if (remove_when_stale(path)) ++removed;
    }
    return removed;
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
    // What killed writers left in the folder goes first.
    if (!exports_abandoned() && swept().due(target.parent_path())) remove_stale(target.parent_path());
    Live& files = live();
    const std::lock_guard guard(files.lock);
    if (files.abandoned.load()) return std::unexpected(io_error(ECANCELED));
    for (int retries = 0;; ++retries) {
        const std::uint64_t n = NEXT.fetch_add(1);
        std::filesystem::path path = temp_path(target, pid, n);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held until the file has its target's name or is gone; a file
            // system without locks leaves it unheld (and never swept).
            int lock_fd = -1;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) lock_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            files.files.push_back(path);
            return TempFile(fd, lock_fd, std::move(path));
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST || retries >= temp_retries) return std::unexpected(io_error(errno));
    }
}

TempFile::TempFile(TempFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), lock_fd_(std::exchange(other.lock_fd_, -1)), path_(std::move(other.path_)) {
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
    unlock();
}

void TempFile::unlock() {
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = -1;
}

std::expected<void, Error> TempFile::publish(const std::filesystem::path& target, Existing existing) {
    // An abandoned export is not synced first: a sync of a large file can't
    // be cut short, and the process would wait for it to end.
    if (exports_abandoned()) {
        discard();
        return std::unexpected(io_error(ECANCELED));
    }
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
    unlock();
    return sync_folder(target.parent_path());
}

}  // namespace corvel_engine::export_
