/*
 * Tests the layer between the catalogue and SQLite: transactions, bound values, error codes and
 * closing, along with the id generator and the decimal reader. The database tests open a fresh
 * catalogue in a scratch folder of their own. Most reach the connection through `lock()` and keep
 * that lock while they use it. Two tests add a second thread, to show what the next caller finds
 * and what closing does to running work.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "catalog/catalog.hpp"
#include "catalog/decimal.hpp"
#include "catalog/uuid.hpp"
#include "support.hpp"

namespace cat = corvel_engine::catalog;
using catalog_test::exec;
using catalog_test::query_text;
using catalog_test::ScratchFolder;

namespace {

constexpr std::string_view insert_roll =
    "INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) VALUES (?1, ?2, 1, 1, 1, 'd')";

// The first failing step ends the call and its error is passed on unchanged, so callers see
// SQLite's own code and text.
std::expected<void, cat::Error> add_roll(cat::Database& db, std::string_view id, std::string_view folder) {
    auto stmt = db.prepare(insert_roll);
    if (!stmt) return std::unexpected(stmt.error());
    if (auto ok = stmt->bind(1, id); !ok) return ok;
    if (auto ok = stmt->bind(2, folder); !ok) return ok;
    return stmt->run();
}

// Two rolls in one transaction; the second fails when its folder is taken.
std::expected<void, cat::Error> add_two_rolls(cat::Database& db, std::string_view second_folder) {
    auto tx = cat::Transaction::begin(db);
    if (!tx) return std::unexpected(tx.error());
    if (auto ok = add_roll(db, "a", "/a"); !ok) return ok;
    // Returning early destroys `tx` without a commit, and that is what undoes the first roll.
    if (auto ok = add_roll(db, "b", second_folder); !ok) return ok;
    return tx->commit();
}

}  // namespace

TEST(CatalogTransaction, AFailedStatementRollsBackTheWholeTransaction) {
    ScratchFolder dir;
    auto catalog = cat::Catalog::open(dir / "c.sqlite", "d");
    ASSERT_TRUE(catalog);
    auto c = catalog->lock();
    auto failed = add_two_rolls(c.database(), "/a");
    ASSERT_FALSE(failed);
    // This is the extended code: the primary code 19 for a constraint, plus 8 * 256 for a unique
    // one, gives 2067.
    EXPECT_EQ(failed.error().database_code, 2067);  // SQLITE_CONSTRAINT_UNIQUE
    EXPECT_EQ(failed.error().text(), "catalog: UNIQUE constraint failed: rolls.folder_path");
    EXPECT_FALSE(c.database().in_transaction());
    EXPECT_EQ(query_text(c.database(), "SELECT count(*) FROM rolls"), "0");
    // The ids "a" and "b" are used again, which works only if the failed attempt left no row "a"
    // behind.
    ASSERT_TRUE(add_two_rolls(c.database(), "/b"));
    EXPECT_EQ(query_text(c.database(), "SELECT count(*) FROM rolls"), "2");
}

TEST(CatalogTransaction, AConnectionIsNeverHandedOnInsideATransaction) {
    ScratchFolder dir;
    auto catalog = cat::Catalog::open(dir / "c.sqlite", "d");
    ASSERT_TRUE(catalog);
    {
        // A caller that began a transaction by hand and never ended it.
        auto c = catalog->lock();
        exec(c.database(), "BEGIN");
        ASSERT_TRUE(add_roll(c.database(), "a", "/a"));
    }
    // Taken from another thread, as the next caller would.
    std::optional<std::string> count;
    // Starts with the value that would fail the test, so the thread must really have written it.
    bool in_transaction = true;
    // Joining at once means that both results are written before they are read below.
    std::thread([&] {
        auto c = catalog->lock();
        in_transaction = c.database().in_transaction();
        count = query_text(c.database(), "SELECT count(*) FROM rolls");
    }).join();
    EXPECT_FALSE(in_transaction);
    EXPECT_EQ(count, "0");
}

TEST(CatalogTransaction, BytesBindAsGiven) {
    ScratchFolder dir;
    auto catalog = cat::Catalog::open(dir / "c.sqlite", "d");
    ASSERT_TRUE(catalog);
    auto c = catalog->lock();
    using namespace std::string_literals;
    // The `s` suffix keeps the zero byte and what follows it; a plain literal would end after 7
    // bytes. The quote and the SQL text would do harm only if the value were pasted into the
    // statement.
    const std::string folder = "/film/\xff\x00quote'; DROP TABLE rolls; --"s;
    // 6 bytes of "/film/", the 2 raw bytes and 28 bytes of text make 36.
    ASSERT_EQ(folder.size(), 36u);
    ASSERT_TRUE(add_roll(c.database(), "a", folder));
    auto stmt = c.database().prepare("SELECT folder_path FROM rolls WHERE id = 'a'");
    ASSERT_TRUE(stmt);
    // `value_or(false)` makes an error and a missing row fail alike.
    ASSERT_TRUE(stmt->step().value_or(false));
    EXPECT_EQ(stmt->column_text(0), folder);
}

TEST(CatalogIds, AreVersionFourUuidsInLowerCase) {
    // The fixed 4 is the version digit. The first digit of the fourth group carries the variant
    // bits 10, which leaves 8, 9, a or b.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const auto id = cat::new_id();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    // The set drops repeats, so a single duplicate id would make it smaller than 2000.
    EXPECT_EQ(seen.size(), 2000u);
}

TEST(CatalogDecimal, ReadsSignedWholeNumbersWithinRange) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // The limits are tried on both sides: one step past either end gives no value instead of
    // wrapping round. At most one sign is taken, digits must follow it, and spaces, fractions or
    // digits outside ASCII reject the whole text.
    const Case cases[] = {
        {"0", 0},
        {"+1", 1},
        {"-1", -1},
        {"007", 7},
        {"1700000000000", 1700000000000},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"12a", std::nullopt},
        {"1.0", std::nullopt},
        {"\xd9\xa1", std::nullopt},  // ARABIC-INDIC DIGIT ONE
    };
    for (const auto& c : cases) EXPECT_EQ(cat::read_decimal_i64(c.text), c.value) << '"' << c.text << '"';
}

// Empty text and an empty blob are values, not NULL; only an absent value is NULL.
TEST(CatalogStatement, EmptyValuesStayDistinctFromNull) {
    ScratchFolder dir;
    auto catalog = cat::Catalog::open(dir / "c.sqlite", "d");
    ASSERT_TRUE(catalog);
    auto c = catalog->lock();
    auto insert = c.database().prepare(
        "INSERT INTO rolls (id, folder_path, folder_bookmark, title, stock, added_at, opened_at, modified_at, "
        "device_id) VALUES ('a', ?1, ?2, ?3, ?4, 1, 1, 1, 'd')");
    ASSERT_TRUE(insert);
    // A default string_view has a null data pointer, which SQLite's own bind call would store as
    // NULL. The empty span in the next line is the same case for a blob.
    ASSERT_TRUE(insert->bind(1, std::string_view()));
    ASSERT_TRUE(insert->bind(2, std::span<const std::byte>()));
    ASSERT_TRUE(insert->bind_optional(3, std::optional<std::string_view>()));
    ASSERT_TRUE(insert->bind_optional(4, std::optional<std::string_view>("")));
    ASSERT_TRUE(insert->run());
    // The four type names are joined in the order of ?1 to ?4, so "textblobnulltext" shows that
    // only the absent title became NULL.
    EXPECT_EQ(query_text(c.database(),
                         "SELECT typeof(folder_path) || typeof(folder_bookmark) || typeof(title) || typeof(stock) "
                         "FROM rolls"),
              "textblobnulltext");
}

// A table locked within the same connection (a statement still reading it
// while another drops it) is no other program's lock: the failure is the
// database's own, not one to wait for.
TEST(CatalogConnection, ATableLockedWithinTheConnectionIsNoOtherProgramsHold) {
    ScratchFolder dir;
    auto catalog = cat::Catalog::open(dir / "c.sqlite", "d");
    ASSERT_TRUE(catalog);
    auto c = catalog->lock();
    cat::Database& db = c.database();
    exec(db, "CREATE TABLE scratch (x); INSERT INTO scratch VALUES (1), (2);");
    auto reading = db.prepare("SELECT x FROM scratch");
    ASSERT_TRUE(reading);
    // One of the two rows has been read, so the statement is still in the middle of its scan and
    // holds the table when the drop comes.
    ASSERT_TRUE(reading->step().value_or(false));
    auto dropped = db.exec("DROP TABLE scratch");
    ASSERT_FALSE(dropped);
    // The mask keeps the primary code and drops any extended part in the higher bits.
    EXPECT_EQ(dropped.error().database_code & 0xFF, 6);  // SQLITE_LOCKED
    EXPECT_EQ(dropped.error().kind, cat::Error::Kind::Database);
    EXPECT_EQ(dropped.error().text().find("another program"), std::string::npos) << dropped.error().text();
}

// Closing lets go of the file at once, also while work in another thread
// holds the object and runs a statement: that statement is interrupted,
// later operations fail, and the log goes with the connection.
TEST(CatalogConnection, ClosingEndsTheConnectionWhateverElseHoldsIt) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    auto opened = cat::Catalog::open(path, "d");
    ASSERT_TRUE(opened);
    auto catalog = std::make_shared<cat::Catalog>(std::move(*opened));
    // This write makes sure that there is a log, so its absence at the end means something.
    ASSERT_TRUE(catalog->open_roll("/film/1", std::nullopt));
    ASSERT_TRUE(std::filesystem::exists(path.string() + "-wal"));
    std::atomic<bool> started = false;
    std::expected<void, cat::Error> long_read;
    // The thread's own share keeps the object alive, so it must be `close()` that ends the
    // connection and not the last owner going away.
    std::thread background([&, held = catalog] {
        auto c = held->lock();
        // Set only once the lock is held, so `close()` below meets a connection that is in use.
        started = true;
        // Runs until it is interrupted.
        long_read = c.database().exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) FROM n;");
    });
    while (!started) std::this_thread::yield();
    catalog->close();
    // `long_read` may be read only after the join; before that the thread could still be writing
    // it.
    background.join();
    // A default `std::expected<void, ...>` counts as success, so a failure here must come from the
    // statement.
    ASSERT_FALSE(long_read);
    EXPECT_FALSE(catalog->rolls());
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path.string() + "-shm"));
}
