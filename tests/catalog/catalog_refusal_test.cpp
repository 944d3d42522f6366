// Files at the catalogue's path that must be refused without a single byte
// changing: a damaged catalogue, another program's database. An empty
// database, by contrast, is simply a new catalogue.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/catalog.hpp"
#include "support.hpp"

namespace cat = corvel_engine::catalog;
namespace fs = std::filesystem;
using catalog_test::exec;
using catalog_test::query_text;
using catalog_test::ScratchFolder;

namespace {

// An empty `cause` leaves the text ending in "What was found: ", so the same helper gives either
// the full message or a prefix to match before SQLite's own words.
std::string damaged_text(const fs::path& dir, std::string_view cause) {
    return "catalog: the catalog is damaged; its backups are in the \"Backups\" folder beside it (" +
           (dir / "Backups").string() + ")\nWhat was found: " + std::string(cause);
}

// A catalogue with enough rolls that its "rolls" table spans several pages,
// closed cleanly (no log left). Returns the table's root page number.
std::int64_t make_catalogue_with_rolls(const fs::path& path) {
    auto catalog = cat::Catalog::open(path, "d");
    EXPECT_TRUE(catalog);
    auto c = catalog->lock();
    exec(c.database(), "BEGIN");
    // Each folder path is about 59 bytes, so 400 of them come to some 23,600 bytes, more than five
    // 4096-byte pages. The table's root page then only points to other pages, and damage to it
    // cuts off the rows below.
    for (int i = 0; i < 400; ++i) {
        exec(c.database(),
             "INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) VALUES ('r" +
                 std::to_string(i) + "', '/film/roll number " + std::to_string(i) +
                 " with a long enough name to fill pages', 1, 2, 3, 'd')");
    }
    exec(c.database(), "COMMIT");
    return std::stoll(*query_text(c.database(), "SELECT rootpage FROM sqlite_master WHERE name = 'rolls'"));
}

// Overwrites the middle of page `page` (numbered from 1) with 0xFF bytes.
void flip_page(const fs::path& path, std::int64_t page) {
    // `in` together with `out` keeps the existing content; `out` alone would truncate the file.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // Pages count from 1, so page 5 starts at (5 - 1) * 4096 = 16384. The 64 bytes replace the
    // start of the page, where SQLite keeps the b-tree header of every page but the first.
    f.seekp((page - 1) * 4096 + 0);
    const std::string garbage(64, '\xFF');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

TEST(CatalogRefusal, ADamagedCatalogueIsRefusedAndKeepsItsFileAndLog) {
    for (const bool with_log : {false, true}) {
        ScratchFolder dir;
        const auto path = dir / "c.sqlite";
        const std::int64_t root = make_catalogue_with_rolls(path);
        // Page 1 holds the database header and the schema. Overwriting it would make the file no
        // database at all, which is a different refusal from the one tested here.
        ASSERT_GT(root, 1);
        // A leftover log could hold a newer copy of the root page, which SQLite would read instead
        // of the damaged one in the file.
        ASSERT_FALSE(fs::exists(dir / "c.sqlite-wal"));
        flip_page(path, root);
        if (with_log) {
            // A log with committed changes to another table, left as a crash
            // would leave it.
            auto raw = catalog_test::open_raw(path);
            // Without this, closing `raw` as the last connection would copy the log into the file
            // and delete it, and both passes would test the same state.
            ASSERT_TRUE(raw.skip_checkpoint_on_close());
            exec(raw, "INSERT INTO tags (id, name, added_at, modified_at, device_id) VALUES ('t', 'x', 1, 1, 'd')");
        }
        const auto digest = catalog_test::sha256_of(path);
        const auto log_digest = catalog_test::sha256_of(dir / "c.sqlite-wal");
        ASSERT_EQ(fs::exists(dir / "c.sqlite-wal"), with_log);

        auto opened = cat::Catalog::open(path, "d");
        ASSERT_FALSE(opened) << "with log " << with_log;
        EXPECT_EQ(opened.error().kind, cat::Error::Kind::Message);
        // Only the prefix is compared, because the cause that follows is SQLite's own description
        // of the broken page.
        EXPECT_TRUE(opened.error().text().starts_with(damaged_text(dir.path(), ""))) << opened.error().text();
        EXPECT_EQ(catalog_test::sha256_of(path), digest);
        EXPECT_EQ(catalog_test::sha256_of(dir / "c.sqlite-wal"), log_digest);
        EXPECT_EQ(fs::exists(dir / "c.sqlite-wal"), with_log);
        EXPECT_FALSE(fs::exists(dir / "Backups"));
    }
}

// What SQLite found follows the sentence on a line of its own, for the log.
TEST(CatalogRefusal, TheDamagedSentenceNamesTheBackupsFolderAndLogsSqlitesCause) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    // The size is that of two pages, but the SQLite header string is missing from the start, so
    // the cause is fixed and the whole message can be compared.
    catalog_test::write_file(path, std::string(8192, 'x'));
    auto opened = cat::Catalog::open(path, "d");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text(), damaged_text(dir.path(), "file is not a database"));
}

TEST(CatalogRefusal, AnotherProgramsDatabaseIsRefusedUnchanged) {
    // WAL mode is stored in the file's header. Merely reading such a database can create -wal and
    // -shm files beside it, hence the look for leftovers at the end of the loop.
    for (const bool wal : {false, true}) {
        ScratchFolder dir;
        const auto path = dir / "photos.db";
        {
            // The inner block closes this connection before the digest is taken, so the rows are
            // in the main file and no log remains.
            auto raw = catalog_test::open_raw(path);
            if (wal) exec(raw, "PRAGMA journal_mode = WAL");
            exec(raw,
                 "CREATE TABLE photos (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO photos (name) VALUES ('a')");
        }
        ASSERT_FALSE(fs::exists(dir / "photos.db-wal"));
        const auto digest = catalog_test::sha256_of(path);
        auto opened = cat::Catalog::open(path, "d");
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, cat::Error::Kind::Message);
        EXPECT_EQ(opened.error().text(),
                  "catalog: the file is another program's database, not a catalog; it was left unchanged");
        EXPECT_EQ(catalog_test::sha256_of(path), digest);
        for (const char* beside : {"photos.db-wal", "photos.db-shm", "photos.db-journal"})
            EXPECT_FALSE(fs::exists(dir / beside)) << beside;
        EXPECT_FALSE(fs::exists(dir / "Backups"));
    }
}

TEST(CatalogRefusal, AnEmptyDatabaseBecomesANewCatalogue) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    {
        auto raw = catalog_test::open_raw(path);
        exec(raw, "PRAGMA user_version = 3");  // writes the header page: a database with no tables
    }
    // Proves that the header page was written; a file of zero bytes would be another case.
    ASSERT_GT(fs::file_size(path), 0u);
    auto opened = cat::Catalog::open(path, "d");
    ASSERT_TRUE(opened) << opened.error().text();
    auto c = opened->lock();
    // The foreign user_version of 3 doesn't stand in the way: with no tables in it, the file gets
    // the schema of a new catalogue.
    EXPECT_EQ(query_text(c.database(), "SELECT value FROM meta WHERE key = 'schema'"), "1");
    EXPECT_EQ(query_text(c.database(), "PRAGMA journal_mode"), "wal");
    EXPECT_FALSE(fs::exists(dir / "Backups"));
}

// The counterpart to the damage test: the same 400 rolls with no page overwritten must pass, so a
// check that refused every large catalogue would fail here.
TEST(CatalogRefusal, AGoodCatalogueStillOpensAfterItsCheck) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    make_catalogue_with_rolls(path);
    auto opened = cat::Catalog::open(path, "d");
    ASSERT_TRUE(opened) << opened.error().text();
    auto c = opened->lock();
    EXPECT_EQ(query_text(c.database(), "SELECT count(*) FROM rolls"), "400");
}

}  // namespace
