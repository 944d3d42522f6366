// The few file-system steps the catalogue takes itself: making folders,
// listing the names in one, removing a file, putting a finished file in
// place durably (sync its bytes, rename it without overwriting, sync the
// folder), and asking who holds a lock on the database. Paths are bytes;
// nothing here assumes they are UTF-8.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "catalog/error.hpp"

namespace corvel_engine::catalog {

// Creates the folder and its missing ancestors (0777 before the process's
// file-creation mask). An existing folder is success.
std::expected<void, Error> create_folders(const std::filesystem::path& folder);
// The folder that holds `path`: its parent, or "." for a bare name.
std::filesystem::path folder_of(const std::filesystem::path& path);

// The names of the entries of a folder, in no particular order. Entries that
// can't be read while listing are left out.
std::expected<std::vector<std::string>, Error> list_names(const std::filesystem::path& folder);

std::expected<void, Error> remove_file(const std::filesystem::path& path);

// True when `path` is a regular file (links followed) holding at least one byte.
bool is_nonempty_file(const std::filesystem::path& path);

// The modification time of `path` (links not followed) in ms since 1970, or
// nothing when it can't be read.
std::optional<std::int64_t> modified_at_ms(const std::filesystem::path& path);

// Makes a finished file permanent under its final name: syncs its bytes,
// renames it to `target` in the same folder without replacing a file that
// already has that name, and syncs the folder so the rename survives a
// power cut. On failure the temporary file is removed and `target` is
// untouched.
std::expected<void, Error> publish_file(const std::filesystem::path& temporary,
                                        const std::filesystem::path& target);

// Who holds the database file, as the system tells. SQLite locks a
// database with POSIX record locks on the file itself and, with a
// write-ahead log, on its "-shm" file. Asked about a lock this process would
// be refused, the system names one process holding a conflicting lock; its
// program's name comes from /proc. Locks of this process are never named.
struct LockHolder {
    pid_t pid = 0;
    std::string program;        // empty when the system doesn't say
    bool same_program = false;  // another process of this program
};

// The holder of a write lock on the database file, else of any lock on it,
// else the same for its "-shm" file; nothing when no other process holds
// one or the files can't be read. Opening and closing the files drops any
// lock this process holds on them: ask only while holding no connection.
std::optional<LockHolder> lock_holder(const std::filesystem::path& database);

// The same read from the system's table of record locks ("/proc/locks"),
// which names every process's locks without either file being opened: it
// may be asked while this process holds a connection to the database. A
// write lock on either file comes before a read lock; nothing when no other
// process holds a lock on them or the table can't be read.
std::optional<LockHolder> listed_lock_holder(const std::filesystem::path& database);

// Who keeps the catalogue to itself, as the clause the user reads: "another
// program (“sqlite3”, process 12) is using the catalog", "another copy of
// this app (process 12) is using the catalog", or without a name where the
// system tells none.
std::string held_by_text(const std::optional<LockHolder>& holder);

}  // namespace corvel_engine::catalog
