#include "catalog/sqlite.hpp"

#include <cctype>
#include <climits>
#include <utility>

#include <sqlite3.h>

#include "catalog/files.hpp"

namespace corvel_engine::catalog {

namespace {

// SQLite reads a name that begins "file:" as a URI (Debian builds it with
// URI names on by default) and the name ":memory:" as no file at all. A
// relative path gets a leading "./" so that neither can happen; an absolute
// path begins with "/" and is always a plain name.
std::string file_name_of(const std::filesystem::path& path) {
    const std::string& bytes = path.native();
    if (path.is_absolute()) return bytes;
    return "./" + bytes;
}

Error error_of(sqlite3* db, int rc) {
    if (db == nullptr) return Error::database(rc, sqlite3_errstr(rc));
    const int code = sqlite3_extended_errcode(db);
    // The system's error number is kept only for a failure on the disk: for
    // any other it may be left over from an earlier call.
    const int primary = code & 0xFF;
    const bool on_disk = primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN;
    // Another connection that keeps the file locked past the wait is a
    // failure of its own kind, which callers decide on; its sentence names
    // the holding process where the table of locks lists one, as opening
    // names it. The code stays SQLite's. A table locked within this same
    // connection (SQLITE_LOCKED) is no other program's doing, and waiting
    // would not end it: it stays a failure of the database.
    if (primary == SQLITE_BUSY) {
        const char* file = sqlite3_db_filename(db, "main");
        if (file == nullptr || *file == '\0') return Error::busy(code, sqlite3_errmsg(db));
        return Error::busy(code, held_by_text(listed_lock_holder(file)));
    }
    return Error::database(code, sqlite3_errmsg(db), on_disk ? sqlite3_system_errno(db) : 0);
}

}  // namespace

std::expected<Database, Error> Database::finish_open(sqlite3* db, int rc) {
    if (rc != SQLITE_OK) {
        Error e = error_of(db, rc);
        sqlite3_close(db);
        return std::unexpected(std::move(e));
    }
    sqlite3_extended_result_codes(db, 1);
    Database opened(db);
    opened.wait_for_locks(lock_wait);
    return opened;
}

namespace {

// A "file:" URI for `path` (made absolute), every byte outside the
// unreserved set and "/" percent-encoded, with `query` appended.
std::string uri_of(const std::filesystem::path& path, std::string_view query) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::string& bytes = (ec ? path : absolute).native();
    std::string uri = "file:";
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 15]);
        }
    }
    uri.push_back('?');
    uri.append(query);
    return uri;
}

std::expected<Database, Error> open_inspect(const std::filesystem::path& path) {
    // Without a log or journal file there is nothing but the main file to
    // read, and "immutable" then reads it without creating the log or the
    // shared-memory file. With one, a read-only connection reads through it
    // (a journal left by a crash makes it fail: nothing is decided then).
    const auto beside = [&](const char* suffix) {
        std::filesystem::path p = path;
        p += suffix;
        std::error_code ec;
        return std::filesystem::exists(p, ec) || ec;
    };
    const bool has_log = beside("-wal") || beside("-journal");
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    const std::string name = has_log ? uri_of(path, "mode=ro") : uri_of(path, "mode=ro&immutable=1");
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    return Database::finish_open(db, rc);
}

}  // namespace

std::expected<Database, Error> Database::open(const std::filesystem::path& path, OpenMode mode) {
    if (mode == OpenMode::Inspect) {
        auto db = open_inspect(path);
        if (db) {
            (void)db->skip_checkpoint_on_close();
            db->wait_for_locks(opening_lock_wait);
        }
        return db;
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::CreateReadWrite) flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file_name_of(path).c_str(), &db, flags, nullptr);
    return finish_open(db, rc);
}

std::expected<Database, Error> Database::open_memory() {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    return finish_open(db, rc);
}

std::string Database::file_name(const std::filesystem::path& path) { return file_name_of(path); }

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        if (db_ != nullptr) sqlite3_close(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Database::~Database() {
    // Statements are finalised by their owners before the connection goes;
    // sqlite3_close refuses to close while one is alive, so use the form
    // that closes once the last one is finalised.
    if (db_ != nullptr) sqlite3_close_v2(db_);
}

namespace {

Error closed_connection() { return Error::database(SQLITE_MISUSE, "the catalog is closed"); }

}  // namespace

void Database::interrupt() const {
    if (db_ != nullptr) sqlite3_interrupt(db_);
}

void Database::close() {
    if (db_ != nullptr) sqlite3_close_v2(std::exchange(db_, nullptr));
}

std::expected<void, Error> Database::exec(std::string_view sql) {
    if (db_ == nullptr) return std::unexpected(closed_connection());
    const std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        return std::unexpected(last_error());
    }
    return {};
}

std::expected<Statement, Error> Database::prepare(std::string_view sql) {
    if (sql.size() > static_cast<std::size_t>(INT_MAX)) {
        return std::unexpected(Error::database(SQLITE_TOOBIG, sqlite3_errstr(SQLITE_TOOBIG)));
    }
    if (db_ == nullptr) return std::unexpected(closed_connection());
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::unexpected(error_of(db_, rc));
    }
    return Statement(db_, stmt);
}

std::expected<void, Error> Database::skip_checkpoint_on_close() {
    if (db_ == nullptr) return std::unexpected(closed_connection());
    const int rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
    return {};
}

void Database::wait_for_locks(std::chrono::milliseconds wait) {
    if (db_ == nullptr) return;
    sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
}

bool Database::in_transaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }

Error Database::last_error() const { return db_ == nullptr ? closed_connection() : error_of(db_, SQLITE_ERROR); }

// ---------------------------------------------------------------------------

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

std::expected<void, Error> Statement::check_bind(int rc) const {
    if (rc != SQLITE_OK) return std::unexpected(error_of(db_, rc));
    return {};
}

std::expected<void, Error> Statement::bind(int index, std::int64_t value) {
    return check_bind(sqlite3_bind_int64(stmt_, index, value));
}

std::expected<void, Error> Statement::bind(int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would store as
    // NULL; bind a real empty text instead.
    const char* data = text.data() != nullptr ? text.data() : "";
    return check_bind(sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

std::expected<void, Error> Statement::bind(int index, std::span<const std::byte> blob) {
    if (blob.empty()) return check_bind(sqlite3_bind_zeroblob(stmt_, index, 0));
    return check_bind(sqlite3_bind_blob64(stmt_, index, blob.data(), blob.size(), SQLITE_TRANSIENT));
}

std::expected<void, Error> Statement::bind_null(int index) { return check_bind(sqlite3_bind_null(stmt_, index)); }

std::expected<void, Error> Statement::bind_optional(int index, const std::optional<std::string_view>& text) {
    return text ? bind(index, *text) : bind_null(index);
}

std::expected<void, Error> Statement::bind_optional(int index, const std::optional<std::int64_t>& value) {
    return value ? bind(index, *value) : bind_null(index);
}

std::expected<bool, Error> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::unexpected(error_of(db_, rc));
}

std::expected<void, Error> Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return {};
    }
}

void Statement::reset() { sqlite3_reset(stmt_); }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

ColumnType Statement::column_type(int index) const {
    switch (sqlite3_column_type(stmt_, index)) {
        case SQLITE_INTEGER: return ColumnType::Integer;
        case SQLITE_FLOAT: return ColumnType::Float;
        case SQLITE_TEXT: return ColumnType::Text;
        case SQLITE_BLOB: return ColumnType::Blob;
        default: return ColumnType::Null;
    }
}

std::int64_t Statement::column_int64(int index) const { return sqlite3_column_int64(stmt_, index); }

std::string_view Statement::column_text(int index) const {
    const unsigned char* text = sqlite3_column_text(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    if (text == nullptr || size <= 0) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

std::span<const std::byte> Statement::column_blob(int index) const {
    const void* blob = sqlite3_column_blob(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    if (blob == nullptr || size <= 0) return {};
    return {static_cast<const std::byte*>(blob), static_cast<std::size_t>(size)};
}

// ---------------------------------------------------------------------------

std::expected<Transaction, Error> Transaction::begin(Database& db) {
    if (db.in_transaction()) {
        if (auto ok = db.exec("SAVEPOINT nested_work"); !ok) return std::unexpected(std::move(ok.error()));
        return Transaction(db, true);
    }
    if (auto ok = db.exec("BEGIN DEFERRED"); !ok) return std::unexpected(std::move(ok.error()));
    return Transaction(db, false);
}

Transaction::Transaction(Transaction&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), nested_(other.nested_) {}

Transaction::~Transaction() { roll_back(); }

void Transaction::roll_back() {
    if (db_ == nullptr) return;
    if (!nested_) {
        roll_back_open_transaction(*db_);
    } else if (db_->in_transaction()) {
        // Only this part's work goes; the transaction around it decides the rest.
        (void)db_->exec("ROLLBACK TO nested_work");
        (void)db_->exec("RELEASE nested_work");
    }
    db_ = nullptr;
}

std::expected<void, Error> Transaction::commit() {
    if (db_ == nullptr) return std::unexpected(Error::database(SQLITE_MISUSE, "no transaction is open"));
    if (nested_) {
        if (auto ok = db_->exec("RELEASE nested_work"); !ok) {
            roll_back();
            return std::unexpected(std::move(ok.error()));
        }
        db_ = nullptr;
        return {};
    }
    if (auto ok = db_->exec("COMMIT"); !ok) {
        roll_back();
        return std::unexpected(std::move(ok.error()));
    }
    db_ = nullptr;
    return {};
}

void roll_back_open_transaction(Database& db) {
    // A failed statement may already have ended the transaction (SQLite
    // rolls back by itself after some errors); only roll back one that is
    // still open.
    if (db.in_transaction()) (void)db.exec("ROLLBACK");
}

}  // namespace corvel_engine::catalog
