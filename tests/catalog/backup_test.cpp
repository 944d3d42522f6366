/*
 * Tests how catalogue backups are named, thinned out and found again, and what a failed backup
 * leaves behind. The time of a copy is held in its file name in milliseconds, and both the pruning
 * and the search for the last backup work from that name, so many older copies here are small text
 * files that only have the right name. The pruning rule is first tested alone on lists of times,
 * then through real backups in scratch folders.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "catalog/backups.hpp"
#include "catalog/catalog.hpp"
#include "catalog/clock.hpp"
#include "support.hpp"

namespace cat = corvel_engine::catalog;
using catalog_test::exec;
using catalog_test::names_in;
using catalog_test::query_text;
using catalog_test::ScratchFolder;

namespace {

// Catalogue times are in milliseconds since 1970, so the day and hour steps are too.
constexpr std::int64_t day = 86'400'000;
constexpr std::int64_t hour = 3'600'000;

// A catalogue with one roll, open.
cat::Catalog open_with_a_roll(const std::filesystem::path& path) {
    auto catalog = cat::Catalog::open(path, "d");
    EXPECT_TRUE(catalog);
    auto c = catalog->lock();
    exec(c.database(), "INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) "
                       "VALUES ('r', '/film/1', 1, 1, 1, 'd')");
    return std::move(*catalog);
}

}  // namespace

// The two kinds of copy share the prefix "catalog-", so every name goes through both functions: a
// copy made before an update must never be taken for an ordinary backup, nor the other way round.
TEST(BackupNames, RecogniseOnlyTheirOwnKind) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> backup;
        std::optional<std::int64_t> before_update;
    };
    // The number may carry a sign, which is why a second hyphen reads as -5. It must fill the
    // whole space before the suffix and fit in 64 bits; otherwise the name has no time at all.
    // Matching is case-sensitive, and neither a log nor a partial file counts.
    const Case cases[] = {
        {"catalog-1700000000000.sqlite", 1700000000000, std::nullopt},
        {"catalog-+5.sqlite", 5, std::nullopt},
        {"catalog--5.sqlite", -5, std::nullopt},
        {"catalog-before-update-5.sqlite", std::nullopt, 5},
        {"catalog-.sqlite", std::nullopt, std::nullopt},
        {"catalog-12a.sqlite", std::nullopt, std::nullopt},
        {"catalog-12.sqlite-wal", std::nullopt, std::nullopt},
        {"catalog-99999999999999999999.sqlite", std::nullopt, std::nullopt},
        {".catalog-12.sqlite.1a2b3c4d.partial", std::nullopt, std::nullopt},
        {"Catalog-12.sqlite", std::nullopt, std::nullopt},
        {"catalog-before-update-.sqlite", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cat::backup_time(c.name), c.backup) << c.name;
        EXPECT_EQ(cat::before_update_time(c.name), c.before_update) << c.name;
    }
    EXPECT_EQ(cat::backup_name(42), "catalog-42.sqlite");
    EXPECT_EQ(cat::before_update_name(42), "catalog-before-update-42.sqlite");
}

struct PruneCase {
    const char* name;
    std::vector<std::int64_t> times;  // ascending; the last one is the copy just made unless `made` says
    std::uint32_t keep;
    std::vector<std::int64_t> pruned;
    std::optional<std::int64_t> made = std::nullopt;
};

// GoogleTest picks this up to print a parameter, so a failure shows the name of the case instead
// of its raw bytes.
void PrintTo(const PruneCase& c, std::ostream* os) { *os << c.name; }

class Prune : public ::testing::TestWithParam<PruneCase> {};

// Each round removes one copy until `keep` are left: the oldest one that shares its UTC day with a
// later copy, or, when every day has a single copy, the oldest of all. The copy just made is
// passed over in each round.
TEST_P(Prune, ThinsDaysOldestFirstAndKeepsTheNewCopy) {
    const auto& c = GetParam();
    std::vector<cat::CopyFile> copies;
    for (const auto t : c.times) copies.push_back({t, cat::backup_name(t)});
    const auto made = cat::backup_name(c.made.value_or(c.times.back()));
    std::vector<std::filesystem::path> expected;
    for (const auto t : c.pruned) expected.emplace_back(cat::backup_name(t));
    // The comparison includes the order, so `pruned` in each case has to list the times in the
    // order they are removed.
    EXPECT_EQ(cat::copies_to_prune(copies, c.keep, made, true), expected);
}

// A whole multiple of a day, so offsets below one day stay within the same UTC day and the cases
// can build pairs on purpose.
const std::int64_t d0 = 20000 * day;  // midnight UTC of a day in 2024

// In several_rounds, five copies must become two: d0 and d0 + 1 go as they share a day with d0 +
// 2, then d0 + day goes because of its later twin. In before_1970_days_round_down, -1 belongs to
// the day before 0; rounding towards zero would put all four in one day and remove -1 instead of
// 0. In midnight_separates_days, two copies two minutes apart are no pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, Prune,
    ::testing::Values(
        PruneCase{"eleven_days_keep_ten",
                  {d0, d0 + day, d0 + 2 * day, d0 + 3 * day, d0 + 4 * day, d0 + 5 * day, d0 + 6 * day, d0 + 7 * day,
                   d0 + 8 * day, d0 + 9 * day, d0 + 10 * day},
                  10,
                  {d0}},
        PruneCase{"same_day_pair_goes_first",
                  {d0, d0 + day, d0 + 2 * day, d0 + 3 * day, d0 + 4 * day, d0 + 5 * day, d0 + 5 * day + hour,
                   d0 + 7 * day, d0 + 8 * day, d0 + 9 * day, d0 + 10 * day},
                  10,
                  {d0 + 5 * day}},
        PruneCase{"midnight_separates_days",
                  {d0 + day - 60'000, d0 + day + 60'000, d0 + 3 * day},
                  2,
                  {d0 + day - 60'000}},
        PruneCase{"several_rounds", {d0, d0 + 1, d0 + 2, d0 + day, d0 + day + 1}, 2, {d0, d0 + 1, d0 + day}},
        PruneCase{"nothing_to_do", {d0, d0 + day}, 2, {}},
        PruneCase{"before_1970_days_round_down", {-day + 1, -1, 0, 5}, 2, {-day + 1, 0}},
        PruneCase{"keep_zero_keeps_the_new_one", {d0, d0 + day, d0 + 2 * day}, 0, {d0, d0 + day}},
        // The clock went back: the copy just made is the oldest and shares a
        // day with the next one. It stays all the same.
        PruneCase{"new_copy_older_than_the_rest", {d0, d0 + 1, d0 + 2 * day}, 1, {d0 + 1, d0 + 2 * day}, d0}),
    [](const ::testing::TestParamInfo<PruneCase>& p) { return std::string(p.param.name); });

TEST(CatalogBackup, ElevenDailyBackupsWithKeepTenLoseTheOldest) {
    ScratchFolder dir;
    auto catalog = open_with_a_roll(dir / "c.sqlite");
    const auto folder = dir / "Backups";
    std::filesystem::create_directory(folder);
    const auto t = cat::now();
    // Ten copies a day apart, the newest from yesterday, so the backup made next is the eleventh
    // and no two share a day.
    for (int k = 1; k <= 10; ++k) catalog_test::write_file(folder / cat::backup_name(t - k * day), "older");

    auto made = catalog.backup(folder, 10);
    ASSERT_TRUE(made) << made.error().text();

    const auto names = names_in(folder);
    EXPECT_EQ(names.size(), 10u);
    // With no pair to thin, the oldest copy goes, and only that one: the next oldest has to be
    // there still.
    EXPECT_FALSE(std::filesystem::exists(folder / cat::backup_name(t - 10 * day)));
    EXPECT_TRUE(std::filesystem::exists(folder / cat::backup_name(t - 9 * day)));
    ASSERT_TRUE(std::filesystem::exists(*made));
    // The copy is stamped with the time it was made, so its name can't give a time earlier than
    // the one read before the call.
    EXPECT_GE(*cat::backup_time(made->filename().native()), t);
    EXPECT_EQ(cat::Catalog::last_backup(folder), cat::backup_time(made->filename().native()));

    // The copy is opened by itself while the catalogue is still open, which shows that it is
    // complete and already holds the roll inserted through the live connection.
    auto copy = catalog_test::open_raw(*made);
    EXPECT_EQ(query_text(copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(query_text(copy, "SELECT folder_path FROM rolls WHERE id = 'r'"), "/film/1");
}

TEST(CatalogBackup, KeepZeroStillKeepsTheNewBackup) {
    ScratchFolder dir;
    auto catalog = open_with_a_roll(dir / "c.sqlite");
    const auto folder = dir / "Backups";
    // The folder doesn't exist yet, so this also shows that a backup makes it. A `keep` of 0 would
    // otherwise remove the very copy whose path is returned.
    auto first = catalog.backup(folder, 0);
    ASSERT_TRUE(first) << first.error().text();
    EXPECT_EQ(names_in(folder), std::vector<std::string>{first->filename().native()});
}

// A backup that fails part way leaves nothing that counts as a backup and
// removes none of the older ones.
TEST(CatalogBackup, AFailedBackupPrunesNothing) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    std::int64_t page = 0;
    std::int64_t page_size = 0;
    {
        // The first catalogue is closed at the end of this block, so the filler page is in the
        // main file, where it can be overwritten. The 100 bytes fit in one page, which makes the
        // table's root page its only page.
        auto catalog = open_with_a_roll(path);
        auto c = catalog.lock();
        exec(c.database(), "CREATE TABLE filler (x); INSERT INTO filler VALUES (randomblob(100));");
        page = std::stoll(*query_text(c.database(), "SELECT rootpage FROM sqlite_master WHERE name = 'filler'"));
        page_size = std::stoll(*query_text(c.database(), "PRAGMA page_size"));
    }
    auto catalog = cat::Catalog::open(path, "d");
    ASSERT_TRUE(catalog) << catalog.error().text();
    {
        // Damage the filler table's only page under the open catalogue (a
        // damaged file is refused at opening): a copy of the whole file can't
        // be read.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // SQLite numbers pages from 1, so page n starts at (n - 1) × page size: page 40 with pages
        // of 4096 bytes starts at 159744.
        f.seekp((page - 1) * page_size);
        const std::string junk(static_cast<std::size_t>(page_size), '\x5a');
        // The stream is closed at the end of the block, which flushes the junk to disk before the
        // backup reads the file.
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const auto folder = dir / "Backups";
    std::filesystem::create_directory(folder);
    const auto t = cat::now();
    // Twelve copies are more than the ten to keep, so pruning would show here if it ran after the
    // failure.
    for (int k = 1; k <= 12; ++k) catalog_test::write_file(folder / cat::backup_name(t - k * day), "older");
    const auto before = names_in(folder);

    auto made = catalog->backup(folder, 10);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, cat::Error::Kind::Database);
    EXPECT_EQ(made.error().text(), "catalog: database disk image is malformed");
    // The unchanged listing covers both halves: no older copy was removed and no new file was left
    // in the folder.
    EXPECT_EQ(names_in(folder), before);
    // The newest of the older copies is still the last backup; the failed attempt doesn't move
    // that time.
    EXPECT_EQ(cat::Catalog::last_backup(folder), t - day);
}

TEST(CatalogBackup, AbandonedCopiesInProgressAreClearedAndNeverCounted) {
    ScratchFolder dir;
    auto catalog = open_with_a_roll(dir / "c.sqlite");
    const auto folder = dir / "Backups";
    std::filesystem::create_directory(folder);
    const auto t = cat::now();
    const auto stale = folder / (".catalog-" + std::to_string(t - 2 * hour) + ".sqlite.0badc0de.partial");
    // The fresh file stands for a copy that another backup may still be writing, so it has to
    // survive the clearing.
    const auto fresh = folder / (".catalog-" + std::to_string(t + day) + ".sqlite.12345678.partial");
    auto stale_journal = stale;
    // += adds to the file name without a separator, giving the name SQLite uses for a rollback
    // journal. It has to go together with its database.
    stale_journal += "-journal";
    catalog_test::write_file(stale, "half a copy");
    catalog_test::write_file(stale_journal, "its journal");
    catalog_test::write_file(fresh, "a copy being written");
    for (const auto& p : {stale, stale_journal}) {
        // Files written just now would look in use, so the modification times are set two hours
        // back to match the age in the name.
        std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    }
    // Partial files alone amount to no backup at all, whatever time their names hold.
    EXPECT_EQ(cat::Catalog::last_backup(folder), std::nullopt);

    auto made = catalog.backup(folder, 10);
    ASSERT_TRUE(made) << made.error().text();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(std::filesystem::exists(stale_journal));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(cat::Catalog::last_backup(folder), cat::backup_time(made->filename().native()));
}

TEST(CatalogBackup, LastBackupIgnoresOtherNamesAndFutureTimes) {
    ScratchFolder dir;
    // A folder that doesn't exist is no error here: it simply holds no backup.
    EXPECT_EQ(cat::Catalog::last_backup(dir / "missing"), std::nullopt);
    const auto t = cat::now();
    // Two names without a valid number, one of the other kind, and a proper name dated a day
    // ahead. A future time is passed over, as it would make the last backup seem newer than now.
    for (const auto& name : {std::string("catalog-.sqlite"), std::string("catalog-12a.sqlite"),
                             cat::before_update_name(t - 1), cat::backup_name(t + day)}) {
        catalog_test::write_file(dir / name, "x");
    }
    EXPECT_EQ(cat::Catalog::last_backup(dir.path()), std::nullopt);
    catalog_test::write_file(dir / cat::backup_name(t - 5 * hour), "x");
    // The older of the two is written last, so the answer has to come from the times in the names
    // and not from the order of writing.
    catalog_test::write_file(dir / cat::backup_name(t - 30 * hour), "x");
    EXPECT_EQ(cat::Catalog::last_backup(dir.path()), t - 5 * hour);
}

TEST(CatalogBackup, AFolderThatCantBeMadeIsAFileError) {
    ScratchFolder dir;
    auto catalog = open_with_a_roll(dir / "c.sqlite");
    // A plain file takes the folder's name, so creating the folder fails. The error has to be of
    // the file kind, unlike the database kind that an unreadable page gives.
    catalog_test::write_file(dir / "Backups", "in the way");
    auto made = catalog.backup(dir / "Backups", 10);
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, cat::Error::Kind::File);
    EXPECT_TRUE(made.error().text().starts_with("catalog: ")) << made.error().text();
}
