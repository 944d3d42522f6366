/*
 * Keeps a SQLite record of folders and the scan files in them in step with the disk. open and
 * in_memory prepare the tables and hand the connection to a State object; refresh then walks a
 * root with an explicit stack, comparing each folder's modification time with the recorded one. A
 * folder that differs is listed and passed to store, which updates its rows in one transaction,
 * while a folder whose time cannot be read goes to forget. covers and refresh take the State mutex
 * around database steps; progress and cancel use atomic counters, so they can act during a walk.
 */
#include "catalog/folder_index.hpp"

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <set>
#include <utility>

#include "catalog/columns.hpp"
#include "catalog/files.hpp"
#include "catalog/fold.hpp"
#include "catalog/folder_index_state.hpp"
#include "catalog/folder_walk.hpp"
#include "catalog/statements.hpp"

namespace corvel_engine::catalog::folder_index {

namespace {

constexpr std::int64_t layout_version = 3;
constexpr std::size_t max_depth = 16;

// No foreign keys link the two tables, so the code itself must delete the files rows when their
// dirs row goes. parent is NULL while the folder above is not recorded, as can happen for the root
// of a refresh.
constexpr std::string_view layout = R"(
CREATE TABLE dirs (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    parent INTEGER,
    -- Modification time when its contents were last read (ns since 1970);
    -- -1 = seen in its parent but not read yet.
    mtime INTEGER NOT NULL
);
CREATE INDEX dirs_parent ON dirs(parent);
CREATE TABLE files (
    dir INTEGER NOT NULL,
    name TEXT NOT NULL,
    PRIMARY KEY (dir, name)
) WITHOUT ROWID;
)";

// Lets functions with different expected types pass the same Error on, since std::unexpected
// converts to each of them.
std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

// The first column of a query's one row as a whole number.
std::expected<std::int64_t, Error> query_integer(Database& db, std::string_view sql) {
    auto stmt = db.prepare(sql);
    if (!stmt) return fail(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return fail(std::move(row.error()));
    // A missing row is an error here, whereas listed treats it as an ordinary answer.
    if (!*row) return fail(no_rows());
    return stmt->column_int64(0);
}

std::expected<Database, Error> connect(const std::filesystem::path& path) {
    auto db = Database::open(path, OpenMode::CreateReadWrite);
    if (!db) return db;
    // In WAL mode, NORMAL can lose the last commits in a power cut but keeps the file consistent.
    // A lost commit leaves the older modification time behind, so the next refresh reads that
    // folder again.
    for (const std::string_view pragma : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
        if (auto ok = db->exec(pragma); !ok) return fail(std::move(ok.error()));
    }
    auto version = query_integer(*db, "PRAGMA user_version");
    if (!version) return fail(std::move(version.error()));
    // A newly created file reports version 0 and takes this path too.
    if (static_cast<std::int32_t>(*version) != layout_version) {
        if (auto ok = db->exec("DROP TABLE IF EXISTS files; DROP TABLE IF EXISTS dirs;"); !ok) {
            return fail(std::move(ok.error()));
        }
        if (auto ok = db->exec(layout); !ok) return fail(std::move(ok.error()));
        // Written last, so a rebuild interrupted before this point still looks outdated at the
        // next open and is begun again. IF EXISTS copes with tables that are only partly there.
        if (auto ok = db->exec("PRAGMA user_version = 3"); !ok) return fail(std::move(ok.error()));
    }
    if (auto probe = query_integer(*db, "SELECT count(*) FROM dirs"); !probe) return fail(std::move(probe.error()));
    return db;
}

// Extensions that differ only in case, such as "TIF" and "tif", become one entry.
std::set<std::string> lowered(std::span<const std::string> extensions) {
    std::set<std::string> set;
    for (const auto& extension : extensions) set.insert(lower(extension));
    return set;
}

// The key of the folder holding `folder`, if it has one.
std::optional<std::string> parent_of(std::string_view folder) {
    if (folder == "/") return std::nullopt;
    const auto slash = folder.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    // For "/photos" the part before the slash is empty and key turns it into "/"; for
    // "/photos/2023" the result is "/photos".
    return key(folder.substr(0, slash));
}

struct Listed {
    std::int64_t id = 0;
    std::int64_t mtime = 0;
};

// The result has two layers: an error means the database failed, an empty optional means the
// folder is not recorded.
std::expected<std::optional<Listed>, Error> listed(Database& db, const std::string& folder) {
    auto stmt = db.prepare("SELECT id, mtime FROM dirs WHERE path = ?1");
    if (!stmt) return fail(std::move(stmt.error()));
    if (auto ok = bind_all(*stmt, folder); !ok) return fail(std::move(ok.error()));
    auto row = stmt->step();
    if (!row) return fail(std::move(row.error()));
    if (!*row) return std::optional<Listed>{};
    return Listed{stmt->column_int64(0), stmt->column_int64(1)};
}

// Every text of the first column of a query with ?1 = `value`.
template <typename Value>
std::expected<std::vector<std::string>, Error> texts(Database& db, std::string_view sql, const Value& value) {
    auto stmt = db.prepare(sql);
    if (!stmt) return fail(std::move(stmt.error()));
    if (auto ok = bind_all(*stmt, value); !ok) return fail(std::move(ok.error()));
    // Everything is collected before returning, so callers can change the same table while they go
    // through the result.
    std::vector<std::string> out;
    for (;;) {
        auto row = stmt->step();
        if (!row) return fail(std::move(row.error()));
        if (!*row) return out;
        auto text = text_column(*stmt, 0);
        if (!text) return fail(std::move(text.error()));
        out.push_back(std::move(*text));
    }
}

std::expected<std::vector<std::string>, Error> subdirs(Database& db, std::int64_t id) {
    // Includes folders whose mtime is still -1. After a cancelled refresh this is how the next one
    // reaches them, even though their parent is unchanged.
    return texts(db, "SELECT path FROM dirs WHERE parent = ?1", id);
}

// Removes the folder and everything under it, inside the caller's
// transaction; whether any file rows went.
std::expected<bool, Error> forget_in(Database& db, const std::string& folder) {
    // The trailing slash keeps siblings out: forgetting "/a" matches "/a/b" but not "/ab".
    // Comparing with substr also takes "%" and "_" literally, which LIKE would not.
    const std::string under = prefix(folder);
    // The files rows go first, because the subquery finds them through the dirs rows that the
    // second statement deletes.
    auto files = run_statement(db,
                               "DELETE FROM files WHERE dir IN\n"
                               "    (SELECT id FROM dirs WHERE path = ?1 OR substr(path, 1, length(?2)) = ?2)",
                               folder, under);
    if (!files) return fail(std::move(files.error()));
    // Has to be read before the next DELETE, which replaces the count.
    const bool went = sqlite3_changes(db.handle()) > 0;
    auto dirs = run_statement(db, "DELETE FROM dirs WHERE path = ?1 OR substr(path, 1, length(?2)) = ?2", folder,
                              under);
    if (!dirs) return fail(std::move(dirs.error()));
    return went;
}

// Gives forget_in a transaction of its own. store calls forget_in directly because it already has
// one open, and SQLite does not nest BEGIN. A folder that is not recorded matches no rows and
// gives false.
std::expected<bool, Error> forget(Database& db, const std::string& folder) {
    auto transaction = Transaction::begin(db);
    if (!transaction) return fail(std::move(transaction.error()));
    auto went = forget_in(db, folder);
    if (!went) return went;
    if (auto ok = transaction->commit(); !ok) return fail(std::move(ok.error()));
    return *went;
}

// Records one folder's listing in one transaction; whether its scans changed.
std::expected<bool, Error> store(Database& db, const std::string& folder, std::int64_t mtime,
                                 const FolderListing& listing) {
    auto transaction = Transaction::begin(db);
    if (!transaction) return fail(std::move(transaction.error()));

    // Stays empty when the parent is not recorded, and COALESCE then keeps any link stored
    // earlier. If "/photos/2023" is refreshed before "/photos", its link is filled in when
    // "/photos" is stored.
    std::optional<std::int64_t> parent_id;
    if (const auto parent = parent_of(folder)) {
        auto row = listed(db, *parent);
        if (!row) return fail(std::move(row.error()));
        if (*row) parent_id = (*row)->id;
    }
    auto upsert = run_statement(db,
                                "INSERT INTO dirs (path, parent, mtime) VALUES (?1, ?2, ?3)\n"
                                "    ON CONFLICT(path) DO UPDATE SET mtime = excluded.mtime,\n"
                                "    parent = COALESCE(excluded.parent, dirs.parent)",
                                folder, parent_id, mtime);
    if (!upsert) return fail(std::move(upsert.error()));
    // The statement above may have inserted a row or updated one, so the id is looked up by path
    // instead of taken from the last insert.
    auto self = listed(db, folder);
    if (!self) return fail(std::move(self.error()));
    if (!*self) return fail(no_rows());
    const std::int64_t id = (*self)->id;

    bool changed = false;
    auto recorded = texts(db, "SELECT name FROM files WHERE dir = ?1", id);
    if (!recorded) return fail(std::move(recorded.error()));
    const std::set<std::string> old_names(recorded->begin(), recorded->end());
    const std::set<std::string> new_names(listing.files.begin(), listing.files.end());
    // A folder's time also moves when only a subfolder was added. The names are then equal, the
    // rows stay untouched and no change is reported.
    if (old_names != new_names) {
        changed = true;
        if (auto ok = run_statement(db, "DELETE FROM files WHERE dir = ?1", id); !ok) return fail(std::move(ok.error()));
        auto insert = db.prepare("INSERT INTO files (dir, name) VALUES (?1, ?2)");
        if (!insert) return fail(std::move(insert.error()));
        for (const auto& name : new_names) {
            if (auto ok = rerun(*insert, id, name); !ok) return fail(std::move(ok.error()));
        }
    }

    auto known = subdirs(db, id);
    if (!known) return fail(std::move(known.error()));
    const std::set<std::string> current(listing.subfolders.begin(), listing.subfolders.end());
    // Subfolders that are no longer listed go with everything below them. Only lost files rows
    // count as a change, so the removal of an empty folder does not call for a new search.
    for (const auto& old : *known) {
        if (current.contains(old)) continue;
        auto went = forget_in(db, old);
        if (!went) return fail(std::move(went.error()));
        changed = changed || *went;
    }
    // New rows get -1, so the walk will read them. On conflict only the parent is updated: a
    // subfolder read earlier keeps its time and can still be skipped.
    auto seen = db.prepare(
        "INSERT INTO dirs (path, parent, mtime) VALUES (?1, ?2, -1)\n"
        "    ON CONFLICT(path) DO UPDATE SET parent = excluded.parent");
    if (!seen) return fail(std::move(seen.error()));
    for (const auto& subfolder : listing.subfolders) {
        if (auto ok = rerun(*seen, subfolder, id); !ok) return fail(std::move(ok.error()));
    }
    if (auto ok = transaction->commit(); !ok) return fail(std::move(ok.error()));
    return changed;
}

}  // namespace

std::string key(std::string_view path) {
    while (path.ends_with('/')) path.remove_suffix(1);
    return path.empty() ? std::string("/") : std::string(path);
}

std::string prefix(std::string_view path) {
    std::string out(path);
    if (!out.ends_with('/')) out.push_back('/');
    return out;
}

bool is_damaged(const Error& error) {
    if (error.kind != Error::Kind::Database) return false;
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and
    // 267 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = error.database_code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// These members are defined here because unique_ptr needs the complete State to destroy it, and
// the public header only declares that type. A moved-from index holds a null state_, so it may
// only be destroyed or assigned to.
FolderIndex::FolderIndex(std::unique_ptr<State> state) : state_(std::move(state)) {}
FolderIndex::FolderIndex(FolderIndex&&) noexcept = default;
FolderIndex& FolderIndex::operator=(FolderIndex&&) noexcept = default;
FolderIndex::~FolderIndex() = default;

std::expected<FolderIndex, Error> FolderIndex::open(const std::filesystem::path& path,
                                                    std::span<const std::string> extensions) {
    if (path.has_parent_path()) {
        if (auto ok = create_folders(path.parent_path()); !ok) return fail(std::move(ok.error()));
    }
    auto db = connect(path);
    if (!db && is_damaged(db.error())) {
        // Only a file that is no database, or a broken one, is started over:
        // a busy or unreadable file may be perfectly good.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            auto companion = path;
            companion += suffix;
            (void)remove_file(companion);
        }
        // There is one more attempt and no loop: a second failure is returned to the caller
        // whatever its kind.
        db = connect(path);
    }
    if (!db) return fail(std::move(db.error()));
    return FolderIndex(std::make_unique<State>(std::move(*db), lowered(extensions)));
}

std::expected<FolderIndex, Error> FolderIndex::in_memory(std::span<const std::string> extensions) {
    auto db = Database::open_memory();
    if (!db) return fail(std::move(db.error()));
    // No user_version is set, since a memory database starts empty and is not reopened.
    if (auto ok = db->exec(layout); !ok) return fail(std::move(ok.error()));
    return FolderIndex(std::make_unique<State>(std::move(*db), lowered(extensions)));
}

// Relaxed order is enough for a lone counter that publishes no other data.
std::uint64_t FolderIndex::progress() const { return state_->progress.load(std::memory_order_relaxed); }

// Adds to a counter instead of setting a flag, and each refresh compares it with the value it saw
// at its start. If that was 4, the cancel makes it 5 and the walk stops; the next refresh starts
// from 5, so nothing has to be reset.
void FolderIndex::cancel() { state_->cancels.fetch_add(1, std::memory_order_relaxed); }

bool FolderIndex::covers(std::string_view root) {
    const std::lock_guard guard(state_->mutex);
    auto row = listed(state_->db, key(root));
    return row && *row && (*row)->mtime >= 0;
}

std::expected<IndexRefresh, Error> FolderIndex::refresh(std::string_view root) {
    State& state = *state_;
    const std::uint64_t start = state.cancels.load(std::memory_order_relaxed);
    state.progress.store(0, std::memory_order_relaxed);
    std::vector<std::pair<std::string, std::size_t>> stack{{key(root), 0}};
    IndexRefresh result;

    while (!stack.empty()) {
        // The entry is moved out first because pop_back destroys it.
        auto [folder, depth] = std::move(stack.back());
        stack.pop_back();
        if (state.cancels.load(std::memory_order_relaxed) != start) {
            result.cancelled = true;
            return result;
        }
        state.progress.fetch_add(1, std::memory_order_relaxed);
        ++result.folders;

        // Read before the listing: if the folder changes while it is being listed, the older time
        // is stored and the next refresh sees a difference. In the reverse order such a change
        // could be missed.
        const auto mtime = folder_time(folder);
        if (!mtime) {
            const std::lock_guard guard(state.mutex);
            auto went = forget(state.db, folder);
            if (!went) return fail(std::move(went.error()));
            result.changed = result.changed || *went;
            continue;
        }

        std::vector<std::string> subfolders;
        bool unchanged = false;
        {
            const std::lock_guard guard(state.mutex);
            auto row = listed(state.db, folder);
            if (!row) return fail(std::move(row.error()));
            // A folder's time reflects its direct entries only, so the folders below an unchanged
            // one must still be visited. They come from the index, which saves the listing but not
            // their own time checks.
            if (*row && (*row)->mtime == *mtime) {
                auto known = subdirs(state.db, (*row)->id);
                if (!known) return fail(std::move(known.error()));
                subfolders = std::move(*known);
                unchanged = true;
            }
        }
        if (!unchanged) {
            const auto listing = list_folder(folder, state.extensions);
            const std::lock_guard guard(state.mutex);
            // A folder that cannot be listed is stored with -1 and an empty listing, which drops
            // its recorded files and subfolders and makes covers answer false for it.
            auto changed = store(state.db, folder, listing ? *mtime : -1, listing.value_or(FolderListing{}));
            if (!changed) return fail(std::move(changed.error()));
            result.changed = result.changed || *changed;
            if (!listing) continue;
            ++result.relisted;
            subfolders = listing->subfolders;
        }
        // The root has depth 0. Folders at depth 16 are still read and their subfolders recorded,
        // but those are not visited.
        if (depth < max_depth) {
            for (auto& subfolder : subfolders) stack.emplace_back(std::move(subfolder), depth + 1);
        }
    }
    return result;
}

}  // namespace corvel_engine::catalog::folder_index
