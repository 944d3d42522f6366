// The folder index: incremental refresh, skip rules, cancel, and the index
// file's own life (rebuilt when damaged, kept when busy).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalog/folder_index.hpp"
#include "catalog/folder_walk.hpp"
#include "support.hpp"

namespace {

namespace fs = std::filesystem;
namespace fi = corvel_engine::catalog::folder_index;
using catalog_test::ScratchFolder;
using catalog_test::write_file;

// The tests below record "one.nef" and "two.TIF" with these types, so an extension matches
// whatever its case.
const std::vector<std::string> scan_types{"NEF", "tif"};

fi::FolderIndex open_index(const fs::path& file) {
    auto index = fi::FolderIndex::open(file, scan_types);
    EXPECT_TRUE(index) << index.error().text();
    return std::move(*index);
}

// A failed refresh is reported and then stands as a default IndexRefresh, so the calling test
// carries on to its own checks. ASSERT_ macros can't be used here, because they return without a
// value.
fi::IndexRefresh refresh(fi::FolderIndex& index, const fs::path& root) {
    auto result = index.refresh(root.native());
    EXPECT_TRUE(result) << result.error().text();
    return result.value_or(fi::IndexRefresh{});
}

// The folders (relative to `root`) holding recorded scans, as "folder/name".
std::set<std::string> recorded(fi::FolderIndex& index, const fs::path& root) {
    std::set<std::string> out;
    // A query must have a word: every scan here ends in "f" (".nef", ".tif").
    auto all = index.find(root.native(), "f", 100000, {});
    EXPECT_TRUE(all);
    for (const auto& file : all.value_or(std::vector<fi::IndexedFile>{})) {
        // lexically_relative works on the text of the paths alone, so it also serves folders no
        // longer on disk. A scan directly in the root comes out as "./name".
        out.insert(fs::path(file.folder).lexically_relative(root).native() + "/" + file.name);
    }
    return out;
}

// Moves a folder's modification time on by a second, as any change to its
// entries would (without depending on the clock's granularity).
void touch_folder(const fs::path& folder) {
    fs::last_write_time(folder, fs::last_write_time(folder) + std::chrono::seconds(1));
}

// The closing slash of a prefix keeps "/a/bc" from counting as under "/a/b". The file system root
// already ends in a slash and doesn't get a second one.
TEST(FolderIndex, KeysDropTrailingSlashesAndPrefixesEndInOne) {
    EXPECT_EQ(fi::key("/a/b//"), "/a/b");
    EXPECT_EQ(fi::key(""), "/");
    EXPECT_EQ(fi::key("//"), "/");
    EXPECT_EQ(fi::prefix("/a/b"), "/a/b/");
    EXPECT_EQ(fi::prefix("/"), "/");
}

// The four values of an IndexRefresh are, in order: folders looked at, folders read again, whether
// the recorded scans or folders changed, and whether the refresh was cancelled.
TEST(FolderIndex, RefreshRereadsOnlyChangedFolders) {
    ScratchFolder scratch;
    const fs::path root = scratch / "scans";
    for (const char* folder : {"a", "a/x", "b"}) fs::create_directories(root / folder);
    write_file(root / "a" / "one.nef", "x");
    write_file(root / "a" / "x" / "two.TIF", "x");
    write_file(root / "b" / "notes.txt", "x");
    auto index = open_index(scratch / "index" / "folders.sqlite");

    EXPECT_FALSE(index.covers(root.native()));
    // Four folders: the root, a, a/x and b. b is read and counted although notes.txt isn't a scan.
    EXPECT_EQ(refresh(index, root), (fi::IndexRefresh{4, 4, true, false}));
    // The trailing slash makes no difference, since keys drop it.
    EXPECT_TRUE(index.covers(root.native() + "/"));
    EXPECT_EQ(recorded(index, root), (std::set<std::string>{"a/one.nef", "a/x/two.TIF"}));

    // Unchanged: every folder looked at, none read again.
    EXPECT_EQ(refresh(index, root), (fi::IndexRefresh{4, 0, false, false}));
    // Progress counts folders looked at, so it reaches 4 even when none was read again.
    EXPECT_EQ(index.progress(), 4U);

    // A new scan: one folder read again.
    write_file(root / "b" / "three.nef", "x");
    touch_folder(root / "b");
    EXPECT_EQ(refresh(index, root), (fi::IndexRefresh{4, 1, true, false}));

    // A file of another type or a hidden one: read again, nothing changed.
    write_file(root / "b" / ".hidden.nef", "x");
    write_file(root / "b" / "more.txt", "x");
    touch_folder(root / "b");
    EXPECT_EQ(refresh(index, root), (fi::IndexRefresh{4, 1, false, false}));

    // A renamed folder: the old one is forgotten with its scans.
    fs::rename(root / "a", root / "c");
    // Three are read again: the root, whose entries changed, and c and c/x, which are new paths to
    // the index even though their contents are the same. b is only looked at.
    EXPECT_EQ(refresh(index, root), (fi::IndexRefresh{4, 3, true, false}));
    EXPECT_EQ(recorded(index, root), (std::set<std::string>{"b/three.nef", "c/one.nef", "c/x/two.TIF"}));

    // The root gone: one folder looked at, everything under it forgotten.
    fs::remove_all(root);
    // A missing root is not an error: the refresh succeeds and reports a change, and the root is
    // no longer covered afterwards.
    EXPECT_EQ(refresh(index, root), (fi::IndexRefresh{1, 0, true, false}));
    EXPECT_TRUE(recorded(index, root).empty());
    EXPECT_FALSE(index.covers(root.native()));
}

TEST(FolderIndex, SkipsApplicationLibraryAndSystemFolders) {
    ScratchFolder scratch;
    const fs::path root = scratch / "root";
    const std::vector<std::string> skipped{"Caches",      "node_modules",     "$RECYCLE.BIN", "System Volume Information",
                                           "Exports",     "EXPORTS",          "Photos.app",   "Cat.lrlibrary",
                                           "C1.cocatalog", "S.cosessiondb",   ".hidden"};
    // "Library" is entered because its parent is an ordinary folder here; the next test has the
    // places where it is skipped. "exports-old" shows that "Exports" must match as a whole name.
    const std::vector<std::string> entered{"Library", "exports-old", "plain"};
    for (const auto& name : skipped) {
        fs::create_directories(root / name);
        write_file(root / name / "a.nef", "x");
    }
    for (const auto& name : entered) {
        fs::create_directories(root / name);
        write_file(root / name / "a.nef", "x");
    }
    // A link to a folder, inside the root, is never followed.
    fs::create_directory_symlink(root / "plain", root / "link");
    auto index = open_index(scratch / "folders.sqlite");
    refresh(index, root);
    EXPECT_EQ(recorded(index, root), (std::set<std::string>{"Library/a.nef", "exports-old/a.nef", "plain/a.nef"}));

    // The root itself may be a link.
    fs::create_directory_symlink(root / "plain", scratch / "root-link");
    // The same index takes a second root. Its scans are recorded under the link's own path, not
    // the target's, so the folder relative to the root is ".".
    refresh(index, scratch / "root-link");
    EXPECT_EQ(recorded(index, scratch / "root-link"), (std::set<std::string>{"./a.nef"}));
}

// Works on names alone, without touching the disk. System names count only at certain depths:
// "Library" is skipped in /Users/me but not in /Users/me/x, and "usr" at the top of a mounted
// volume but not one level down. The endings in the last rows are skipped under an ordinary parent
// too, in any case.
TEST(FolderIndex, SystemFoldersAreSkippedOnlyWhereTheyLive) {
    struct Case {
        std::string_view parent;
        std::string_view name;
        bool skipped;
    };
    const Case cases[] = {
        {"/", "proc", true},          {"/", "sys", true},           {"/", "dev", true},
        {"/", "run", true},           {"/", "media", true},         {"/", "Library", true},
        {"/", "home", false},         {"/home/me", "proc", false},  {"/home/me", "Library", false},
        {"/Users/me", "Library", true}, {"/Users/me/x", "Library", false}, {"/Volumes/Disk", "System", true},
        {"/media/me/USB", "usr", true}, {"/run/media/me/USB", "bin", true}, {"/media/me/USB/x", "usr", false},
        {"/media/me", "USB", false},  {"/data", "Scans.Library", true}, {"/data", "a.APP", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fi::skipped_folder(c.parent, c.name), c.skipped) << c.parent << " " << c.name;
    }
}

TEST(FolderIndex, WalksSixteenLevelsBelowTheRoot) {
    ScratchFolder scratch;
    fs::path deep = scratch / "root";
    // Makes 18 folders, the root as level 0 and then 17 nested ones, each with a scan. Only levels
    // 0 to 16 are recorded, which gives the 17 below.
    for (int level = 0; level <= 17; ++level) {
        fs::create_directories(deep);
        write_file(deep / "a.nef", "x");
        deep /= "d";
    }
    auto index = open_index(scratch / "folders.sqlite");
    const auto result = refresh(index, scratch / "root");
    EXPECT_EQ(result.folders, 17U);  // the root and 16 levels; the 17th is only seen
    EXPECT_EQ(recorded(index, scratch / "root").size(), 17U);
}

TEST(FolderIndex, AFolderWhoseNameIsNotUtf8IsIndexedByItsOwnBytes) {
    ScratchFolder scratch;
    // In Latin-1 these bytes are accented letters, but they are not valid UTF-8. A hex escape
    // takes in every hex digit after it, so a changed name may need its literal split.
    const fs::path folder = scratch / "root" / "Caf\xe9";
    fs::create_directories(folder);
    write_file(folder / "r\xf6ll.nef", "x");
    auto index = open_index(scratch / "folders.sqlite");
    refresh(index, scratch / "root");
    EXPECT_EQ(recorded(index, scratch / "root"), (std::set<std::string>{"Caf\xe9/r\xf6ll.nef"}));
    // Nothing is read again only if the stored path equals the bytes on disk; a path with replaced
    // characters would not be found again.
    EXPECT_EQ(refresh(index, scratch / "root").relisted, 0U);
}

TEST(FolderIndex, CancelFromAnotherThreadKeepsWhatWasStored) {
    ScratchFolder scratch;
    const fs::path root = scratch / "root";
    constexpr int folders = 400;
    for (int i = 0; i < folders; ++i) {
        const auto folder = root / std::to_string(i / 20) / std::to_string(i);
        fs::create_directories(folder);
        write_file(folder / "a.nef", "x");
    }
    // 400 leaf folders, 20 parents (i / 20 runs from 0 to 19) and the root: 421.
    const std::uint64_t total = folders + folders / 20 + 1;
    auto index = open_index(scratch / "folders.sqlite");

    index.cancel();  // with no refresh running: no effect on the next one
    // Lets the canceller leave its loop even if the refresh ends before ten folders are counted;
    // otherwise join() would wait forever.
    std::atomic<bool> done = false;
    std::thread canceller([&] {
        while (!done && index.progress() < 10) std::this_thread::yield();
        index.cancel();
    });
    const auto first = refresh(index, root);
    done = true;
    canceller.join();
    ASSERT_TRUE(first.cancelled);
    EXPECT_LT(first.folders, total);
    // Covered means that the root is recorded, not that everything below it has been read.
    EXPECT_TRUE(index.covers(root.native()));

    // Every folder is read exactly once over the two refreshes.
    const auto second = refresh(index, root);
    EXPECT_FALSE(second.cancelled);
    EXPECT_EQ(second.folders, total);
    // The second refresh looks at all 421 folders but reads only those the first didn't store: if
    // the first read 30, the second reads 391.
    EXPECT_EQ(first.relisted + second.relisted, total);
}

TEST(FolderIndex, AGarbageFileIsRebuiltAndAnOtherVersionEmptied) {
    ScratchFolder scratch;
    const fs::path file = scratch / "folders.sqlite";
    write_file(file, std::string(4096, 'x'));
    // SQLite finds a write-ahead log by its name, so a leftover "-wal" would sit beside the
    // rebuilt file as well.
    write_file(fs::path(file.native() + "-wal"), "junk");
    {
        // The block closes the index before the raw connection opens the file.
        auto index = open_index(file);
        EXPECT_FALSE(index.covers("/"));
    }
    auto raw = catalog_test::open_raw(file);
    EXPECT_EQ(catalog_test::query_text(raw, "PRAGMA user_version"), "3");
    // Any version other than the one the index writes, here 2 instead of 3, makes the next open
    // empty the tables.
    catalog_test::exec(raw, "INSERT INTO dirs (path, mtime) VALUES ('/x', 5); PRAGMA user_version = 2;");
    { auto index = open_index(file); }
    // raw has stayed open throughout, so a count of 0 shows that the rows were deleted in this
    // same file rather than the file being replaced.
    EXPECT_EQ(catalog_test::query_text(raw, "SELECT count(*) FROM dirs"), "0");
    EXPECT_EQ(catalog_test::query_text(raw, "PRAGMA user_version"), "3");
}

// SQLITE_CORRUPT_INDEX is an extended code with SQLITE_CORRUPT in its low byte, so the test for
// damage can't compare plain codes only. Busy, can't open and read errors don't prove that the
// contents are bad, and starting over for them would throw away a usable index.
TEST(FolderIndex, OnlyDamageStartsTheFileOver) {
    EXPECT_TRUE(fi::is_damaged(corvel_engine::catalog::Error::database(SQLITE_NOTADB, "x")));
    EXPECT_TRUE(fi::is_damaged(corvel_engine::catalog::Error::database(SQLITE_CORRUPT_INDEX, "x")));
    EXPECT_FALSE(fi::is_damaged(corvel_engine::catalog::Error::database(SQLITE_BUSY, "x")));
    EXPECT_FALSE(fi::is_damaged(corvel_engine::catalog::Error::database(SQLITE_CANTOPEN, "x")));
    EXPECT_FALSE(fi::is_damaged(corvel_engine::catalog::Error::database(SQLITE_IOERR_READ, "x")));
}

// A busy index file fails to open after the busy wait and is left as it was.
TEST(FolderIndex, ABusyFileIsKept) {
    ScratchFolder scratch;
    const fs::path file = scratch / "folders.sqlite";
    auto holder = catalog_test::open_raw(file);
    catalog_test::exec(holder, "CREATE TABLE keep (x); INSERT INTO keep VALUES (1);");
    // The lock is held on this same thread, so it can't be released while open() waits; open() has
    // to give up by itself.
    catalog_test::exec(holder, "BEGIN EXCLUSIVE; INSERT INTO keep VALUES (2);");

    auto index = fi::FolderIndex::open(file, scan_types);
    ASSERT_FALSE(index);
    // The mask reduces an extended code to its primary one.
    EXPECT_EQ(index.error().database_code & 0xff, SQLITE_BUSY);
    catalog_test::exec(holder, "COMMIT");
    // Both rows are there, the one committed earlier and the one pending during the failed open,
    // so the file was neither rebuilt nor emptied.
    EXPECT_EQ(catalog_test::query_text(holder, "SELECT count(*) FROM keep"), "2");
}

}  // namespace
