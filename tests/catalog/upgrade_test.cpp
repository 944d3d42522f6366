/*
 * Checks what happens when a catalogue is opened that lacks columns, tables or indexes of the
 * current layout. Opening it first writes a copy into "Backups" beside it and only then changes
 * the file; if the copy fails, the file stays as it was. Old files are built by SQL on a raw
 * connection, opened through Catalog::open, and the file and its folder are then compared with
 * what was there before. Other tests cover which differences count as needing an upgrade and how
 * many copies are kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/backups.hpp"
#include "catalog/catalog.hpp"
#include "catalog/clock.hpp"
#include "catalog/schema.hpp"
#include "support.hpp"

namespace cat = corvel_engine::catalog;
using catalog_test::exec;
using catalog_test::query_column;
using catalog_test::query_text;
using catalog_test::ScratchFolder;

namespace {

// A catalogue as the first release wrote it: every table of today's script,
// none of the columns added since, one roll with an edited and an unedited
// image. Written in WAL mode and closed, as the application leaves it
// (or, with `wal` false, in the rollback-journal mode of a file that was
// never opened by the application).
void make_first_release_catalogue(const std::filesystem::path& path, bool wal = true) {
    auto db = catalog_test::open_raw(path);
    if (wal) exec(db, "PRAGMA journal_mode = WAL");
    ASSERT_TRUE(cat::run_schema_script(db));
    // The values are picked for the checks below. "edited" has settings and "plain" has none,
    // which decides who gets an edited_at, and their different modified_at values show where it
    // came from. The opened_at of 1000 reveals whether a refused open wrote to the file.
    exec(db, R"(
        INSERT INTO meta VALUES ('schema', '1'), ('opened_at', '1000');
        INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id)
            VALUES ('r', '/film/roll 1', 100, 100, 100, 'old');
        INSERT INTO images (id, roll_id, file_name, settings, rating, modified_at, device_id)
            VALUES ('edited', 'r', 'a.dng', '{"exposure":1.0}', 3, 4242, 'old'),
                   ('plain', 'r', 'b.dng', NULL, 0, 4343, 'old');
    )");
}

std::vector<std::string> columns_of(cat::Database& db, const std::string& table) {
    // Ordered by position in the table, so back() is the column added last. The table name is
    // pasted into the SQL, so it has to be a plain name without quotes.
    return query_column(db, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid");
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A folder that doesn't exist gives an empty list, so a missing "Backups" shows up as a wrong
    // count and not as an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

TEST(CatalogUpgrade, AnOlderFileIsCopiedFirstThenGetsTheNewColumnsAndBackfill) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    make_first_release_catalogue(path);
    // Taken before the open, as a lower bound for the time in the copy's name.
    const auto before = cat::now();

    auto catalog = cat::Catalog::open(path, "new");
    ASSERT_TRUE(catalog) << catalog.error().text();

    const auto copies = files_in(dir / "Backups");
    ASSERT_EQ(copies.size(), 1u);
    const auto copy_time = cat::before_update_time(copies[0].filename().native());
    ASSERT_TRUE(copy_time);
    EXPECT_GE(*copy_time, before);
    {
        // The copy is the file as it was before the upgrade.
        auto copy = catalog_test::open_raw(copies[0]);
        EXPECT_EQ(columns_of(copy, "images"),
                  (std::vector<std::string>{"id", "roll_id", "file_name", "content_hash", "settings", "rating",
                                            "label", "modified_at", "device_id"}));
        EXPECT_EQ(query_text(copy, "SELECT count(*) FROM images"), "2");
        EXPECT_EQ(query_text(copy, "PRAGMA integrity_check"), "ok");
    }

    auto c = catalog->lock();
    auto& db = c.database();
    EXPECT_EQ(columns_of(db, "images").back(), "edited_at");
    EXPECT_EQ(columns_of(db, "rolls").back(), "details");
    // The edited image takes its old modified_at, 4242, as edited_at, while the unedited one stays
    // NULL. The device_id is still "old" although the catalogue was opened as "new", so the
    // backfill doesn't count as an edit by this device.
    EXPECT_EQ(query_text(db, "SELECT edited_at FROM images WHERE id = 'edited'"), "4242");
    EXPECT_EQ(query_text(db, "SELECT edited_at FROM images WHERE id = 'plain'"), std::nullopt);
    EXPECT_EQ(query_text(db, "SELECT device_id FROM images WHERE id = 'edited'"), "old");
    EXPECT_EQ(cat::needs_upgrade(db), false);
}

TEST(CatalogUpgrade, AnUpToDateFileGetsNoCopy) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    // The returned catalog is a temporary that is destroyed at the end of the statement, so the
    // file is closed before the second open. Neither creating the file nor reopening it may make a
    // copy.
    ASSERT_TRUE(cat::Catalog::open(path, "d"));
    ASSERT_TRUE(cat::Catalog::open(path, "d"));
    EXPECT_FALSE(std::filesystem::exists(dir / "Backups"));
}

// The parameter says whether the old file is in WAL mode (true) or rollback-journal mode (false).
class CopyFailure : public ::testing::TestWithParam<bool> {};

TEST_P(CopyFailure, WithoutTheCopyTheFileIsNotUpgraded) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    make_first_release_catalogue(path, GetParam());
    // "Backups" can't be made: a file has its name.
    catalog_test::write_file(dir / "Backups", "in the way");
    // SQLite records WAL mode in the file's header, so in the rollback case the digest also
    // catches a switch to WAL made before the copy was written.
    const auto digest = catalog_test::sha256_of(path);

    auto catalog = cat::Catalog::open(path, "new");
    ASSERT_FALSE(catalog);
    EXPECT_EQ(catalog.error().kind, cat::Error::Kind::Message);
    EXPECT_TRUE(catalog.error().text().starts_with(
        "catalog: it needs an update, but the copy of it that comes first couldn't be written ("))
        << catalog.error().text();
    EXPECT_TRUE(catalog.error().text().ends_with("); the catalog was not updated")) << catalog.error().text();
    EXPECT_EQ(catalog_test::sha256_of(path), digest);
    // Opened only after the digest has been compared, so that this connection can't affect it.
    auto db = catalog_test::open_raw(path);
    EXPECT_EQ(columns_of(db, "images").back(), "device_id");
    EXPECT_EQ(query_text(db, "SELECT value FROM meta WHERE key = 'opened_at'"), "1000");
}

INSTANTIATE_TEST_SUITE_P(Journal, CopyFailure, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "wal" : "rollback"; });

TEST(CatalogUpgrade, KeepsTheThreeNewestCopiesTheNewOneAmongThem) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    make_first_release_catalogue(path);
    std::filesystem::create_directory(dir / "Backups");
    // The numbers stand where a copy's time goes. The new copy's time is later than all of them,
    // so with three kept it joins 300 and 200, and 100 is deleted. "catalog-400.sqlite" lacks the
    // "before-update" part and must be left alone.
    for (const char* name : {"catalog-before-update-100.sqlite", "catalog-before-update-200.sqlite",
                             "catalog-before-update-300.sqlite", "catalog-400.sqlite"}) {
        catalog_test::write_file(dir / "Backups" / name, "old copy");
    }
    ASSERT_TRUE(cat::Catalog::open(path, "d"));
    const auto files = files_in(dir / "Backups");
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].filename(), "catalog-400.sqlite");  // backups are counted apart
    // Files are sorted as text, not by time: the new copy's longer number starts with a lower
    // digit than "200" and so comes first. An empty optional compares less than any number, so a
    // name that yields no time fails here too.
    EXPECT_TRUE(cat::before_update_time(files[1].filename().native()) > 1000);
    EXPECT_EQ(files[2].filename(), "catalog-before-update-200.sqlite");
    EXPECT_EQ(files[3].filename(), "catalog-before-update-300.sqlite");
}

struct LayoutCase {
    // Also used as the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* change;  // SQL run on a complete catalogue
    bool needs_upgrade;
};

// GoogleTest calls this to show the parameter; without it a failure would print the struct as raw
// bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class UpgradeCheck : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(UpgradeCheck, LooksOnlyForWhatIsMissing) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    ASSERT_TRUE(cat::Catalog::open(path, "d"));
    auto db = catalog_test::open_raw(path);
    // The change is made on a raw connection, and the check runs before any Catalog opens the file
    // again, since that open would repair the layout.
    exec(db, GetParam().change);
    EXPECT_EQ(cat::needs_upgrade(db), GetParam().needs_upgrade);
}

// Additions of any kind are accepted, so a file with extra columns, tables or indexes isn't copied
// or changed for them. A missing index, table or column each calls for an upgrade. "SELECT 1"
// changes nothing and serves as the baseline.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UpgradeCheck,
    ::testing::Values(LayoutCase{"complete", "SELECT 1", false},
                      LayoutCase{"extra_column", "ALTER TABLE images ADD COLUMN sparkle TEXT", false},
                      LayoutCase{"extra_table", "CREATE TABLE later_things (x)", false},
                      LayoutCase{"extra_index", "CREATE INDEX later_index ON images(label)", false},
                      LayoutCase{"no_images_hash", "DROP INDEX images_hash", true},
                      LayoutCase{"no_presets", "DROP TABLE presets", true},
                      LayoutCase{"no_notes", "ALTER TABLE images DROP COLUMN notes", true}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

// A file lacking only an index is upgraded like any other: copy first.
TEST(CatalogUpgrade, AMissingIndexIsRestoredAfterTheCopy) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    ASSERT_TRUE(cat::Catalog::open(path, "d"));
    {
        // The inner block closes this connection before the catalog is opened again.
        auto db = catalog_test::open_raw(path);
        exec(db, "DROP INDEX images_hash");
    }
    auto catalog = cat::Catalog::open(path, "d");
    ASSERT_TRUE(catalog);
    // Only the second open can have made this copy, because a newly created catalogue gets none.
    EXPECT_EQ(files_in(dir / "Backups").size(), 1u);
    auto c = catalog->lock();
    EXPECT_EQ(query_text(c.database(), "SELECT count(*) FROM sqlite_master WHERE name = 'images_hash'"), "1");
}
