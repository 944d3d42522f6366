#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/clock.hpp"
#include "catalog/images.hpp"
#include "catalog/rolls.hpp"
#include "catalog/saves.hpp"
#include "support.hpp"
#include "support/as_user.hpp"
#include "support/small_disk.hpp"

namespace cat = corvel_engine::catalog;
using catalog_test::exec;
using catalog_test::names_in;
using catalog_test::query_column;
using catalog_test::query_text;
using catalog_test::ScratchFolder;

namespace {

// Every table with its columns in declaration order, the four later columns last.
const std::map<std::string, std::vector<std::string>> full_layout = {
    {"meta", {"key", "value"}},
    {"rolls",
     {"id", "folder_path", "folder_bookmark", "title", "stock", "added_at", "opened_at", "modified_at", "device_id",
      "details"}},
    {"images",
     {"id", "roll_id", "file_name", "content_hash", "settings", "rating", "label", "modified_at", "device_id",
      "notes", "guessed_film_type", "edited_at"}},
    {"history", {"id", "image_id", "at", "device_id", "settings", "rating", "label"}},
    {"tags", {"id", "name", "added_at", "modified_at", "device_id"}},
    {"image_tags", {"image_id", "tag_id", "added_at", "device_id"}},
    {"calibrations",
     {"id", "kind", "name", "camera", "source_file", "data", "added_at", "modified_at", "device_id"}},
    {"version_names", {"history_id", "name", "modified_at", "device_id"}},
    {"projects", {"id", "name", "details", "created_at", "modified_at", "device_id"}},
    {"project_images", {"project_id", "image_id", "position", "added_at", "device_id"}},
    {"smart_folders", {"id", "name", "rule", "created_at", "modified_at", "device_id"}},
    {"image_files", {"image_id", "file_size", "file_mtime", "missing_since"}},
    {"presets", {"id", "name", "data", "added_at", "modified_at", "device_id"}},
    {"kept_changes", {"sequence", "applied_at"}},
    {"applied_changes", {"id", "applied_at"}},
};

std::string meta(cat::Database& db, const char* key) {
    auto stmt = db.prepare("SELECT value FROM meta WHERE key = ?1");
    EXPECT_TRUE(stmt);
    EXPECT_TRUE(stmt->bind(1, std::string_view(key)));
    auto row = stmt->step();
    return row && *row ? std::string(stmt->column_text(0)) : std::string("<none>");
}

// A database that is not a catalogue of this version, with `schema` as its
// format value (an SQL literal), closed and checkpointed.
void make_with_schema(const std::filesystem::path& path, std::string_view schema_literal, bool wal = true) {
    auto db = catalog_test::open_raw(path);
    if (wal) exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "CREATE TABLE meta (key TEXT PRIMARY KEY, value NOT NULL);"
             "INSERT INTO meta VALUES ('opened_at', '12345');"
             "CREATE TABLE future_things (x);");
    exec(db, "INSERT INTO meta VALUES ('schema', " + std::string(schema_literal) + ")");
}

// A process of its own that holds the database at `path` with `statements`
// from construction (or from `take()`, when started `later`) until
// destruction, or until `for_ms` has passed when it is given. It is a copy
// of this program, or, with `named`, a program of that name. A holder
// started later is made before this process opens the database, so that it
// begins without a copy of this process's connections.
class Holder {
public:
    Holder(const std::filesystem::path& path, std::string_view statements, std::string_view named = {},
           bool later = false, std::optional<int> for_ms = std::nullopt) {
        int ready[2] = {-1, -1};
        int release[2] = {-1, -1};
        int go[2] = {-1, -1};
        if (::pipe(ready) != 0 || ::pipe(release) != 0 || ::pipe(go) != 0) return;
        const std::string name(named);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            ::close(go[1]);
            if (!name.empty()) ::prctl(PR_SET_NAME, name.c_str(), 0, 0, 0);
            char start = 0;
            if (later && ::read(go[0], &start, 1) != 1) ::_exit(0);
            auto db = cat::Database::open(path, cat::OpenMode::ReadWrite);
            const char held = db && db->exec(statements) ? '1' : '0';
            (void)!::write(ready[1], &held, 1);
            if (for_ms) {
                ::usleep(static_cast<useconds_t>(*for_ms) * 1000);
                ::_exit(0);
            }
            char any = 0;
            (void)!::read(release[0], &any, 1);  // returns when the test closes its end
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        ::close(go[0]);
        release_ = release[1];
        ready_ = ready[0];
        go_ = go[1];
        if (!later) take();
    }
    ~Holder() { let_go(); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    // Has the holder take the database; true once it holds it.
    bool take() {
        if (go_ >= 0) {
            const char start = '1';
            (void)!::write(go_, &start, 1);
            ::close(std::exchange(go_, -1));
        }
        char held = '0';
        held_ = pid_ > 0 && ready_ >= 0 && ::read(ready_, &held, 1) == 1 && held == '1';
        if (ready_ >= 0) ::close(std::exchange(ready_, -1));
        return held_;
    }
    // Ends the holder; its locks go with it.
    void let_go() {
        if (go_ >= 0) ::close(std::exchange(go_, -1));
        if (ready_ >= 0) ::close(std::exchange(ready_, -1));
        if (release_ >= 0) ::close(std::exchange(release_, -1));
        if (pid_ > 0) ::waitpid(std::exchange(pid_, -1), nullptr, 0);
    }

    bool held() const { return held_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    int ready_ = -1;
    int go_ = -1;
    bool held_ = false;
};

}  // namespace

TEST(CatalogOpen, NewPathGetsTheFullSchema) {
    ScratchFolder dir;
    const auto path = dir / "deep/er/Catalog.sqlite";
    const auto before = cat::now();
    auto catalog = cat::Catalog::open(path, "desk");
    const auto after = cat::now();
    ASSERT_TRUE(catalog) << catalog.error().text();
    EXPECT_EQ(catalog->path(), path);
    EXPECT_EQ(catalog->device(), "desk");

    auto c = catalog->lock();
    auto& db = c.database();
    for (const auto& [table, columns] : full_layout) {
        EXPECT_EQ(query_column(db, "SELECT name FROM pragma_table_info('" + table + "') ORDER BY cid"), columns)
            << table;
    }
    EXPECT_EQ(query_column(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                               "ORDER BY rowid")
                  .size(),
              full_layout.size());
    EXPECT_EQ(query_column(db, "SELECT name || ':' || tbl_name FROM sqlite_master WHERE type = 'index' "
                               "AND name NOT LIKE 'sqlite_%' ORDER BY name"),
              (std::vector<std::string>{"history_image:history", "image_tags_tag:image_tags", "images_hash:images",
                                        "project_images_image:project_images", "rolls_path:rolls"}));
    EXPECT_EQ(query_text(db, "SELECT \"unique\" FROM pragma_index_list('rolls') WHERE name = 'rolls_path'"), "1");
    EXPECT_EQ(query_text(db, "SELECT wr FROM pragma_table_list WHERE name = 'image_files'"), "1");
    EXPECT_EQ(query_text(db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(query_text(db, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(meta(db, "schema"), "1");
    const auto opened_at = std::stoll(meta(db, "opened_at"));
    EXPECT_GE(opened_at, before);
    EXPECT_LE(opened_at, after);
    EXPECT_EQ(meta(db, "identity").size(), 36u);
    EXPECT_FALSE(std::filesystem::exists(dir / "deep/er/Backups"));
}

TEST(CatalogOpen, EmptyFileIsTreatedAsNew) {
    ScratchFolder dir;
    catalog_test::write_file(dir / "c.sqlite", "");
    auto catalog = cat::Catalog::open(dir / "c.sqlite", "d");
    ASSERT_TRUE(catalog) << catalog.error().text();
    auto c = catalog->lock();
    EXPECT_EQ(meta(c.database(), "schema"), "1");
    EXPECT_FALSE(std::filesystem::exists(dir / "Backups"));
}

// Once backups exist, an empty file is a lost catalogue, not a new one: it
// is refused and left as it is, whichever kind of copy is there.
TEST(CatalogOpen, EmptyFileBesideBackupsIsRefusedAsDamaged) {
    for (const char* copy : {"catalog-1700000000000.sqlite", "catalog-before-update-1700000000000.sqlite"}) {
        ScratchFolder dir;
        catalog_test::write_file(dir / "c.sqlite", "");
        std::filesystem::create_directory(dir / "Backups");
        catalog_test::write_file(dir / "Backups" / copy, "a copy");
        auto opened = cat::Catalog::open(dir / "c.sqlite", "d");
        ASSERT_FALSE(opened) << copy;
        EXPECT_EQ(opened.error().text(), "catalog: the catalog is damaged; its backups are in the \"Backups\" folder "
                                         "beside it (" + (dir / "Backups").string() +
                                             ")\nWhat was found: the file is empty");
        EXPECT_EQ(std::filesystem::file_size(dir / "c.sqlite"), 0u);
        EXPECT_FALSE(std::filesystem::exists(dir / "c.sqlite-wal"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "Backups"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

TEST(CatalogOpen, AFolderWhereTheFileShouldBeIsToldSo) {
    ScratchFolder dir;
    std::filesystem::create_directory(dir / "c.sqlite");
    auto opened = cat::Catalog::open(dir / "c.sqlite", "d");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text(), "catalog: there is a folder where the catalog file should be (" +
                                         (dir / "c.sqlite").string() +
                                         "); it was left unchanged: move or rename it");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "c.sqlite"));
}

// A data folder that refuses new folders is named, with the folder the
// catalogue needed.
TEST(CatalogOpen, AnUnwritableDataFolderIsNamed) {
    namespace fs = std::filesystem;
    char templ[] = "/tmp/orvane-unwritable-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const fs::path top(templ);
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path data = top / "data";
    fs::create_directory(data);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const fs::path folder = data / "Corvel Pro" / "Catalog";
    const auto result = test_support::as_unprivileged([&] {
        auto opened = cat::Catalog::open(folder / "c.sqlite", "d");
        CHILD_CHECK(!opened);
        CHILD_CHECK(opened.error().text() == "catalog: the catalog's folder (" + folder.string() +
                                                 ") couldn't be made in \"" + data.string() +
                                                 "\" (Permission denied); check that folder's permissions");
        return 0;
    });
    fs::permissions(data, fs::perms::owner_all);
    fs::remove_all(top);
    ASSERT_TRUE(result.ran) << result.why;
    EXPECT_EQ(result.code, 0) << "failed check (line mod 200 + 1): " << result.code;
}

TEST(CatalogOpen, ReopeningReplacesOpenedAtAndKeepsEverythingElse) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    std::string identity;
    {
        auto catalog = cat::Catalog::open(path, "d");
        ASSERT_TRUE(catalog);
        auto c = catalog->lock();
        identity = meta(c.database(), "identity");
        exec(c.database(), "UPDATE meta SET value = '5' WHERE key = 'opened_at';"
                           "INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) "
                           "VALUES ('r', '/film/1', 1, 2, 3, 'd')");
    }
    auto catalog = cat::Catalog::open(path, "d");
    ASSERT_TRUE(catalog);
    auto c = catalog->lock();
    EXPECT_GT(std::stoll(meta(c.database(), "opened_at")), 5);
    EXPECT_EQ(query_text(c.database(), "SELECT folder_path FROM rolls WHERE id = 'r'"), "/film/1");
    EXPECT_EQ(query_text(c.database(), "SELECT count(*) FROM meta"), "3");
    EXPECT_EQ(meta(c.database(), "identity"), identity);
}

// Another process keeps the catalogue to itself: the opening says so,
// naming the process. Another program is told without waiting the 5 s a
// statement waits. A copy of this program (most likely one that is
// quitting) is waited for as long as the opening is told to wait for one
// (here shorter than the 5 s of the application's opening): one that lets
// go meanwhile leaves the catalogue to the opening, one that keeps it is
// named once the wait is over. Once it lets go, the catalogue opens.
TEST(CatalogOpen, ACatalogueKeptToItselfIsToldAndNamesItsHolder) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    constexpr const char* exclusive = "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;";
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    ASSERT_TRUE(cat::Catalog::open(path, "d"));
    constexpr auto own_wait = 1000ms;
    // Far below the 5 s a statement waits, however loaded the machine.
    constexpr auto told_within = 2500ms;
    {
        const Holder holder(path, exclusive, "other-program");
        ASSERT_TRUE(holder.held());
        const auto start = Clock::now();
        auto opened = cat::Catalog::open(path, "d", own_wait);
        const auto took = Clock::now() - start;
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, cat::Error::Kind::Busy);
        EXPECT_EQ(opened.error().text(), "catalog: another program (\u201Cother-program\u201D, process " +
                                             std::to_string(holder.pid()) + ") is using the catalog");
        EXPECT_LT(took, told_within);
        // The holder's log stays where it is.
        EXPECT_TRUE(std::filesystem::exists(path.string() + "-wal"));
    }
    {
        const Holder holder(path, exclusive);
        ASSERT_TRUE(holder.held());
        const auto start = Clock::now();
        auto opened = cat::Catalog::open(path, "d", own_wait);
        const auto took = Clock::now() - start;
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().text(), "catalog: another copy of this app (process " + std::to_string(holder.pid()) +
                                             ") is using the catalog");
        EXPECT_GE(took, own_wait);
        EXPECT_LT(took, own_wait + told_within);
    }
    {
        const Holder holder(path, exclusive, {}, false, 600);
        ASSERT_TRUE(holder.held());
        auto opened = cat::Catalog::open(path, "d", own_wait);
        ASSERT_TRUE(opened) << opened.error().text();
    }
    auto opened = cat::Catalog::open(path, "d");
    ASSERT_TRUE(opened) << opened.error().text();
}

// Another program holds the write lock of a catalogue that needs no change
// to open: it opens at once for reading, as a catalogue whose lock is taken
// later is; its opened time waits, and its writes are refused as held until
// that program lets go. One that must be changed to open (here it lacks a
// table of this version, so it needs its copy and its upgrade) can't be,
// and is told as held; it opens, upgraded, once the program lets go.
TEST(CatalogOpen, ACatalogueAnotherProgramWritesOpensForReading) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    std::string roll_id;
    {
        auto made = cat::Catalog::open(path, "d");
        ASSERT_TRUE(made);
        auto roll = made->open_roll("/film/1", std::nullopt);
        ASSERT_TRUE(roll);
        roll_id = roll->id;
        ASSERT_TRUE(made->sync_images(roll_id, std::vector<std::string>{"a.tif"}, {}));
    }
    const auto opened_at = [&] {
        auto db = catalog_test::open_raw(path);
        return query_text(db, "SELECT value FROM meta WHERE key = 'opened_at'").value_or("");
    };
    const std::string opened_before = opened_at();
    {
        const Holder holder(path, "BEGIN IMMEDIATE;", "other-program");
        ASSERT_TRUE(holder.held());
        const auto start = Clock::now();
        auto opened = cat::Catalog::open(path, "d", 1000ms);
        EXPECT_LT(Clock::now() - start, 2500ms);
        ASSERT_TRUE(opened) << opened.error().text();
        auto images = opened->roll_images(roll_id);
        ASSERT_TRUE(images && images->size() == 1);
        EXPECT_EQ(opened->identity().value_or("").size(), 36u);
        auto refused = opened->save_image(images->front().id, std::nullopt, 4, std::nullopt);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, cat::Error::Kind::Busy);
        EXPECT_EQ(refused.error().text(), "catalog: another program (\u201Cother-program\u201D, process " +
                                              std::to_string(holder.pid()) + ") is using the catalog");
    }
    EXPECT_EQ(opened_at(), opened_before);

    {
        auto db = catalog_test::open_raw(path);
        exec(db, "DROP TABLE applied_changes;");
    }
    {
        const Holder holder(path, "BEGIN IMMEDIATE;", "other-program");
        ASSERT_TRUE(holder.held());
        auto opened = cat::Catalog::open(path, "d", 1000ms);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, cat::Error::Kind::Busy);
    }
    auto opened = cat::Catalog::open(path, "d");
    ASSERT_TRUE(opened) << opened.error().text();
    EXPECT_TRUE(opened->begin_kept_change("6f1c2b9e-3d4a-4e5f-8a7b-1c2d3e4f5a6b", 0).value_or(false));
    EXPECT_TRUE(opened->end_kept_change(true));
}

// Another program takes the write lock of the open catalogue (keeping it to
// itself can't be done while this process has it open): a save fails within
// the short wait of the opening, not the 5 s a statement waits elsewhere,
// names its holder as the opening does, and goes in once the holder lets go.
TEST(CatalogOpen, ASaveKeptOutByAnotherProgramNamesItAtOnce) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    Holder holder(path, "BEGIN IMMEDIATE;", "sqlite3", true);
    auto catalog = cat::Catalog::open(path, "d");
    ASSERT_TRUE(catalog) << catalog.error().text();
    auto roll = catalog->open_roll("/film/1", std::nullopt);
    ASSERT_TRUE(roll);
    auto images = catalog->sync_images(roll->id, std::vector<std::string>{"a.tif"}, {});
    ASSERT_TRUE(images && images->size() == 1);
    const std::string id = images->front().id;

    ASSERT_TRUE(holder.take());
    const auto started = std::chrono::steady_clock::now();
    auto refused = catalog->save_image(id, std::nullopt, 4, std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, cat::Error::Kind::Busy);
    EXPECT_EQ(refused.error().text(), "catalog: another program (\u201Csqlite3\u201D, process " +
                                          std::to_string(holder.pid()) + ") is using the catalog");
    EXPECT_LT(waited, std::chrono::milliseconds(1000));

    holder.let_go();
    ASSERT_TRUE(catalog->save_image(id, std::nullopt, 4, std::nullopt));
    auto after = catalog->roll_images(roll->id);
    ASSERT_TRUE(after && after->size() == 1);
    EXPECT_EQ(after->front().rating, 4);
}

// A write that another connection's lock keeps out is a failure of the held
// kind, whichever write it is and whether or not the table of locks lists
// the holder (here a connection of this same process, which the table never
// names): the sentence then says "another program". Once the holder lets
// go, the same write goes in.
TEST(CatalogOpen, AWriteKeptOutIsHeldWhetherOrNotItsHolderIsListed) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    auto catalog = cat::Catalog::open(path, "d");
    ASSERT_TRUE(catalog) << catalog.error().text();
    auto roll = catalog->open_roll("/film/1", std::nullopt);
    ASSERT_TRUE(roll);
    auto images = catalog->sync_images(roll->id, std::vector<std::string>{"a.tif"}, {});
    ASSERT_TRUE(images && images->size() == 1);
    const std::vector<std::string> ids{images->front().id};
    const std::vector<std::string> tags{"beach"};
    const std::vector<std::pair<const char*, std::function<std::expected<void, cat::Error>()>>> writes{
        {"save", [&] { return catalog->save_image(ids[0], std::nullopt, 4, std::nullopt); }},
        {"tag", [&] { return catalog->add_tags(ids, tags); }},
        {"note", [&] { return catalog->set_image_notes(ids[0], "low tide"); }},
    };
    for (const auto& [name, write] : writes) {
        {
            auto holder = catalog_test::open_raw(path);
            exec(holder, "BEGIN IMMEDIATE; INSERT INTO meta VALUES ('held', '1');");
            auto refused = write();
            ASSERT_FALSE(refused) << name;
            EXPECT_EQ(refused.error().kind, cat::Error::Kind::Busy) << name;
            EXPECT_EQ(refused.error().text(), "catalog: another program is using the catalog") << name;
            exec(holder, "ROLLBACK;");
        }
        auto done = write();
        EXPECT_TRUE(done) << name << ": " << done.error().text();
    }
}

struct NewerCase {
    const char* name;
    bool wal;
};

void PrintTo(const NewerCase& c, std::ostream* os) { *os << c.name; }

class NewerFormat : public ::testing::TestWithParam<NewerCase> {};

TEST_P(NewerFormat, IsRefusedAndTheFileKeepsEveryByte) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    make_with_schema(path, "'2'", GetParam().wal);
    const auto digest = catalog_test::sha256_of(path);

    EXPECT_EQ(cat::Catalog::newer_schema(path), 2);
    auto catalog = cat::Catalog::open(path, "d");
    ASSERT_FALSE(catalog);
    EXPECT_EQ(catalog.error().kind, cat::Error::Kind::Newer);
    EXPECT_EQ(catalog.error().found_format, 2);
    EXPECT_EQ(catalog.error().text(),
              "catalog: it was made by a newer version of the app (catalog format 2; this version reads format 1 "
              "and earlier) and was left unchanged");
    EXPECT_EQ(catalog_test::sha256_of(path), digest);
    EXPECT_FALSE(std::filesystem::exists(dir / "Backups"));
    // Looked at without a trace: no log or shared-memory file appears.
    EXPECT_FALSE(std::filesystem::exists(dir / "c.sqlite-wal"));
    EXPECT_FALSE(std::filesystem::exists(dir / "c.sqlite-shm"));
    EXPECT_FALSE(std::filesystem::exists(dir / "c.sqlite-journal"));
}

INSTANTIATE_TEST_SUITE_P(Journal, NewerFormat,
                         ::testing::Values(NewerCase{"wal", true}, NewerCase{"rollback", false}),
                         [](const ::testing::TestParamInfo<NewerCase>& p) { return std::string(p.param.name); });

// A format value that is not a whole number can't be compared with this
// version's, so the file is refused before anything is written to it.
class UnreadableFormat : public ::testing::TestWithParam<const char*> {};

TEST_P(UnreadableFormat, IsRefusedBeforeAnythingIsWritten) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    make_with_schema(path, GetParam());
    const auto digest = catalog_test::sha256_of(path);

    EXPECT_EQ(cat::Catalog::newer_schema(path), std::nullopt);
    auto catalog = cat::Catalog::open(path, "d");
    ASSERT_FALSE(catalog);
    EXPECT_EQ(catalog.error().kind, cat::Error::Kind::Message);
    EXPECT_EQ(catalog.error().text(),
              "catalog: the catalog's format number is not a whole number, so this version can't tell whether it "
              "may use it; it was left unchanged");
    EXPECT_EQ(catalog_test::sha256_of(path), digest);
}

INSTANTIATE_TEST_SUITE_P(Values, UnreadableFormat,
                         ::testing::Values("'abc'", "'1.0'", "''", "' 1'", "'1 '", "'0x1'", "'+'",
                                           "'99999999999999999999'", "2", "1", "x'31'"));

TEST(CatalogOpen, OlderOrZeroFormatsOpenAndAreNotRewritten) {
    for (const char* value : {"0", "-3", "+1", "1", "-9223372036854775808"}) {
        ScratchFolder dir;
        const auto path = dir / "c.sqlite";
        make_with_schema(path, "'" + std::string(value) + "'");
        auto catalog = cat::Catalog::open(path, "d");
        ASSERT_TRUE(catalog) << value << ": " << catalog.error().text();
        auto c = catalog->lock();
        EXPECT_EQ(meta(c.database(), "schema"), value);
        EXPECT_EQ(query_text(c.database(), "SELECT count(*) FROM future_things"), "0");
    }
}

TEST(CatalogNewerSchema, GivesANumberOnlyForNewerCatalogues) {
    ScratchFolder dir;
    std::filesystem::create_directory(dir / "folder");
    catalog_test::write_file(dir / "text.sqlite", "this is not a database, just some words in a file\n");
    {
        auto db = catalog_test::open_raw(dir / "no-meta.sqlite");
        exec(db, "CREATE TABLE t (x)");
    }
    {
        auto db = catalog_test::open_raw(dir / "no-key.sqlite");
        exec(db, "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    }
    make_with_schema(dir / "one.sqlite", "'1'");
    make_with_schema(dir / "plus.sqlite", "'+7'");
    make_with_schema(dir / "max.sqlite", "'9223372036854775807'");

    EXPECT_EQ(cat::Catalog::newer_schema(dir / "missing.sqlite"), std::nullopt);
    EXPECT_EQ(cat::Catalog::newer_schema(dir / "folder"), std::nullopt);
    EXPECT_EQ(cat::Catalog::newer_schema(dir / "text.sqlite"), std::nullopt);
    EXPECT_EQ(cat::Catalog::newer_schema(dir / "no-meta.sqlite"), std::nullopt);
    EXPECT_EQ(cat::Catalog::newer_schema(dir / "no-key.sqlite"), std::nullopt);
    EXPECT_EQ(cat::Catalog::newer_schema(dir / "one.sqlite"), std::nullopt);
    EXPECT_EQ(cat::Catalog::newer_schema(dir / "plus.sqlite"), 7);
    EXPECT_EQ(cat::Catalog::newer_schema(dir / "max.sqlite"), INT64_MAX);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.sqlite"));
}

// A file standing where a folder above the catalogue should be is named.
TEST(CatalogOpen, AFolderThatCantBeMadeNamesTheFileInTheWay) {
    ScratchFolder dir;
    catalog_test::write_file(dir / "plain", "a file, not a folder");
    auto opened = cat::Catalog::open(dir / "plain/sub/c.sqlite", "d");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().text(), "catalog: the catalog's folder (" + (dir / "plain/sub").string() +
                                         ") couldn't be made: \"" + (dir / "plain").string() +
                                         "\" is a file, not a folder (Not a directory)");
}

// A catalogue this user may not write, or one in a folder this user may
// not write. Root writes anywhere, so as root the opening is done as the
// user "nobody".
struct ReadOnlyCase {
    const char* name;
    std::filesystem::perms folder;
    std::filesystem::perms file;
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

class ReadOnlyCatalogue : public ::testing::TestWithParam<ReadOnlyCase> {};

TEST_P(ReadOnlyCatalogue, SaysItCantBeWrittenTo) {
    namespace fs = std::filesystem;
    char templ[] = "/tmp/orvane-readonly-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr);
    const fs::path top(templ);
    fs::permissions(top, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path dir = top / "Catalog";
    fs::create_directory(dir);
    const fs::path path = dir / "c.sqlite";
    ASSERT_TRUE(cat::Catalog::open(path, "d"));
    const std::string digest = catalog_test::sha256_of(path);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.c_str(), test_support::nobody, test_support::nobody), 0);
        ASSERT_EQ(::chown(path.c_str(), test_support::nobody, test_support::nobody), 0);
    }
    fs::permissions(path, GetParam().file);
    fs::permissions(dir, GetParam().folder);
    const auto result = test_support::as_unprivileged([&] {
        auto opened = cat::Catalog::open(path, "d");
        CHILD_CHECK(!opened);
        const std::string text = opened.error().text();
        // The sentence, then SQLite's own text on a line of its own.
        const std::string sentence = "catalog: the catalog can't be written to; check the permissions and free "
                                     "space of its folder (" + dir.string() + ")\nWhat was found: ";
        CHILD_CHECK(text.starts_with(sentence));
        CHILD_CHECK(text.size() > sentence.size());
        return 0;
    });
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(catalog_test::sha256_of(path), digest);
    // Nothing was made beside it: no log, no shared-memory file.
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"c.sqlite"});
    fs::remove_all(top);
    ASSERT_TRUE(result.ran) << result.why;
    EXPECT_EQ(result.code, 0) << "failed check (line mod 200 + 1): " << result.code;
}

INSTANTIATE_TEST_SUITE_P(
    Places, ReadOnlyCatalogue,
    ::testing::Values(
        ReadOnlyCase{"file", std::filesystem::perms::owner_all, std::filesystem::perms::owner_read},
        ReadOnlyCase{"folder", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write}),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& p) { return std::string(p.param.name); });

// A catalogue on a disk that filled up while it was closed: opening says the
// disk is full and leaves nothing beside the catalogue, neither the log nor
// the shared-memory file its first read makes.
TEST(CatalogOpen, OnAFullDiskSaysSoAndLeavesNothingBeside) {
    namespace fs = std::filesystem;
    ScratchFolder scratch;
    const fs::path disk = scratch / "disk";
    fs::create_directory(disk);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const auto check = [&]() -> int {
            CHILD_CHECK(test_support::make_small_disk(disk, 1 << 20));
            const fs::path path = disk / "c.sqlite";
            CHILD_CHECK(cat::Catalog::open(path, "d"));
            CHILD_CHECK(names_in(disk) == std::vector<std::string>{"c.sqlite"});
            test_support::fill_disk(disk / "filler");
            const std::string digest = catalog_test::sha256_of(path);
            auto opened = cat::Catalog::open(path, "d");
            CHILD_CHECK(!opened);
            CHILD_CHECK(opened.error().text().starts_with(
                "catalog: the catalog can't be written to because the disk is full (its folder: " + disk.string() +
                ")\nWhat was found: "));
            CHILD_CHECK((names_in(disk) == std::vector<std::string>{"c.sqlite", "filler"}));
            CHILD_CHECK(catalog_test::sha256_of(path) == digest);
            return 0;
        };
        ::_exit(check());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check (line mod 200 + 1): " << WEXITSTATUS(status);
}

TEST(CatalogOpen, AFileThatIsNotACatalogueIsRefusedUnchanged) {
    ScratchFolder dir;
    const auto text = dir / "text.sqlite";
    catalog_test::write_file(text, std::string(8192, 'x'));
    const auto text_digest = catalog_test::sha256_of(text);
    auto opened = cat::Catalog::open(text, "d");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, cat::Error::Kind::Message);
    EXPECT_EQ(opened.error().text(), "catalog: the catalog is damaged; its backups are in the \"Backups\" folder beside "
                                     "it (" + (dir / "Backups").string() + ")\nWhat was found: file is not a database");
    EXPECT_EQ(catalog_test::sha256_of(text), text_digest);
}

TEST(CatalogOpen, ATruncatedCatalogueIsRefusedUnchanged) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    {
        auto catalog = cat::Catalog::open(path, "d");
        ASSERT_TRUE(catalog);
        auto c = catalog->lock();
        exec(c.database(), "INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) "
                           "VALUES ('r', '/film/1', 1, 2, 3, 'd')");
    }
    // Cut the file in the middle of its schema pages.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 3);
    const auto digest = catalog_test::sha256_of(path);
    auto opened = cat::Catalog::open(path, "d");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, cat::Error::Kind::Message);
    EXPECT_EQ(opened.error().text(), "catalog: the catalog is damaged; its backups are in the \"Backups\" folder beside "
                                     "it (" + (dir / "Backups").string() +
                                         ")\nWhat was found: database disk image is malformed");
    EXPECT_EQ(catalog_test::sha256_of(path), digest);
    EXPECT_FALSE(std::filesystem::exists(dir / "Backups"));
}

TEST(CatalogCheckpoint, LeavesEveryCommittedChangeInTheFileAlone) {
    ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    auto catalog = cat::Catalog::open(path, "d");
    ASSERT_TRUE(catalog);
    {
        auto c = catalog->lock();
        exec(c.database(), "INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) "
                           "VALUES ('r', '/film/1', 1, 2, 3, 'd')");
    }
    ASSERT_TRUE(catalog->checkpoint());
    EXPECT_EQ(std::filesystem::file_size(dir / "c.sqlite-wal"), 0u);
    // A copy of the main file without its log holds the roll.
    std::filesystem::copy_file(path, dir / "copy.sqlite");
    auto copy = catalog_test::open_raw(dir / "copy.sqlite");
    EXPECT_EQ(query_text(copy, "SELECT folder_path FROM rolls WHERE id = 'r'"), "/film/1");
}

TEST(CatalogSchema, DeletingARollRemovesEverythingThatHangsFromIt) {
    ScratchFolder dir;
    auto catalog = cat::Catalog::open(dir / "c.sqlite", "d");
    ASSERT_TRUE(catalog);
    auto c = catalog->lock();
    auto& db = c.database();
    exec(db, R"(
        INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) VALUES ('r', '/a', 1, 1, 1, 'd');
        INSERT INTO rolls (id, folder_path, added_at, opened_at, modified_at, device_id) VALUES ('r2', '/b', 1, 1, 1, 'd');
        INSERT INTO images (id, roll_id, file_name, modified_at, device_id) VALUES ('i', 'r', 'f.dng', 1, 'd');
        INSERT INTO images (id, roll_id, file_name, modified_at, device_id) VALUES ('i2', 'r2', 'f.dng', 1, 'd');
        INSERT INTO history (id, image_id, at, device_id, rating) VALUES ('h', 'i', 1, 'd', 0);
        INSERT INTO version_names (history_id, name, modified_at, device_id) VALUES ('h', 'v', 1, 'd');
        INSERT INTO tags (id, name, added_at, modified_at, device_id) VALUES ('t', 'Portra', 1, 1, 'd');
        INSERT INTO image_tags (image_id, tag_id, added_at, device_id) VALUES ('i', 't', 1, 'd');
        INSERT INTO projects (id, name, created_at, modified_at, device_id) VALUES ('p', 'P', 1, 1, 'd');
        INSERT INTO project_images (project_id, image_id, position, added_at, device_id) VALUES ('p', 'i', 0, 1, 'd');
        INSERT INTO image_files (image_id, file_size) VALUES ('i', 10);
        DELETE FROM rolls WHERE id = 'r';
    )");
    for (const char* table : {"history", "version_names", "image_tags", "project_images", "image_files"}) {
        EXPECT_EQ(query_text(db, std::string("SELECT count(*) FROM ") + table), "0") << table;
    }
    EXPECT_EQ(query_column(db, "SELECT id FROM images"), std::vector<std::string>{"i2"});
    EXPECT_EQ(query_text(db, "SELECT count(*) FROM tags"), "1");
    EXPECT_EQ(query_text(db, "SELECT count(*) FROM projects"), "1");
    // And a dangling reference is refused.
    auto bad = db.exec("INSERT INTO images (id, roll_id, file_name, modified_at, device_id) "
                       "VALUES ('x', 'nope', 'g', 1, 'd')");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text(), "catalog: FOREIGN KEY constraint failed");
}

TEST(CatalogOpen, PathsNeedNotBeUtf8) {
    ScratchFolder dir;
    const auto folder = dir / "Film \xff\xfe roll";
    const auto path = folder / "Cat\xe9log.sqlite";
    auto catalog = cat::Catalog::open(path, "d");
    ASSERT_TRUE(catalog) << catalog.error().text();
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    auto made = catalog->backup(folder / "Backups \xff", 10);
    ASSERT_TRUE(made) << made.error().text();
    EXPECT_TRUE(std::filesystem::is_regular_file(*made));
    EXPECT_EQ(made->parent_path(), folder / "Backups \xff");
    EXPECT_TRUE(cat::Catalog::last_backup(folder / "Backups \xff"));
}

// A relative name that SQLite would otherwise read as a URI or as an
// in-memory database is an ordinary file.
TEST(CatalogOpen, RelativeNamesAreFiles) {
    ScratchFolder dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    for (const char* name : {":memory:", "file:c.sqlite?mode=memory"}) {
        auto catalog = cat::Catalog::open(name, "d");
        EXPECT_TRUE(catalog) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / name)) << name;
    }
    std::filesystem::current_path(previous);
}
