/*
 * Drives sync_images, which matches the images stored for a roll against a listing of file names
 * and the files on disk. Most tests sync once and keep the ids as "before", then change the folder
 * or the rows and sync again to see which image each file ended up with. A file can be recognised
 * by its content fingerprint, stored here by calling fill_content_hashes between the two syncs, or
 * by its stamp of size and modification time. Images whose file is gone are marked missing or set
 * aside under a .corvel-missing name rather than deleted.
 */
#include "catalog/reconcile.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "catalog/fingerprint.hpp"
#include "catalog/rolls.hpp"
#include "roll_support.hpp"

namespace cat = corvel_engine::catalog;
using catalog_test::names_of;
using catalog_test::set_mtime;
using catalog_test::TestRoll;

namespace {

std::vector<std::string> ids_of(const std::vector<cat::ImageRecord>& records) {
    std::vector<std::string> ids;
    for (const auto& r : records) ids.push_back(r.id);
    return ids;
}

// Both values are pasted between single quotes in the SQL text, so neither may contain a single
// quote itself.
void save_settings(TestRoll& roll, const std::string& id, const std::string& settings) {
    roll.run("UPDATE images SET settings = '" + settings + "' WHERE id = '" + id + "'");
}

std::optional<std::string> missing_since(TestRoll& roll, const std::string& id) {
    return roll.query("SELECT missing_since FROM image_files WHERE image_id = '" + id + "'");
}

}  // namespace

TEST(SyncImages, AFirstOpeningAddsEveryFileInListingOrder) {
    TestRoll roll;
    for (const char* name : {"b.tif", "a.tif", "c.tif"}) roll.write(name, name);
    // a.tif is listed twice but yields one record, at the place where it first appears.
    const auto records = roll.sync({"b.tif", "a.tif", "c.tif", "a.tif"});
    EXPECT_EQ(names_of(records), (std::vector<std::string>{"b.tif", "a.tif", "c.tif"}));
    // New images without imported edits start with no history row.
    EXPECT_EQ(roll.query("SELECT count(*) FROM history"), "0");
    EXPECT_EQ(roll.query("SELECT count(*) FROM image_files WHERE file_size IS NOT NULL"), "3");
    // Again: the same images, nothing new.
    EXPECT_EQ(ids_of(roll.sync({"b.tif", "a.tif", "c.tif"})), ids_of(records));
    EXPECT_EQ(roll.query("SELECT count(*) FROM images"), "3");
}

TEST(SyncImages, ImportedEditsSeedNewImagesWithAFirstHistoryRow) {
    TestRoll roll;
    for (const char* name : {"a.tif", "b.tif", "c.tif"}) roll.write(name, name);
    std::vector<std::string> asked;
    // The lookup also notes each name it is asked for, so the test can check that it runs once per
    // new file and in listing order.
    const cat::ImportedEditsLookup lookup = [&](std::string_view name) -> std::optional<cat::ImportedEdits> {
        asked.emplace_back(name);
        if (name == "a.tif") return cat::ImportedEdits{R"({"exposure":1})", 4, "red"};
        // No settings and no label, just a rating: enough for a first history row, but not enough
        // to count as edited.
        if (name == "b.tif") return cat::ImportedEdits{std::nullopt, 2, std::nullopt};
        return std::nullopt;
    };
    const auto records = roll.sync({"a.tif", "b.tif", "c.tif"}, lookup);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(asked, (std::vector<std::string>{"a.tif", "b.tif", "c.tif"}));
    EXPECT_EQ(records[0].settings_json, R"({"exposure":1})");
    EXPECT_EQ(records[0].rating, 4);
    EXPECT_EQ(records[0].label, "red");
    EXPECT_TRUE(records[0].edited);
    EXPECT_EQ(records[1].rating, 2);
    EXPECT_FALSE(records[1].edited);  // a rating alone is no edit
    EXPECT_EQ(roll.column("SELECT i.file_name FROM history h JOIN images i ON i.id = h.image_id ORDER BY 1"),
              (std::vector<std::string>{"a.tif", "b.tif"}));
}

// Two files swap names outside the application; each image follows its
// content, recognised by fingerprint or, when none is stored yet, by stamp.
TEST(SyncImages, SwappedFilesKeepTheirImages) {
    for (const bool fingerprinted : {false, true}) {
        SCOPED_TRACE(fingerprinted ? "by fingerprint" : "by stamp");
        TestRoll roll;
        // The two contents differ in length, 15 and 24 bytes, so the stamps differ even if both
        // files are written within one tick of the file system's clock. The "by stamp" pass
        // depends on that.
        roll.write("a.tif", "the first frame");
        roll.write("b.tif", "the second frame, longer");
        const auto before = roll.sync({"a.tif", "b.tif"});
        ASSERT_EQ(before.size(), 2u);
        save_settings(roll, before[0].id, R"({"film_type":"slide"})");
        save_settings(roll, before[1].id, R"({"film_type":"positive"})");
        if (fingerprinted) {
            ASSERT_EQ(roll.catalog.fill_content_hashes(roll.roll_id), 2u);
        }
        // The swap goes through a third name, because a direct rename would replace the other
        // file. Renaming keeps size and modification time, so each stamp travels with its content.
        std::filesystem::rename(roll.file("a.tif"), roll.file("x"));
        std::filesystem::rename(roll.file("b.tif"), roll.file("a.tif"));
        std::filesystem::rename(roll.file("x"), roll.file("b.tif"));

        const auto after = roll.sync({"a.tif", "b.tif"});
        ASSERT_EQ(after.size(), 2u);
        // Records come back in listing order, so after[0] is the file now called a.tif. It holds
        // the second frame and therefore belongs to the image that used to be b.tif.
        EXPECT_EQ(after[0].id, before[1].id);
        EXPECT_EQ(after[0].settings_json, R"({"film_type":"positive"})");
        EXPECT_EQ(after[1].id, before[0].id);
        EXPECT_EQ(after[1].settings_json, R"({"film_type":"slide"})");
        EXPECT_EQ(roll.query("SELECT count(*) FROM images"), "2");
        EXPECT_EQ(roll.query("SELECT count(*) FROM image_files WHERE missing_since IS NOT NULL"), "0");
    }
}

TEST(SyncImages, ARenamedFileTakesItsImageAlongAndStampsIt) {
    TestRoll roll;
    roll.write("old.tif", "frame");
    const auto before = roll.sync({"old.tif"});
    ASSERT_EQ(before.size(), 1u);
    // Values the catalogue would not write here, so the checks below can tell that the rename
    // stamped the row with a new time and this device.
    roll.run("UPDATE images SET modified_at = 1, device_id = 'elsewhere'");
    std::filesystem::rename(roll.file("old.tif"), roll.file("new.tif"));

    const auto after = roll.sync({"new.tif"});
    ASSERT_EQ(after.size(), 1u);
    // No fingerprint was stored, so the match rests on size and modification time, which the
    // rename left as they were.
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_EQ(after[0].file_name, "new.tif");
    EXPECT_EQ(roll.query("SELECT device_id FROM images"), "test-device");
    EXPECT_NE(roll.query("SELECT modified_at FROM images"), "1");
}

TEST(SyncImages, AFileEditedInPlaceKeepsItsImage) {
    TestRoll roll;
    roll.write("a.tif", "before");
    const auto before = roll.sync({"a.tif"});
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(roll.catalog.fill_content_hashes(std::nullopt), 1u);
    save_settings(roll, before[0].id, "{}");

    // Content, size and time change together, so neither fingerprint nor stamp matches any more.
    // The name is the one link left, and as no other image claims the new content, a.tif keeps its
    // image.
    roll.write("a.tif", "after the edit");
    set_mtime(roll.file("a.tif"), 2'000'000'000);
    const auto after = roll.sync({"a.tif"});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_EQ(after[0].settings_json, "{}");
    // The stored fingerprint has to follow the edit: the record already carries the hash of the
    // new content, not the one filled in before.
    EXPECT_EQ(after[0].content_hash, cat::quick_hash(roll.file("a.tif")));
    // The time is stored in nanoseconds: 2,000,000,000 seconds become 2000000000000000000.
    EXPECT_EQ(roll.query("SELECT file_mtime FROM image_files"), "2000000000000000000");
}

TEST(SyncImages, AnEditedFileWhoseContentBelongsToAnotherImageSetsTheOldOneAside) {
    // "a.tif" now holds what "b.tif" held, and "b.tif" is gone: a move over
    // an existing name. The content goes to b's image; a's image is set aside.
    TestRoll roll;
    roll.write("a.tif", "frame a");
    roll.write("b.tif", "frame b, longer");
    const auto before = roll.sync({"a.tif", "b.tif"});
    ASSERT_EQ(roll.catalog.fill_content_hashes(std::nullopt), 2u);
    // On POSIX, renaming onto an existing name replaces it, so the content of frame a is gone from
    // the disk after this line.
    std::filesystem::rename(roll.file("b.tif"), roll.file("a.tif"));

    const auto after = roll.sync({"a.tif"});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, before[1].id);
    // Setting aside frees the name a.tif for the other image. The image's own id in the path keeps
    // set-aside names apart even when several images were once called a.tif.
    EXPECT_EQ(roll.query("SELECT file_name FROM images WHERE id = '" + before[0].id + "'"),
              ".corvel-missing/" + before[0].id + "/a.tif");
    EXPECT_NE(missing_since(roll, before[0].id), std::nullopt);
}

TEST(SyncImages, ADeletedFileIsMarkedMissingUntilItComesBack) {
    TestRoll roll;
    roll.write("a.tif", "a");
    roll.write("b.tif", "b");
    const auto before = roll.sync({"a.tif", "b.tif"});
    ASSERT_EQ(before.size(), 2u);
    const std::string b = before[1].id;
    save_settings(roll, b, R"({"film_type":"slide"})");
    std::filesystem::rename(roll.file("b.tif"), roll.dir / "b.tif");  // out of the folder, mtime kept

    EXPECT_EQ(names_of(roll.sync({"a.tif"})), (std::vector<std::string>{"a.tif"}));
    const auto marked = missing_since(roll, b);
    ASSERT_NE(marked, std::nullopt);
    // 5 is a time that a fresh mark would not produce, so finding it after the next sync shows
    // that the mark was not rewritten.
    roll.run("UPDATE image_files SET missing_since = 5 WHERE image_id = '" + b + "'");
    roll.sync({"a.tif"});
    EXPECT_EQ(missing_since(roll, b), "5");  // an earlier mark keeps its time
    const auto rolls = roll.catalog.rolls();
    ASSERT_TRUE(rolls);
    // The roll still has two image rows; its count leaves out the one that is missing.
    EXPECT_EQ(rolls->front().image_count, 1);

    std::filesystem::rename(roll.dir / "b.tif", roll.file("b.tif"));
    const auto back = roll.sync({"a.tif", "b.tif"});
    ASSERT_EQ(back.size(), 2u);
    // The returning file gets its old image back, settings included, and the missing mark is
    // cleared instead of a new image being made.
    EXPECT_EQ(back[1].id, b);
    EXPECT_EQ(back[1].settings_json, R"({"film_type":"slide"})");
    EXPECT_EQ(missing_since(roll, b), std::nullopt);
}

TEST(SyncImages, PartialAndEmptyListingsMarkNothingMissing) {
    TestRoll roll;
    roll.write("a.tif", "a");
    roll.write("b.tif", "b");
    roll.sync({"a.tif"});
    // A newly captured file alone: the others are on disk and stay as they are.
    EXPECT_EQ(names_of(roll.sync({"b.tif"})), (std::vector<std::string>{"b.tif"}));
    // This time a.tif really is gone, but an empty listing is no evidence of that: the sync
    // returns nothing and sets no mark. A listing with at least one name would have marked it, as
    // in the test above.
    std::filesystem::remove(roll.file("a.tif"));
    EXPECT_TRUE(roll.sync({}).empty());
    EXPECT_EQ(roll.query("SELECT count(*) FROM image_files WHERE missing_since IS NOT NULL"), "0");
    // A roll folder that is gone marks nothing either.
    std::filesystem::remove_all(roll.folder);
    roll.sync({"b.tif"});
    EXPECT_EQ(roll.query("SELECT count(*) FROM image_files WHERE missing_since IS NOT NULL"), "0");
}

TEST(SyncImages, NamesAreComposedButFilesAreReachedAsListed) {
    // Both strings show the same name: the first has é as one code point, the second has e
    // followed by the combining accent U+0301. As bytes they differ, so a plain comparison would
    // take them for two files.
    const std::string composed = "Caf\u00E9.tif";
    const std::string decomposed = "Cafe\u0301.tif";
    TestRoll roll;
    roll.write(decomposed, "frame");  // the name as another system wrote it
    // Once composed, the two entries are one name, hence a single record.
    const auto records = roll.sync({decomposed, composed});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file_name, composed);
    // The stamp was read through the listed name.
    EXPECT_EQ(roll.query("SELECT file_size FROM image_files"), "5");
    // The file is found under its composed name too: not missing.
    EXPECT_EQ(names_of(roll.sync({"other.tif"})), (std::vector<std::string>{"other.tif"}));
    EXPECT_EQ(roll.query("SELECT count(*) FROM image_files WHERE missing_since IS NOT NULL"), "0");
    // The row holds the composed name while the file was written under the decomposed one, so
    // hashing also has to find the file through the other spelling. A count of 1 shows that it
    // did.
    ASSERT_EQ(roll.catalog.fill_content_hashes(std::nullopt), 1u);
    EXPECT_EQ(roll.query("SELECT content_hash FROM images WHERE file_name = '" + composed + "'"),
              cat::quick_hash(roll.file(decomposed)).value());
}

TEST(SyncImages, AStoredDecomposedNameIsComposedWithoutAStamp) {
    TestRoll roll;
    roll.write("Cafe\u0301.tif", "frame");
    // No file called x exists; a listed name gets an image row even so.
    const auto before = roll.sync({"x"});  // an image row to rename by hand
    roll.run("UPDATE images SET file_name = 'Cafe\u0301.tif', modified_at = 1");
    const auto after = roll.sync({"Caf\u00E9.tif"});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_EQ(after[0].file_name, "Caf\u00E9.tif");
    // Composing a stored name changes its spelling, not the image, so modified_at stays at 1. A
    // real rename does stamp, as ARenamedFileTakesItsImageAlongAndStampsIt shows.
    EXPECT_EQ(roll.query("SELECT modified_at FROM images"), "1");
}

TEST(SyncImages, AnAmbiguousStampIsNeverGuessed) {
    TestRoll roll;
    roll.write("a.tif", "same");
    roll.write("b.tif", "same");
    // Both files have four bytes and the same time, so their stamps are identical, and no
    // fingerprints are stored. c.tif could then belong to either orphan. A wrong guess would hand
    // it another photo's settings, so a new image is expected.
    set_mtime(roll.file("a.tif"), 1'000);
    set_mtime(roll.file("b.tif"), 1'000);
    const auto before = roll.sync({"a.tif", "b.tif"});
    std::filesystem::rename(roll.file("a.tif"), roll.file("c.tif"));
    std::filesystem::remove(roll.file("b.tif"));
    const auto after = roll.sync({"c.tif"});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].id, before[0].id);
    EXPECT_NE(after[0].id, before[1].id);
}

TEST(SyncImages, OfTwoOrphansWithOneFingerprintTheOneWithTheFilesStampWins) {
    TestRoll roll;
    roll.write("a.tif", "same");
    roll.write("b.tif", "same");
    // The contents, and so the fingerprints, are equal; just the times differ. c.tif keeps the
    // 2,000 it had as b.tif, and this breaks the tie in favour of before[1].
    set_mtime(roll.file("a.tif"), 1'000);
    set_mtime(roll.file("b.tif"), 2'000);
    const auto before = roll.sync({"a.tif", "b.tif"});
    ASSERT_EQ(roll.catalog.fill_content_hashes(std::nullopt), 2u);
    std::filesystem::rename(roll.file("b.tif"), roll.file("c.tif"));
    std::filesystem::remove(roll.file("a.tif"));
    const auto after = roll.sync({"c.tif"});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, before[1].id);
}

TEST(SyncImages, AConflictWithAMissingImageMakesANewImage) {
    TestRoll roll;
    roll.write("a.tif", "old frame");
    const auto before = roll.sync({"a.tif"});
    ASSERT_EQ(roll.catalog.fill_content_hashes(std::nullopt), 1u);
    std::filesystem::remove(roll.file("a.tif"));
    // z.tif need not exist. It makes the listing non-empty, and an empty one would not mark a.tif
    // as missing.
    roll.sync({"z.tif"});
    ASSERT_NE(missing_since(roll, before[0].id), std::nullopt);

    roll.write("a.tif", "a new frame under the old name");
    const auto after = roll.sync({"a.tif"});
    ASSERT_EQ(after.size(), 1u);
    // Compare AFileEditedInPlaceKeepsItsImage: there the image was still present and kept its name
    // through new content. Here it was already missing, so different content under the old name
    // counts as another photo, and the old image is set aside with its data.
    EXPECT_NE(after[0].id, before[0].id);
    EXPECT_EQ(roll.query("SELECT file_name FROM images WHERE id = '" + before[0].id + "'"),
              ".corvel-missing/" + before[0].id + "/a.tif");
}

TEST(SyncImages, NamesThatLeaveTheFolderAreRefusedBeforeAnythingIsRead) {
    // Each pair holds the name passed in and its quoted form in the error text. The explicit
    // length of 10 keeps the zero byte and the four characters behind it; without it the string
    // would end after "a.tif". The names starting with .renaming- and .corvel-missing are refused
    // because the catalogue uses those forms itself.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../outside.tif", R"("../outside.tif")"},
        {"..", R"("..")"},
        {".", R"(".")"},
        {"", R"("")"},
        {"sub/a.tif", R"("sub/a.tif")"},
        {std::string("a.tif\0../x", 10), R"("a.tif\0../x")"},
        {".renaming-1234", R"(".renaming-1234")"},
        {".corvel-missing/x/a.tif", R"(".corvel-missing/x/a.tif")"},
    };
    TestRoll roll;
    roll.write("a.tif", "a");
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(shown);
        // The valid a.tif comes first, so a count of 0 below shows that the whole listing is
        // checked before any image is added.
        const auto result = roll.catalog.sync_images(roll.roll_id, std::vector<std::string>{"a.tif", name}, {});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().text(), "catalog: not a file name: " + shown);
        EXPECT_EQ(roll.query("SELECT count(*) FROM images"), "0");
    }
}

TEST(SyncImages, AnUnknownRollIsAnErrorAndWritesNothing) {
    TestRoll roll;
    const auto result = roll.catalog.sync_images("no-such-roll", std::vector<std::string>{"a.tif"}, {});
    ASSERT_FALSE(result);
    // The file name is valid here, so the failure comes from the roll id and is reported as a
    // database error.
    EXPECT_EQ(result.error().kind, cat::Error::Kind::Database);
    EXPECT_EQ(roll.query("SELECT count(*) FROM images"), "0");
}

TEST(SyncImages, ConcurrentReconciliationsOfOneRollTakeTurns) {
    TestRoll roll;
    std::vector<std::string> names;
    for (int k = 0; k < 40; ++k) {
        names.push_back("IMG_" + std::to_string(k) + ".tif");
        roll.write(names.back(), names.back());
    }
    for (int round = 0; round < 5; ++round) {
        // Each round starts without images, so the four threads compete to create the same 40 rows
        // instead of merely finding them.
        roll.run("DELETE FROM images");
        // Sized before the threads start and not resized after, so each thread can keep a
        // reference to its own slot and write it without a lock.
        std::vector<std::expected<std::vector<cat::ImageRecord>, cat::Error>> results(4);
        std::atomic<int> ready = 0;
        std::vector<std::thread> threads;
        for (auto& result : results) {
            // result is itself a reference, so the capture refers to the element in results and
            // stays valid when the loop moves on. Each thread then spins until all four have
            // counted themselves in, which makes the calls overlap as far as possible.
            threads.emplace_back([&] {
                ++ready;
                while (ready < 4) std::this_thread::yield();
                result = roll.catalog.sync_images(roll.roll_id, names, {});
            });
        }
        for (auto& t : threads) t.join();
        for (const auto& result : results) {
            ASSERT_TRUE(result) << result.error().text();
            // Whichever call comes first creates the images and the others have to find them.
            // Differing ids, or a count above 40, would mean that two calls had each seen an empty
            // roll.
            EXPECT_EQ(ids_of(*result), ids_of(*results.front()));
        }
        EXPECT_EQ(roll.query("SELECT count(*) FROM images"), "40");
    }
}

TEST(RollImages, ListsEveryRowOfTheRollInByteOrder) {
    TestRoll roll;
    // "b" and "B" are two files only where the file system is case-sensitive.
    for (const char* name : {"b", "a", "B"}) roll.write(name, name);
    roll.sync({"b", "a", "B"});
    std::filesystem::remove(roll.file("a"));
    roll.sync({"b", "B"});
    const auto images = roll.catalog.roll_images(roll.roll_id);
    ASSERT_TRUE(images);
    // In byte order B (0x42) comes before a (0x61) and b (0x62); an order that ignores case would
    // put a first.
    EXPECT_EQ(names_of(*images), (std::vector<std::string>{"B", "a", "b"}));  // the missing one too
}
