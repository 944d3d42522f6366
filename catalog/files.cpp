/*
 * Carries out the catalogue's file-system steps through direct system calls and finds out which
 * process holds a lock on the database. publish_file() chains the durable path: sync the temporary
 * file, rename it without overwriting, sync the folder. The two holder lookups share holder_of()
 * but take different routes: lock_holder() opens the files and asks the kernel, while
 * listed_lock_holder() compares device and inode numbers with the lock table. held_by_text() turns
 * either result into words.
 */
#include "catalog/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace corvel_engine::catalog {

namespace {

std::unexpected<Error> errno_error(int code) {
    return std::unexpected(Error::file(std::error_code(code, std::generic_category())));
}

// Opens, fsyncs and closes; folders are opened read-only like files.
std::expected<void, Error> sync_path(const std::filesystem::path& path, bool folder) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return errno_error(errno);
    int rc = 0;
    // A signal can interrupt fsync, so the call is repeated; any other failure ends the loop.
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    // Saved before close(), which may change errno.
    const int code = rc != 0 ? errno : 0;
    ::close(fd);
    if (code != 0) return errno_error(code);
    return {};
}

// rename(2) that fails with EEXIST instead of replacing `to`. File systems
// without RENAME_NOREPLACE get the same effect from link and unlink.
int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two codes mean that the flag or the call is unsupported; others, such as EEXIST, are
    // real refusals and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // link() also fails with EEXIST when the target exists, which keeps the no-overwrite rule.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}


}  // namespace

std::expected<void, Error> create_folders(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(Error::file(ec));
    return {};
}

std::expected<std::vector<std::string>, Error> list_names(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(Error::file(ec));
    std::vector<std::string> names;
    for (const std::filesystem::directory_iterator end; it != end;) {
        names.push_back(it->path().filename().native());
        // The error_code form reports a failed read here instead of throwing, and the names
        // gathered so far are still returned.
        it.increment(ec);
        if (ec) break;  // the rest of the listing can't be read
    }
    return names;
}

std::expected<void, Error> remove_file(const std::filesystem::path& path) {
    // A missing file is an error here (ENOENT), and a symbolic link is itself removed, not what it
    // points to.
    if (::unlink(path.c_str()) != 0) return errno_error(errno);
    return {};
}

bool is_nonempty_file(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::optional<std::int64_t> modified_at_ms(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    // tv_nsec counts forward even before 1970: -1 s and 500,000,000 ns give -1000 + 500 = -500 ms.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

std::expected<void, Error> publish_file(const std::filesystem::path& temporary,
                                        const std::filesystem::path& target) {
    // The bytes must reach the disk before the name does, otherwise a power cut could leave the
    // final name on an empty or partial file.
    if (auto synced = sync_path(temporary, false); !synced) {
        ::unlink(temporary.c_str());
        return synced;
    }
    if (const int code = rename_no_replace(temporary, target); code != 0) {
        ::unlink(temporary.c_str());
        return errno_error(code);
    }
    return sync_path(folder_of(target), true);
}

std::filesystem::path folder_of(const std::filesystem::path& path) {
    auto parent = path.parent_path();
    // A bare name such as "a.db" has an empty parent, and opening an empty path fails, so
    // sync_path() needs the ".".
    return parent.empty() ? std::filesystem::path(".") : parent;
}

namespace {

// The name the system gives the program of `process` ("self" or a number);
// empty when unknown.
std::string program_of(const std::string& process) {
    std::ifstream comm("/proc/" + process + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The process that would refuse this process a lock of `type` over the whole
// of `path`.
std::optional<pid_t> refusing_lock(const std::filesystem::path& path, short type) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct flock asked {};
    asked.l_type = type;
    asked.l_whence = SEEK_SET;
    asked.l_start = 0;
    // Length 0 means up to the end of the file however far it grows, so a lock at any offset is
    // covered.
    asked.l_len = 0;
    const bool told = ::fcntl(fd, F_GETLK, &asked) == 0;
    ::close(fd);
    // F_GETLK sets the type to F_UNLCK when nothing conflicts; a pid of -1 marks a lock that
    // belongs to no single process.
    if (!told || asked.l_type == F_UNLCK || asked.l_pid <= 0) return std::nullopt;
    return asked.l_pid;
}

LockHolder holder_of(pid_t pid) {
    LockHolder holder;
    holder.pid = pid;
    holder.program = program_of(std::to_string(pid));
    // Two unknown names would compare equal, so an empty one never counts as this program.
    holder.same_program = !holder.program.empty() && holder.program == program_of("self");
    return holder;
}

// A file as the table of locks names it: its device's major and minor
// numbers and its inode.
struct FileKey {
    unsigned int major = 0;
    unsigned int minor = 0;
    unsigned long long inode = 0;
    bool operator==(const FileKey&) const = default;
};

std::optional<FileKey> key_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileKey{::major(st.st_dev), ::minor(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// One line of the table, as in "1: POSIX  ADVISORY  WRITE 4242 fe:00:1093 120 120";
// a request still waiting for its lock ("1: -> POSIX …") holds nothing.
struct ListedLock {
    bool write = false;
    pid_t pid = 0;
    FileKey file;
};

std::optional<ListedLock> listed_lock(const std::string& line) {
    std::istringstream words(line);
    std::string number, kind, mode, access, file;
    long long pid = 0;
    if (!(words >> number >> kind) || kind == "->") return std::nullopt;
    if (!(words >> mode >> access >> pid >> file)) return std::nullopt;
    ListedLock lock;
    lock.write = access == "WRITE";
    lock.pid = static_cast<pid_t>(pid);
    // The pid is read as long long so that a value too large for pid_t shows up as a mismatch
    // after the cast.
    if (pid <= 0 || static_cast<long long>(lock.pid) != pid) return std::nullopt;
    char colon1 = 0, colon2 = 0;
    std::istringstream parts(file);
    // Device numbers are hexadecimal and the inode decimal: fe:00:1093 gives major 254, minor 0,
    // inode 1093.
    if (!(parts >> std::hex >> lock.file.major >> colon1 >> lock.file.minor >> colon2 >> std::dec >> lock.file.inode) ||
        colon1 != ':' || colon2 != ':') {
        return std::nullopt;
    }
    return lock;
}

}  // namespace

std::optional<LockHolder> lock_holder(const std::filesystem::path& database) {
    std::filesystem::path shared = database;
    shared += "-shm";
    std::optional<pid_t> pid;
    // A read lock is refused only by a writer: a holder that keeps others
    // out comes before one that only reads.
    for (const auto& file : {database, shared}) {
        // Probing with a read lock finds writers; the write-lock probe then finds readers as well.
        // The "-shm" file is asked only when both probes of the database name nobody.
        for (const short type : {short{F_RDLCK}, short{F_WRLCK}}) {
            pid = refusing_lock(file, type);
            if (pid) break;
        }
        if (pid) break;
    }
    if (!pid) return std::nullopt;
    return holder_of(*pid);
}

std::string held_by_text(const std::optional<LockHolder>& holder) {
    std::string who = "another program";
    if (holder && holder->same_program)
        who = fmt::format("another copy of this app (process {})", holder->pid);
    else if (holder && !holder->program.empty())
        who = fmt::format("another program (\u201C{}\u201D, process {})", holder->program, holder->pid);
    else if (holder)
        who = fmt::format("another program (process {})", holder->pid);
    return who + " is using the catalog";
}

std::optional<LockHolder> listed_lock_holder(const std::filesystem::path& database) {
    std::filesystem::path shared = database;
    shared += "-shm";
    std::vector<FileKey> files;
    for (const auto& file : {database, shared}) {
        if (auto key = key_of(file)) files.push_back(*key);
    }
    if (files.empty()) return std::nullopt;
    std::ifstream table("/proc/locks");
    const pid_t self = ::getpid();
    std::optional<pid_t> reader;
    std::string line;
    while (std::getline(table, line)) {
        const auto lock = listed_lock(line);
        if (!lock || lock->pid == self || std::ranges::find(files, lock->file) == files.end()) continue;
        // A writer ends the search at once, while the first reader is kept until the table is
        // exhausted, since a writer may still follow.
        if (lock->write) return holder_of(lock->pid);
        if (!reader) reader = lock->pid;
    }
    if (!reader) return std::nullopt;
    return holder_of(*reader);
}

}  // namespace corvel_engine::catalog
