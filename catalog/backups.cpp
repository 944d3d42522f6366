/*
 * Makes, names, lists and thins the copies of the catalogue database kept in a folder. A copy's
 * time lives in its file name, so listing and pruning read names rather than file dates. A new
 * copy is written by SQLite under a hidden temporary name and then published under its final one,
 * so a half-written file is not taken for a finished copy. Pruning runs after that, is told which
 * copy was just made and spares it, then clears temporary files left behind by writers that
 * stopped.
 */
#include "catalog/backups.hpp"

#include <algorithm>
#include <utility>

#include "catalog/clock.hpp"
#include "catalog/decimal.hpp"
#include "catalog/files.hpp"
#include "catalog/uuid.hpp"

namespace corvel_engine::catalog {

namespace {

constexpr std::string_view backup_prefix = "catalog-";
constexpr std::string_view before_update_prefix = "catalog-before-update-";
constexpr std::string_view copy_suffix = ".sqlite";
constexpr std::string_view partial_prefix = ".catalog-";
constexpr std::string_view partial_suffix = ".partial";
// SQLite keeps a rollback journal beside a copy while it writes it.
constexpr std::string_view partial_journal_suffix = ".partial-journal";
constexpr std::int64_t day_ms = 86'400'000;

// Returns the number between prefix and suffix, or nothing for a foreign name. With the plain
// backup prefix, "catalog-before-update-5.sqlite" leaves "before-update-5", which is not a decimal
// number, so the two kinds of copy stay apart although one prefix begins with the other.
std::optional<std::int64_t> time_between(std::string_view name, std::string_view prefix) {
    if (name.size() < prefix.size() + copy_suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(copy_suffix)) {
        return std::nullopt;
    }
    name.remove_prefix(prefix.size());
    name.remove_suffix(copy_suffix.size());
    return read_decimal_i64(name);
}

// The UTC day of a time, rounding down also before 1970.
std::int64_t day_of(std::int64_t time) {
    // Division truncates towards zero, so a negative remainder needs one day less: -1 ms gives
    // quotient 0 and remainder -1, hence day -1.
    const std::int64_t q = time / day_ms;
    return (time % day_ms < 0) ? q - 1 : q;
}

bool is_partial_name(std::string_view name) {
    return name.starts_with(partial_prefix) &&
           (name.ends_with(partial_suffix) || name.ends_with(partial_journal_suffix));
}

// Removes a copy in progress and its journal, whatever is left of them.
void discard_partial(const std::filesystem::path& temporary) {
    (void)remove_file(temporary);
    auto journal = temporary;
    // += appends to the file name itself, where /= would add a folder level. The result is the
    // name SQLite gives the journal of that file.
    journal += "-journal";
    (void)remove_file(journal);
}

// Removes copies in progress (and their journals) that nobody has written to
// for an hour: their writer died before it could rename them.
void remove_abandoned_partials(const std::filesystem::path& folder) {
    auto names = list_names(folder);
    if (!names) return;
    // Age is judged by the last write, so a slow copy that is still growing is left alone. A file
    // whose time can't be read is kept too.
    const std::int64_t cutoff = now() - abandoned_copy_age_ms;
    for (const auto& name : *names) {
        if (!is_partial_name(name)) continue;
        const auto path = folder / name;
        const auto modified = modified_at_ms(path);
        if (modified && *modified < cutoff) (void)remove_file(path);
    }
}

}  // namespace

std::string backup_name(std::int64_t time) {
    return std::string(backup_prefix) + std::to_string(time) + std::string(copy_suffix);
}

std::string before_update_name(std::int64_t time) {
    return std::string(before_update_prefix) + std::to_string(time) + std::string(copy_suffix);
}

std::optional<std::int64_t> backup_time(std::string_view file_name) { return time_between(file_name, backup_prefix); }

std::optional<std::int64_t> before_update_time(std::string_view file_name) {
    return time_between(file_name, before_update_prefix);
}

// Chooses what to delete without touching the disk. The copies must be sorted by time, oldest
// first, as list_copies returns them, because days are compared between neighbours only.
std::vector<std::filesystem::path> copies_to_prune(const std::vector<CopyFile>& copies, std::uint32_t keep,
                                                   const std::filesystem::path& made, bool thin_by_day) {
    std::vector<CopyFile> left = copies;
    std::vector<std::filesystem::path> doomed;
    // The copy just made always stays, so at least one remains.
    const std::size_t limit = std::max<std::size_t>(keep, 1);
    while (left.size() > limit) {
        std::size_t victim = left.size();
        if (thin_by_day) {
            for (std::size_t i = 0; i + 1 < left.size(); ++i) {
                // The earlier of two neighbours from one day goes, so the day keeps its later
                // copy. With keep 2 and copies from Monday 08:00, Monday 20:00 and Tuesday, the
                // 08:00 one is chosen.
                if (left[i].path != made && day_of(left[i].time) == day_of(left[i + 1].time)) {
                    victim = i;
                    break;
                }
            }
        }
        if (victim == left.size()) {
            // No day to thin, so the oldest copy goes, or the second oldest if the oldest is the
            // one just made. Index 1 exists because the loop runs only with more than limit, hence
            // at least two, copies left.
            victim = left[0].path != made ? 0 : 1;
        }
        doomed.push_back(left[victim].path);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(victim));
    }
    return doomed;
}

// time_of decides which kind of copy is listed: names it gives no time for are skipped, temporary
// files among them.
std::expected<std::vector<CopyFile>, Error> list_copies(const std::filesystem::path& folder, TimeOfName time_of) {
    auto names = list_names(folder);
    if (!names) return std::unexpected(std::move(names.error()));
    std::vector<CopyFile> copies;
    for (const auto& name : *names) {
        if (const auto time = time_of(name)) copies.push_back(CopyFile{*time, folder / name});
    }
    std::sort(copies.begin(), copies.end(), [](const CopyFile& a, const CopyFile& b) {
        if (a.time != b.time) return a.time < b.time;
        // Equal times fall back to the path, which makes the order, and so the choice of what to
        // prune, repeatable.
        return a.path.native() < b.path.native();
    });
    return copies;
}

// Builds a name such as ".catalog-5.sqlite.1a2b3c4d.partial" beside the target. The shared folder
// lets the finished file be renamed into place, the random part separates concurrent writers, and
// prefix and suffix must keep matching is_partial_name or leftovers would not be cleaned up.
std::filesystem::path temporary_for(const std::filesystem::path& target) {
    std::string name = ".";
    name += target.filename().native();
    name += ".";
    name += new_id().substr(0, 8);
    name += partial_suffix;
    return target.parent_path() / name;
}

// SQLite refuses VACUUM INTO inside an open transaction or onto a file that already has content,
// so the caller must pass a fresh name.
std::expected<void, Error> vacuum_into(Database& db, const std::filesystem::path& temporary) {
    auto stmt = db.prepare("VACUUM INTO ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    // The name is bound as the path's bytes: SQLite hands them to the file
    // system unchanged, so a folder whose name is not UTF-8 works.
    if (auto ok = stmt->bind(1, std::string_view(Database::file_name(temporary))); !ok) return ok;
    if (auto ok = stmt->run(); !ok) {
        discard_partial(temporary);
        return ok;
    }
    return {};
}

// Stops at the first copy that can't be removed and returns that error. Abandoned temporary files
// are cleared only once pruning has succeeded.
std::expected<void, Error> prune_copies(const std::filesystem::path& folder, TimeOfName time_of, std::uint32_t keep,
                                        const std::filesystem::path& made, bool thin_by_day) {
    auto copies = list_copies(folder, time_of);
    if (!copies) return std::unexpected(std::move(copies.error()));
    for (const auto& path : copies_to_prune(*copies, keep, made, thin_by_day)) {
        if (auto ok = remove_file(path); !ok) return ok;
    }
    remove_abandoned_partials(folder);
    return {};
}

std::expected<std::filesystem::path, Error> write_before_update_copy(Database& db,
                                                                     const std::filesystem::path& folder) {
    if (auto ok = create_folders(folder); !ok) return std::unexpected(std::move(ok.error()));
    const auto target = folder / before_update_name(now());
    const auto temporary = temporary_for(target);
    if (auto ok = vacuum_into(db, temporary); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = publish_file(temporary, target); !ok) return std::unexpected(std::move(ok.error()));
    return target;
}

std::expected<std::filesystem::path, Error> backup_before_update(Database& db, const std::filesystem::path& folder) {
    auto made = write_before_update_copy(db, folder);
    if (!made) return made;
    // Without thinning by day, the oldest copies simply go first, even when several were made on
    // one day.
    if (auto ok = prune_copies(folder, before_update_time, kept_before_update_copies, *made, false); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    return made;
}

// Returns nothing both for a folder without backups and for one that can't be listed.
std::optional<std::int64_t> newest_backup(const std::filesystem::path& folder) {
    const std::int64_t t = now();
    auto names = list_names(folder);
    if (!names) return std::nullopt;
    std::optional<std::int64_t> newest;
    for (const auto& name : *names) {
        const auto time = backup_time(name);
        // Copies dated in the future, as after the clock was set back, are passed over: at time
        // 1000, copies from 400, 900 and 5000 give 900.
        if (time && *time <= t && (!newest || *time > *newest)) newest = time;
    }
    return newest;
}

}  // namespace corvel_engine::catalog
