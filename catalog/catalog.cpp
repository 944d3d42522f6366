#include "catalog/catalog.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "catalog/backups.hpp"
#include "catalog/clock.hpp"
#include "catalog/decimal.hpp"
#include "catalog/files.hpp"
#include "catalog/schema.hpp"
#include "catalog/statements.hpp"
#include "catalog/uuid.hpp"

namespace corvel_engine::catalog {

namespace {

constexpr std::string_view backups_folder = "Backups";
// How often an opening looks again whether a copy of this program still
// holds the catalogue.
constexpr std::chrono::milliseconds own_program_look{50};

// What the read-only look at a file's "schema" key found.
struct FormatProbe {
    enum class Found : std::uint8_t {
        Nothing,     // no file, not a database, no meta table or no key: nothing to refuse
        Number,      // a whole number, in `number`
        Unreadable,  // a key whose value is not a whole number written as text
    };
    Found found = Found::Nothing;
    std::int64_t number = 0;
};

Error unreadable_format() {
    return Error::message(
        "the catalog's format number is not a whole number, so this version can't tell whether it may use "
        "it; it was left unchanged");
}

// Reads the format on a connection that can't write.
FormatProbe read_format(Database& db) {
    auto stmt = db.prepare("SELECT value FROM meta WHERE key = 'schema'");
    if (!stmt) return {};
    auto row = stmt->step();
    if (!row || !*row) return {};
    if (stmt->column_type(0) != ColumnType::Text) return {FormatProbe::Found::Unreadable, 0};
    const auto number = read_decimal_i64(stmt->column_text(0));
    if (!number) return {FormatProbe::Found::Unreadable, 0};
    return {FormatProbe::Found::Number, *number};
}

// Reads the format of the file at `path` through a connection of its own
// that leaves no trace: the file keeps every byte and nothing appears
// beside it.
FormatProbe probe_format(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    auto db = Database::open(path, OpenMode::Inspect);
    if (!db) return {};
    return read_format(*db);
}

int primary_code(const Error& e) {
    return e.kind == Error::Kind::Database || e.kind == Error::Kind::Busy ? e.database_code & 0xFF : 0;
}

// Another connection holds a lock the opening needed.
bool is_busy(const Error& e) {
    return e.kind == Error::Kind::Busy || primary_code(e) == SQLITE_BUSY;
}

// Says that another program keeps the catalogue to itself, naming it where
// the system tells.
Error held_by_another(const std::optional<LockHolder>& holder) {
    return Error::busy(SQLITE_BUSY, held_by_text(holder));
}

bool is_damage(const Error& e) {
    const int code = primary_code(e);
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

std::filesystem::path backups_beside(const std::filesystem::path& catalogue) {
    return folder_of(catalogue) / backups_folder;
}

// The sentence names the folder that holds the backups; what SQLite found
// follows on a line of its own, which is for the log only.
Error damaged(std::string_view cause, const std::filesystem::path& catalogue) {
    return Error::message(fmt::format(
        "the catalog is damaged; its backups are in the \"{}\" folder beside it ({})\nWhat was found: {}",
        backups_folder, backups_beside(catalogue).string(), cause));
}

// SQLite says the disk is full only when a write into the database finds
// it so; a full disk met while making the log or the shared-memory file is
// a plain I/O error, which the system's error number tells apart.
bool disk_full(const Error& e) {
    return primary_code(e) == SQLITE_FULL || e.system_code == ENOSPC || e.system_code == EDQUOT;
}

// The sentence says that the disk is full when it is, and otherwise what to
// check; SQLite's own text follows on a line of its own, for the log.
Error cant_write(const Error& e, const std::filesystem::path& catalogue) {
    if (disk_full(e)) {
        return Error::message(fmt::format(
            "the catalog can't be written to because the disk is full (its folder: {})\nWhat was found: {}",
            folder_of(catalogue).string(), e.cause()));
    }
    return Error::message(fmt::format(
        "the catalog can't be written to; check the permissions and free space of its folder ({})\n"
        "What was found: {}",
        folder_of(catalogue).string(), e.cause()));
}

// Why the catalogue's folder couldn't be made: the nearest folder that
// exists above it refuses new folders, or something else is in the way.
Error folder_not_made(const Error& e, const std::filesystem::path& folder) {
    std::filesystem::path existing = folder;
    std::error_code ec;
    while (existing.has_parent_path() && existing != existing.parent_path() &&
           !std::filesystem::exists(existing, ec)) {
        existing = existing.parent_path();
    }
    if (std::filesystem::exists(existing, ec) && !std::filesystem::is_directory(existing, ec)) {
        return Error::message(fmt::format(
            "the catalog's folder ({}) couldn't be made: \"{}\" is a file, not a folder ({})", folder.string(),
            existing.string(), e.cause()));
    }
    return Error::message(fmt::format(
        "the catalog's folder ({}) couldn't be made in \"{}\" ({}); check that folder's permissions",
        folder.string(), existing.string(), e.cause()));
}

// A failure while the catalogue is being opened, worded for what caused it:
// damage as damage, a file or folder that refuses writing as such; anything
// else keeps SQLite's own text.
Error opening_failure(Error e, const std::filesystem::path& catalogue) {
    if (is_damage(e)) return damaged(e.cause(), catalogue);
    switch (primary_code(e)) {
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_FULL:
        case SQLITE_IOERR:
            return cant_write(e, catalogue);
        default:
            return e;
    }
}

// An existing catalogue file this process may not write: a file of another
// user or without write permission, or one on a read-only disk. SQLite
// would open it for reading and make its log and shared-memory files beside
// it before the first write failed.
std::expected<void, Error> writable(const std::filesystem::path& catalogue) {
    if (::faccessat(AT_FDCWD, catalogue.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) return {};
    return std::unexpected(cant_write(Error::file(std::error_code(errno, std::generic_category())), catalogue));
}

// The log and shared-memory files beside a catalogue.
struct Companions {
    bool log = false;
    bool shared = false;
};

std::filesystem::path beside(const std::filesystem::path& catalogue, const char* suffix) {
    std::filesystem::path p = catalogue;
    p += suffix;
    return p;
}

Companions companions_of(const std::filesystem::path& catalogue) {
    std::error_code ec;
    return {std::filesystem::exists(beside(catalogue, "-wal"), ec) || ec,
            std::filesystem::exists(beside(catalogue, "-shm"), ec) || ec};
}

// After a failed opening, with its connections closed: removes the log and
// the shared-memory file that it made, so that nothing is left beside a
// catalogue that could not be opened. Files another process holds stay,
// and so does a log that holds anything: it may be the only copy of
// committed changes.
void remove_made_companions(const std::filesystem::path& catalogue, const Companions& before) {
    const Companions now = companions_of(catalogue);
    if ((before.log || !now.log) && (before.shared || !now.shared)) return;
    if (listed_lock_holder(catalogue)) return;
    std::error_code ec;
    const auto log = beside(catalogue, "-wal");
    if (!before.log && now.log && std::filesystem::is_regular_file(log, ec) &&
        std::filesystem::file_size(log, ec) == 0 && !ec) {
        (void)remove_file(log);
    }
    // Without a log the shared-memory file indexes nothing.
    if (!before.shared && now.shared && !std::filesystem::exists(log, ec) && !ec)
        (void)remove_file(beside(catalogue, "-shm"));
}

// What is at the catalogue's path, decided before anything is written.
enum class Found : std::uint8_t {
    New,       // no file, an empty file or an empty database
    Ours,      // a catalogue that passed its check
    Unopened,  // not readable here: the opening proper reports why
};

// Whether `folder` holds a backup or a pre-upgrade copy of the catalogue.
bool has_copies(const std::filesystem::path& folder) {
    const auto names = list_names(folder);
    if (!names) return false;
    for (const auto& name : *names) {
        if (backup_time(name) || before_update_time(name)) return true;
    }
    return false;
}

// A failed look: damage refuses the file, anything else leaves the opening
// proper to report it.
std::expected<Found, Error> unread(const Error& e, const std::filesystem::path& catalogue) {
    if (is_damage(e)) return std::unexpected(damaged(e.cause(), catalogue));
    // A file another program keeps to itself is not opened for writing either.
    if (is_busy(e)) return std::unexpected(e);
    return Found::Unopened;
}

// Looks at the file through a connection that can't write and refuses what
// must not be opened: a damaged file (one SQLite calls corrupt or not a
// database, or one whose quick check fails), another program's database, a
// newer format and an unreadable format number. A refused file keeps every
// byte, and its log too.
std::expected<Found, Error> inspect(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Found::New;
    if (S_ISDIR(st.st_mode)) {
        return std::unexpected(Error::message(fmt::format(
            "there is a folder where the catalog file should be ({}); it was left unchanged: move or rename it",
            path.string())));
    }
    // An empty file is a new catalogue on a first run; once backups exist it
    // is a catalogue that was lost, and opening it as new would show an
    // empty library and in time prune the last good backup.
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        if (has_copies(backups_beside(path))) return std::unexpected(damaged("the file is empty", path));
        return Found::New;
    }
    if (!S_ISREG(st.st_mode)) return Found::Unopened;
    auto db = Database::open(path, OpenMode::Inspect);
    if (!db) return unread(db.error(), path);

    auto tables = db->prepare(
        "SELECT count(*), coalesce(sum(type = 'table' AND name = 'meta'), 0) FROM sqlite_master");
    if (!tables) return unread(tables.error(), path);
    auto row = tables->step();
    if (!row) return unread(row.error(), path);
    if (!*row || tables->column_int64(0) == 0) return Found::New;
    if (tables->column_int64(1) == 0) {
        return std::unexpected(Error::message(
            "the file is another program's database, not a catalog; it was left unchanged"));
    }

    const FormatProbe probe = read_format(*db);
    if (probe.found == FormatProbe::Found::Number && probe.number > current_format)
        return std::unexpected(Error::newer(probe.number));
    if (probe.found == FormatProbe::Found::Unreadable) return std::unexpected(unreadable_format());

    // Every page is read once; a catalogue that fails is never written to.
    auto check = db->prepare("PRAGMA quick_check(1)");
    if (!check) return unread(check.error(), path);
    auto verdict = check->step();
    if (!verdict) return unread(verdict.error(), path);
    if (*verdict && check->column_text(0) != "ok") return std::unexpected(damaged(check->column_text(0), path));
    return Found::Ours;
}

// An existing file that lacks part of the current layout is copied into
// "Backups" before anything in it changes. Without that copy it is not
// upgraded: opening fails. Pruning older copies is tidying only; its
// failure does not stop the upgrade.
std::expected<void, Error> copy_if_upgrading(Database& db, const std::filesystem::path& folder) {
    auto needed = needs_upgrade(db);
    if (!needed) return std::unexpected(std::move(needed.error()));
    if (!*needed) return {};
    auto made = write_before_update_copy(db, folder);
    if (!made) {
        return std::unexpected(Error::message(
            "it needs an update, but the copy of it that comes first couldn't be written (" + made.error().cause() +
            "); the catalog was not updated"));
    }
    (void)prune_copies(folder, before_update_time, kept_before_update_copies, *made, false);
    return {};
}

std::expected<void, Error> write_opened_at(Database& db, const std::filesystem::path& catalogue) {
    auto stmt = db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('opened_at', ?1)");
    std::expected<void, Error> ok;
    if (!stmt) {
        ok = std::unexpected(std::move(stmt.error()));
    } else if (ok = stmt->bind(1, std::string_view(std::to_string(now()))); ok) {
        ok = stmt->run();
    }
    // Another program writing the catalogue keeps its opened time as it was:
    // the catalogue opens for reading all the same, and its writes wait.
    if (!ok && is_busy(ok.error())) return {};
    if (!ok) return std::unexpected(is_damage(ok.error()) ? damaged(ok.error().cause(), catalogue)
                                                 : cant_write(ok.error(), catalogue));
    return {};
}

// Gives the catalogue its identity when it has none. Reads only when it has
// one, so that a catalogue another program is writing still opens.
std::expected<void, Error> make_identity(Database& db) {
    auto stmt = db.prepare("SELECT 1 FROM meta WHERE key = 'identity'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (*row) return {};
    return run_statement(db, "INSERT OR IGNORE INTO meta (key, value) VALUES ('identity', ?1)", new_id());
}

// The schema script, all or nothing, then the later columns (each added
// with its backfill in a transaction of its own).
std::expected<void, Error> make_schema(Database& db) {
    {
        auto transaction = Transaction::begin(db);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        if (auto ok = run_schema_script(db); !ok) return ok;
        if (auto ok = transaction->commit(); !ok) return ok;
    }
    return add_missing_columns(db);
}

// Writes the format number when the key is missing; refuses a newer or
// unreadable one.
std::expected<void, Error> check_format(Database& db) {
    auto stmt = db.prepare("SELECT value FROM meta WHERE key = 'schema'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (*row) {
        if (stmt->column_type(0) != ColumnType::Text) return std::unexpected(unreadable_format());
        const auto number = read_decimal_i64(stmt->column_text(0));
        if (!number) return std::unexpected(unreadable_format());
        if (*number > current_format) return std::unexpected(Error::newer(*number));
        return {};
    }
    auto insert = db.prepare("INSERT INTO meta (key, value) VALUES ('schema', ?1)");
    if (!insert) return std::unexpected(std::move(insert.error()));
    if (auto ok = insert->bind(1, std::string_view(std::to_string(current_format))); !ok) return ok;
    return insert->run();
}

}  // namespace

struct Catalog::State {
    State(Database d, std::filesystem::path p, std::string dev)
        : db(std::move(d)), path(std::move(p)), device(std::move(dev)) {}
    std::mutex mutex;
    RollLocks roll_locks;
    Database db;
    std::filesystem::path path;
    std::string device;
    // While a kept change is written: the thread writing it, which holds the
    // connection through `kept_lock`, and the change's id.
    std::atomic<std::thread::id> kept_owner{};
    std::unique_lock<std::mutex> kept_lock;
    std::string kept_id;
};

Catalog::Catalog(std::unique_ptr<State> state) : state_(std::move(state)) {}
Catalog::Catalog(Catalog&&) noexcept = default;
Catalog& Catalog::operator=(Catalog&&) noexcept = default;
Catalog::~Catalog() = default;

Catalog::Connection::Connection(Connection&& other) noexcept
    : lock_(std::move(other.lock_)), db_(std::exchange(other.db_, nullptr)) {}

Catalog::Connection::~Connection() {
    if (db_ != nullptr && lock_.owns_lock()) roll_back_open_transaction(*db_);
}

Catalog::Connection Catalog::lock() {
    if (state_->kept_owner.load() == std::this_thread::get_id()) return Connection(state_->db);
    return Connection(state_->mutex, state_->db);
}

RollLocks::Guard Catalog::lock_roll(std::string_view roll_id) { return state_->roll_locks.lock(roll_id); }

const std::filesystem::path& Catalog::path() const { return state_->path; }

const std::string& Catalog::device() const { return state_->device; }

Error Catalog::naming_holder(Error failure) const {
    // The connection stays open: the table of locks is read, never the files.
    if (!is_busy(failure)) return failure;
    return held_by_another(listed_lock_holder(state_->path));
}

std::optional<std::int64_t> Catalog::newer_schema(const std::filesystem::path& path) {
    const auto probe = probe_format(path);
    if (probe.found == FormatProbe::Found::Number && probe.number > current_format) return probe.number;
    return std::nullopt;
}

namespace {

// The catalogue's connection, the file checked, made or brought up to date.
std::expected<Database, Error> open_connection(const std::filesystem::path& path) {
    const auto parent = path.parent_path();
    if (!parent.empty()) {
        if (auto ok = create_folders(parent); !ok) return std::unexpected(folder_not_made(ok.error(), parent));
    }

    // Refusals come before the file is opened for writing, so a refused file
    // keeps every byte and nothing appears beside it.
    const auto found = inspect(path);
    if (!found) return std::unexpected(std::move(found.error()));
    // A missing or empty file is new: there is nothing to upgrade or copy.
    const bool existing = *found != Found::New && is_nonempty_file(path);
    if (auto ok = writable(path); !ok) return std::unexpected(std::move(ok.error()));

    auto db = Database::open(path, OpenMode::CreateReadWrite);
    if (!db) return std::unexpected(opening_failure(std::move(db.error()), path));
    db->wait_for_locks(opening_lock_wait);
    if (auto ok = db->exec("PRAGMA foreign_keys = ON"); !ok) return std::unexpected(opening_failure(std::move(ok.error()), path));

    // The upgrade check and the copy come before the first write, and the
    // schema is in place, in one transaction, before the switch to the
    // write-ahead log (which rewrites the header of a file not yet in that
    // mode): a file refused for want of a copy keeps every byte, and the copy
    // is the file exactly as it was.
    if (existing) {
        const auto folder = backups_beside(path);
        if (auto ok = copy_if_upgrading(*db, folder); !ok) return std::unexpected(opening_failure(std::move(ok.error()), path));
    }
    if (auto ok = make_schema(*db); !ok) return std::unexpected(opening_failure(std::move(ok.error()), path));
    if (auto ok = db->exec("PRAGMA journal_mode = WAL"); !ok)
        return std::unexpected(opening_failure(std::move(ok.error()), path));
    if (auto ok = write_opened_at(*db, path); !ok) return std::unexpected(std::move(ok.error()));
    // The catalogue's identity, once: changes kept for it outside the file
    // go into no other catalogue. Only a catalogue without one is written.
    if (auto ok = make_identity(*db); !ok) return std::unexpected(opening_failure(std::move(ok.error()), path));
    if (auto ok = check_format(*db); !ok) return std::unexpected(opening_failure(std::move(ok.error()), path));
    // Every statement waits as briefly as opening did: an operation the
    // window waits for is never held longer by another program's lock.
    return db;
}

}  // namespace

std::expected<Catalog, Error> Catalog::open(const std::filesystem::path& path, std::string_view device,
                                            std::chrono::milliseconds own_program_wait) {
    const auto deadline = std::chrono::steady_clock::now() + own_program_wait;
    const Companions before = companions_of(path);
    auto db = open_connection(path);
    // Every connection of the opening is closed by now. A copy of this
    // program that holds the file is tried again until the wait is over; a
    // holder that let go meanwhile at once.
    while (!db && is_busy(db.error()) && std::chrono::steady_clock::now() < deadline) {
        const std::optional<LockHolder> holder = lock_holder(path);
        if (holder && !holder->same_program) break;
        if (holder) std::this_thread::sleep_for(own_program_look);
        db = open_connection(path);
    }
    if (!db) remove_made_companions(path, before);
    if (!db && is_busy(db.error())) return std::unexpected(held_by_another(lock_holder(path)));
    if (!db) return std::unexpected(std::move(db.error()));
    return Catalog(std::make_unique<State>(std::move(*db), path, std::string(device)));
}

void Catalog::close() {
    std::unique_lock held(state_->mutex, std::defer_lock);
    if (state_->kept_owner.load() == std::this_thread::get_id()) {
        state_->kept_owner.store(std::thread::id());
        held = std::move(state_->kept_lock);
    }
    // Work in another thread that holds the connection ends its statement
    // at once; one between statements is waited for.
    while (!held.owns_lock() && !held.try_lock()) {
        state_->db.interrupt();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    roll_back_open_transaction(state_->db);
    // A statement begun with nothing else running clears the last
    // interruption, which would otherwise stop the closing checkpoint and
    // leave the log behind.
    (void)state_->db.exec("SELECT 1");
    state_->db.close();
}

std::expected<void, Error> Catalog::checkpoint() {
    auto connection = lock();
    auto stmt = connection.database().prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    return stmt->run();
}

std::expected<std::filesystem::path, Error> Catalog::backup(const std::filesystem::path& folder,
                                                            std::uint32_t keep) {
    if (auto ok = create_folders(folder); !ok) return std::unexpected(std::move(ok.error()));
    // A checkpoint first keeps the log short; the copy reads through the log
    // anyway, so a failed checkpoint costs nothing.
    (void)checkpoint();
    const auto target = folder / backup_name(now());
    const auto temporary = temporary_for(target);
    {
        auto connection = lock();
        if (auto ok = vacuum_into(connection.database(), temporary); !ok) {
            return std::unexpected(std::move(ok.error()));
        }
    }
    // Syncing and renaming run without the lock so that saves go on.
    if (auto ok = publish_file(temporary, target); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = prune_copies(folder, backup_time, keep, target, true); !ok) {
        return std::unexpected(std::move(ok.error()));
    }
    return target;
}

std::optional<std::int64_t> Catalog::last_backup(const std::filesystem::path& folder) {
    return newest_backup(folder);
}

// ---- Kept changes ----------------------------------------------------------------

std::expected<std::string, Error> Catalog::identity() {
    auto connection = lock();
    auto stmt = connection.database().prepare("SELECT value FROM meta WHERE key = 'identity'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::string();
    return std::string(stmt->column_text(0));
}

namespace {

// Whether `sql`, with `value` bound as ?1, yields a row.
template <typename Value>
std::expected<bool, Error> yields_row(Database& db, std::string_view sql, Value value) {
    auto stmt = db.prepare(sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, value); !ok) return std::unexpected(std::move(ok.error()));
    return stmt->step();
}

}  // namespace

std::expected<bool, Error> Catalog::begin_kept_change(std::string_view change_id, std::uint64_t legacy_sequence) {
    if (state_->kept_owner.load() == std::this_thread::get_id())
        return std::unexpected(Error::message("a kept change is already being written"));
    if (change_id.empty()) return std::unexpected(Error::message("a kept change needs its id"));
    std::unique_lock held(state_->mutex);
    Database& db = state_->db;
    auto in = yields_row(db, "SELECT 1 FROM applied_changes WHERE id = ?1", change_id);
    if (!in) return std::unexpected(std::move(in.error()));
    if (*in) return false;
    if (legacy_sequence != 0) {
        auto numbered =
            yields_row(db, "SELECT 1 FROM kept_changes WHERE sequence = ?1", static_cast<std::int64_t>(legacy_sequence));
        if (!numbered) return std::unexpected(std::move(numbered.error()));
        if (*numbered) return false;
    }
    // The write lock first: another program's lock refuses the change here,
    // before any of it is written.
    if (auto ok = db.exec("BEGIN IMMEDIATE"); !ok) {
        roll_back_open_transaction(db);
        return std::unexpected(naming_holder(std::move(ok.error())));
    }
    state_->kept_lock = std::move(held);
    state_->kept_id = std::string(change_id);
    state_->kept_owner.store(std::this_thread::get_id());
    return true;
}

std::expected<void, Error> Catalog::end_kept_change(bool keep) {
    if (state_->kept_owner.load() != std::this_thread::get_id())
        return std::unexpected(Error::message("no kept change is being written"));
    Database& db = state_->db;
    std::expected<void, Error> ended;
    if (keep && db.in_transaction()) {
        ended = run_statement(db, "INSERT INTO applied_changes (id, applied_at) VALUES (?1, ?2)",
                              std::string_view(state_->kept_id), now());
        if (ended) ended = db.exec("COMMIT");
    } else if (keep) {
        // A failed statement ended the transaction: nothing of it is in.
        ended = std::unexpected(Error::message("the change was rolled back"));
    }
    roll_back_open_transaction(db);
    state_->kept_owner.store(std::thread::id());
    std::unique_lock held = std::move(state_->kept_lock);
    if (!ended) return std::unexpected(naming_holder(std::move(ended.error())));
    return ended;
}

std::expected<std::vector<std::string>, Error> Catalog::absent_images(std::span<const std::string> image_ids) {
    auto connection = lock();
    auto stmt = connection.database().prepare("SELECT 1 FROM images WHERE id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<std::string> missing;
    for (const std::string& id : image_ids) {
        stmt->reset();
        if (auto ok = stmt->bind(1, std::string_view(id)); !ok) return std::unexpected(std::move(ok.error()));
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) missing.push_back(id);
    }
    return missing;
}

}  // namespace corvel_engine::catalog
