// A thin owner of SQLite handles: one connection (`Database`), one prepared
// statement (`Statement`) and one transaction (`Transaction`), each closed,
// finalised or rolled back when it goes out of scope.
//
// Every statement text here is fixed in the code; values always travel as
// bound parameters. Text is bound as the bytes given, so a file name that is
// not valid UTF-8 reaches SQLite's file layer unchanged.
//
// Failures come back as `Error` values of kind `Database` carrying SQLite's
// own message and extended result code.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "catalog/error.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace corvel_engine::catalog {

// How long a statement waits for another connection's lock: a write of
// another program's that ends soon is waited for. The catalogue's own
// connection waits less, from its opening on, so that a file another program
// keeps to itself is told at once and never holds up the caller for long.
inline constexpr std::chrono::milliseconds lock_wait{5000};
inline constexpr std::chrono::milliseconds opening_lock_wait{250};

// How a connection opens its file.
enum class OpenMode : std::uint8_t {
    CreateReadWrite,  // create the file when it is missing
    ReadWrite,        // the file must exist (falls back to reading only when it is write-protected)
    // Reading only, leaving no trace: no file is created beside the database
    // (a database without a write-ahead log file is read as immutable, so no
    // "-wal" or "-shm" appears) and nothing is ever written.
    Inspect,
};

class Statement;

class Database {
public:
    // Opens `path` as a file name: never as a URI, and a relative ":memory:"
    // is an ordinary file. The connection does no locking of its own (its
    // owner serialises its use), reports extended result codes and waits up
    // to `lock_wait` for a lock held by another connection; an `Inspect`
    // connection, which only looks, waits `opening_lock_wait`.
    static std::expected<Database, Error> open(const std::filesystem::path& path, OpenMode mode);
    // A private, empty in-memory database with the same settings.
    static std::expected<Database, Error> open_memory();

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Runs a batch of statements that take no parameters.
    std::expected<void, Error> exec(std::string_view sql);
    std::expected<Statement, Error> prepare(std::string_view sql);

    // Closing the connection will not checkpoint the write-ahead log into the
    // database file, so that a connection that only reads never writes it.
    std::expected<void, Error> skip_checkpoint_on_close();

    // How long each statement waits for a lock held by another connection
    // before it fails busy.
    void wait_for_locks(std::chrono::milliseconds wait);

    // Interrupts the statement running on the connection in another thread
    // (safe from any thread while the connection is open).
    void interrupt() const;
    // Closes the connection now; every later statement fails.
    void close();

    // True while a transaction is open on this connection.
    bool in_transaction() const;
    // The connection's latest failure as an error value.
    Error last_error() const;
    sqlite3* handle() const { return db_; }

    // The name to hand SQLite for a path, also where a statement takes a file
    // name ("VACUUM INTO ?1"): the path's bytes, with "./" before a relative
    // path so that it is never read as a URI or as ":memory:".
    static std::string file_name(const std::filesystem::path& path);

    // Takes over a handle sqlite3_open_v2 gave with `rc`: the connection,
    // set up as `open` sets it up, or the failure (the handle then closed).
    static std::expected<Database, Error> finish_open(sqlite3* db, int rc);

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// What a column holds in the current row.
enum class ColumnType : std::uint8_t { Integer, Float, Text, Blob, Null };

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1 as in "?1". Binding fails only for an
    // index the statement does not have or for lack of memory.
    std::expected<void, Error> bind(int index, std::int64_t value);
    std::expected<void, Error> bind(int index, std::string_view text);
    std::expected<void, Error> bind(int index, std::span<const std::byte> blob);
    std::expected<void, Error> bind_null(int index);
    // NULL for an absent value.
    std::expected<void, Error> bind_optional(int index, const std::optional<std::string_view>& text);
    std::expected<void, Error> bind_optional(int index, const std::optional<std::int64_t>& value);

    // Advances to the next row: true when a row is ready, false when the
    // statement has finished.
    std::expected<bool, Error> step();
    // Steps until the statement has finished, ignoring any rows.
    std::expected<void, Error> run();
    // Makes the statement ready to run again; bindings are kept.
    void reset();

    // Columns of the current row, numbered from 0. Text and blob views stay
    // valid until the next step, reset or destruction.
    int column_count() const;
    ColumnType column_type(int index) const;
    std::int64_t column_int64(int index) const;
    std::string_view column_text(int index) const;
    std::span<const std::byte> column_blob(int index) const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    std::expected<void, Error> check_bind(int rc) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// One transaction begun with "BEGIN DEFERRED". It is rolled back when the
// object goes without a successful `commit`, so an early return or a failed
// statement never leaves the connection inside a transaction.
class Transaction {
public:
    static std::expected<Transaction, Error> begin(Database& db);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    // Commits. When COMMIT itself fails the transaction is rolled back and the
    // failure returned.
    std::expected<void, Error> commit();

private:
    Transaction(Database& db, bool nested) : db_(&db), nested_(nested) {}
    void roll_back();
    Database* db_ = nullptr;  // null once committed, rolled back or moved from
    // Begun inside a transaction already open (a kept change recorded with
    // the change it carries): a savepoint of that transaction.
    bool nested_ = false;
};

// Rolls back whatever transaction is open on the connection (nothing when
// none is). Used before a connection is handed to its next user.
void roll_back_open_transaction(Database& db);

}  // namespace corvel_engine::catalog
