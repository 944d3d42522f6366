/*
 * Checks that rename_images records a batch of new names as one unit: names may be swapped within
 * a call, and a refused call leaves nothing behind. image_state and disk_state take snapshots that
 * are compared before and after a refusal. When the wanted name is held by an image whose file is
 * gone, that image is set aside rather than blocking the rename. The last two tests cover
 * interruption, by killing a child process in the middle of its renames and by planting a leftover
 * temporary name, and let sync_images put things right.
 */
#include "catalog/renames.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "catalog/rolls.hpp"
#include "roll_support.hpp"

namespace cat = corvel_engine::catalog;
using catalog_test::names_of;
using catalog_test::TestRoll;

namespace {

// Everything about the roll's images that a rename could touch.
std::vector<std::string> image_state(TestRoll& roll) {
    // In SQL, joining text with NULL gives NULL, so an unmarked image needs the '-' or its whole
    // line would be lost. The left join keeps images that have no image_files row.
    return roll.column(
        "SELECT i.id || '|' || i.file_name || '|' || i.modified_at || '|' || i.device_id || '|' || "
        "coalesce(f.missing_since, '-') FROM images i LEFT JOIN image_files f ON f.image_id = i.id ORDER BY i.id");
}

// The roll folder's names and contents.
std::vector<std::string> disk_state(const TestRoll& roll) {
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(roll.folder)) {
        entries.push_back(entry.path().filename().native() + "=" + catalog_test::sha256_of(entry.path()));
    }
    // directory_iterator gives no fixed order; without sorting, two equal folders could compare as
    // different.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::expected<void, cat::Error> rename(TestRoll& roll, std::vector<cat::ImageRename> renames) {
    return roll.catalog.rename_images(renames);
}

}  // namespace

TEST(RenameImages, SwapsAndRotationsWithinOneCallSucceed) {
    TestRoll roll;
    for (const char* name : {"a", "b", "c"}) roll.write(name, name);
    const auto images = roll.sync({"a", "b", "c"});
    ASSERT_EQ(images.size(), 3u);
    roll.run("UPDATE images SET modified_at = 1, device_id = 'elsewhere'");
    // Each target is still held by another image when the call begins: a becomes b, b becomes c
    // and c becomes a. Writing the names one at a time would collide at the first step. The third
    // name also has spaces and a no-break space (U+00A0) around it, which are trimmed to leave
    // "a".
    ASSERT_TRUE(rename(roll, {{images[0].id, "b"}, {images[1].id, "c"}, {images[2].id, "  a\u00A0"}}));
    EXPECT_EQ(roll.id_of("b"), images[0].id);
    EXPECT_EQ(roll.id_of("c"), images[1].id);
    EXPECT_EQ(roll.id_of("a"), images[2].id);
    EXPECT_EQ(roll.query("SELECT count(*) FROM images WHERE modified_at = 1 OR device_id <> 'test-device'"), "0");
    // A name given in decomposed form is recorded composed; renaming to the
    // same name still stamps.
    ASSERT_TRUE(rename(roll, {{images[0].id, "Cafe\u0301"}}));
    EXPECT_EQ(roll.id_of("Caf\u00E9"), images[0].id);
    ASSERT_TRUE(rename(roll, {}));
    // An id that matches no image is passed over without an error, just like the empty batch
    // before it.
    ASSERT_TRUE(rename(roll, {{"no-such-image", "x"}}));
}

TEST(RenameImages, ANameThatIsNotAFileNameIsRefusedBeforeAnyWrite) {
    // The second column is what the error shows: the name after trimming, in quotes and with
    // special characters escaped, so " sub/dir " appears as "sub/dir". The explicit length of 3
    // keeps the zero byte and the b after it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  \t ", R"("")"},
        {" sub/dir ", R"("sub/dir")"},
        {"..", R"("..")"},
        {".", R"(".")"},
        {std::string("a\0b", 3), R"("a\0b")"},
        {".renaming-x", R"(".renaming-x")"},
        {"line\nbreak\"\\/", R"("line\nbreak\"\\/")"},
    };
    TestRoll roll;
    roll.write("a", "a");
    const auto images = roll.sync({"a", "b"});
    const auto before = image_state(roll);
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(shown);
        // The valid first pair is not recorded either.
        const auto result = rename(roll, {{images[1].id, "fine"}, {images[0].id, name}});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text(), "catalog: not a file name: " + shown);
        EXPECT_EQ(image_state(roll), before);
    }
}

TEST(RenameImages, ANameTakenByAPresentImageChangesNothing) {
    TestRoll roll;
    roll.write("a.tif", "frame a");
    roll.write("b.tif", "frame b");
    // c.tif is listed but was not written, so its image has no file on disk; it serves as the
    // harmless first rename below.
    const auto images = roll.sync({"a.tif", "b.tif", "c.tif"});
    ASSERT_EQ(images.size(), 3u);
    const auto catalogue_before = image_state(roll);
    const auto disk_before = disk_state(roll);

    // b.tif on disk is still b's own file: the name is taken.
    const auto taken = rename(roll, {{images[2].id, "x.tif"}, {images[0].id, "b.tif"}});
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().text(),
              "catalog: another photo of this roll is already called \u201Cb.tif\u201D in the catalog");
    // The first pair, c.tif to x.tif, was valid on its own. Equal snapshots show that it was not
    // kept when the second pair failed.
    EXPECT_EQ(image_state(roll), catalogue_before);
    EXPECT_EQ(disk_state(roll), disk_before);

    // Two renames onto one name.
    const auto twice = rename(roll, {{images[0].id, "d.tif"}, {images[1].id, "d.tif"}});
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().text(),
              "catalog: another photo of this roll is already called \u201Cd.tif\u201D in the catalog");
    EXPECT_EQ(image_state(roll), catalogue_before);
}

TEST(RenameImages, AHolderWhoseFileIsProvablyTheRenamedOnesIsSetAside) {
    TestRoll roll;
    roll.write("a.tif", "frame a");
    // The lengths differ, 7 and 15 bytes, so a stamp is enough to tell whose content lies under
    // b.tif; no fingerprints are stored in this test.
    roll.write("b.tif", "frame b, longer");
    const auto images = roll.sync({"a.tif", "b.tif"});
    ASSERT_EQ(images.size(), 2u);
    // The application moved a.tif over b.tif and now records it.
    std::filesystem::rename(roll.file("a.tif"), roll.file("b.tif"));
    // b.tif now carries the stamp of images[0], which shows that the holder's own file is gone.
    // That is the difference from the refused case above, where b.tif was still the holder's file.
    ASSERT_TRUE(rename(roll, {{images[0].id, "b.tif"}}));
    EXPECT_EQ(roll.id_of("b.tif"), images[0].id);
    EXPECT_EQ(roll.id_of(".corvel-missing/" + images[1].id + "/b.tif"), images[1].id);
    EXPECT_NE(roll.query("SELECT missing_since FROM image_files WHERE image_id = '" + images[1].id + "'"),
              std::nullopt);
}

TEST(RenameImages, AMissingHolderIsSetAsideAndKeepsItsTime) {
    TestRoll roll;
    roll.write("a.tif", "a");
    const auto images = roll.sync({"a.tif", "b.tif"});
    // b.tif has no file, and 42 is a time no fresh mark would have. Finding it afterwards shows
    // that setting an image aside keeps an existing mark.
    roll.run("UPDATE image_files SET missing_since = 42 WHERE image_id = '" + images[1].id + "'");
    ASSERT_TRUE(rename(roll, {{images[0].id, "b.tif"}}));
    EXPECT_EQ(roll.id_of("b.tif"), images[0].id);
    EXPECT_EQ(roll.query("SELECT file_name || ' ' || missing_since FROM images JOIN image_files ON image_id = id "
                         "WHERE id = '" +
                         images[1].id + "'"),
              ".corvel-missing/" + images[1].id + "/b.tif 42");
}

// A process recording renames is killed at random moments. The catalogue
// never keeps a temporary name, and the next reconciliation gives each image
// the name of its own file again. (No connection is open across the fork:
// SQLite's locks belong to processes.)
TEST(RenameImages, AKilledRenameLeavesNoTemporaryNameBehind) {
    catalog_test::ScratchFolder dir;
    const auto path = dir / "c.sqlite";
    const auto folder = dir / "Roll";
    std::filesystem::create_directory(folder);
    catalog_test::write_file(folder / "a.tif", "frame a");
    catalog_test::write_file(folder / "b.tif", "frame b, longer");
    const std::vector<std::string> listing = {"a.tif", "b.tif"};
    std::string roll_id;
    std::vector<std::string> ids;
    {
        // The inner block closes this catalogue before the first fork; the roll id and image ids
        // are copied out because later rounds need them.
        auto catalog = catalog_test::open_catalog(path);
        const auto roll = catalog.open_roll(folder.native(), std::nullopt);
        ASSERT_TRUE(roll);
        roll_id = roll->id;
        const auto images = catalog.sync_images(roll_id, listing, {});
        ASSERT_TRUE(images);
        for (const auto& image : *images) ids.push_back(image.id);
    }
    ASSERT_EQ(ids.size(), 2u);

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        // The child uses the pipe to report its first finished rename, so the kill falls among the
        // renames and not during start-up.
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not return into the test runner, so it leaves by _exit, which skips the
        // exit handlers inherited from the parent. Code 2 means that the catalogue did not open, 3
        // that a rename failed.
        if (child == 0) {
            ::close(fds[0]);
            auto catalog = cat::Catalog::open(path, "child");
            if (!catalog) ::_exit(2);
            // Each pass swaps the two names again, so each call has to deal with a name that is
            // still taken. The loop has no normal end; it runs until the kill or an error.
            for (bool swapped = false;; swapped = !swapped) {
                const std::vector<cat::ImageRename> renames = {{ids[0], swapped ? "a.tif" : "b.tif"},
                                                               {ids[1], swapped ? "b.tif" : "a.tif"}};
                if (!catalog->rename_images(renames)) ::_exit(3);
                if (fds[1] >= 0 && ::write(fds[1], "r", 1) == 1) {  // the first rename is in
                    ::close(fds[1]);
                    // The -1 makes the later passes skip the pipe.
                    fds[1] = -1;
                }
            }
        }
        ::close(fds[1]);
        char started = 0;
        // The parent has closed its own write end, so if the child dies early this read returns 0
        // and the test fails instead of waiting for ever.
        ASSERT_EQ(::read(fds[0], &started, 1), 1);
        ::close(fds[0]);
        // The delays are 3, 10, 17 and 24 ms, which spreads the kills over different moments of
        // the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that ended by its own _exit was not killed by a signal; the message then gives
        // its code.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << WEXITSTATUS(status);

        auto catalog = catalog_test::open_catalog(path);
        {
            // The lock ends with this block, before sync_images is called on the same catalogue.
            auto c = catalog.lock();
            EXPECT_EQ(catalog_test::query_text(c.database(), "PRAGMA integrity_check"), "ok");
            EXPECT_EQ(catalog_test::query_text(c.database(),
                                               "SELECT count(*) FROM images WHERE file_name LIKE '.renaming-%'"),
                      "0");
        }
        const auto after = catalog.sync_images(roll_id, listing, {});
        ASSERT_TRUE(after);
        ASSERT_EQ(after->size(), 2u);
        // The child changed names in the catalogue but did not move files. Whichever way round the
        // names stood at the kill, a.tif still holds the content of ids[0], and the sync has to
        // restore that pairing.
        EXPECT_EQ((*after)[0].id, ids[0]);
        EXPECT_EQ((*after)[1].id, ids[1]);
    }
}

TEST(RenameImages, ReconcilingSetsAsideAnImageLeftWithATemporaryName) {
    TestRoll roll;
    roll.write("a.tif", "a");
    const auto images = roll.sync({"a.tif", "b.tif"});
    // Plants by hand the state that an interrupted rename would leave if temporary names were ever
    // stored.
    roll.run("UPDATE images SET file_name = '.renaming-' || id WHERE id = '" + images[1].id + "'");
    const auto after = roll.sync({"a.tif"});
    EXPECT_EQ(names_of(after), (std::vector<std::string>{"a.tif"}));
    EXPECT_EQ(roll.query("SELECT count(*) FROM images WHERE file_name LIKE '.renaming-%'"), "0");
    // The temporary name is kept whole as the last part of the set-aside path, so the id appears
    // twice.
    EXPECT_EQ(roll.id_of(".corvel-missing/" + images[1].id + "/.renaming-" + images[1].id), images[1].id);
}
