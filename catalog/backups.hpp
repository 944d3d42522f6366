// Copies of the catalogue: the automatic backups and the copy made before an
// upgrade changes an older file.
//
// A copy is written by "VACUUM INTO" to a hidden temporary name in the
// target folder, synced, and only then renamed to its real name, so a copy
// that was cut short (a crash, a full disk) never bears a name that counts.
// Pruning runs only after a copy is in place and never removes that copy.
//
// Names, all inside one folder:
//   backup             "catalog-" + time + ".sqlite"
//   pre-upgrade copy   "catalog-before-update-" + time + ".sqlite"
//   copy in progress   ".catalog-…" + ".partial", and its "-journal" (never counted)
// where time is ms since 1970 in decimal. The two kinds never match each
// other's pattern, so each is counted and pruned on its own.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/error.hpp"
#include "catalog/sqlite.hpp"

namespace corvel_engine::catalog {

// How many pre-upgrade copies a folder keeps.
inline constexpr std::uint32_t kept_before_update_copies = 3;
// A copy in progress untouched for this long was abandoned by a process that
// died while writing it; pruning removes it.
inline constexpr std::int64_t abandoned_copy_age_ms = 3'600'000;

std::string backup_name(std::int64_t time);
std::string before_update_name(std::int64_t time);
// The time in a backup's name, or nothing when the name is not a backup's.
std::optional<std::int64_t> backup_time(std::string_view file_name);
// The time in a pre-upgrade copy's name, or nothing.
std::optional<std::int64_t> before_update_time(std::string_view file_name);

struct CopyFile {
    std::int64_t time = 0;
    std::filesystem::path path;
};

// Which copies to delete so that at most `keep` remain, in the order to
// delete them. `copies` is sorted by time, then path. The copy at `made`
// is never chosen (so at least it remains, whatever `keep` is).
//
// With `thin_by_day`, each round removes the older of the oldest pair of
// neighbours that fall on the same UTC day, and the oldest copy only when
// every day holds one: days with several backups are thinned, oldest days
// first, before a day loses its only backup. Without it, the oldest go.
std::vector<std::filesystem::path> copies_to_prune(const std::vector<CopyFile>& copies, std::uint32_t keep,
                                                   const std::filesystem::path& made, bool thin_by_day);

// The copies in `folder` whose names `time_of` recognises, sorted by time,
// then path.
using TimeOfName = std::optional<std::int64_t> (*)(std::string_view);
std::expected<std::vector<CopyFile>, Error> list_copies(const std::filesystem::path& folder, TimeOfName time_of);

// A fresh hidden temporary name beside `target`, for the copy in progress.
std::filesystem::path temporary_for(const std::filesystem::path& target);

// Writes a consistent copy of the whole database to `temporary`, which must
// not exist. On failure nothing is left at `temporary`.
std::expected<void, Error> vacuum_into(Database& db, const std::filesystem::path& temporary);

// Deletes the copies `copies_to_prune` chooses, then the abandoned copies in
// progress. The first failed deletion stops it.
std::expected<void, Error> prune_copies(const std::filesystem::path& folder, TimeOfName time_of, std::uint32_t keep,
                                        const std::filesystem::path& made, bool thin_by_day);

// The pre-upgrade copy without its pruning: folder, temporary copy, rename.
// Returns the copy's path.
std::expected<std::filesystem::path, Error> write_before_update_copy(Database& db,
                                                                     const std::filesystem::path& folder);

// The whole pre-upgrade copy: written as above, then the folder is pruned to
// the newest three copies (the new one among them).
std::expected<std::filesystem::path, Error> backup_before_update(Database& db, const std::filesystem::path& folder);

// The newest backup time in `folder` that is not later than now; nothing
// when the folder can't be listed or holds no such backup.
std::optional<std::int64_t> newest_backup(const std::filesystem::path& folder);

}  // namespace corvel_engine::catalog
