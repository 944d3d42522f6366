/*
 * Tests how an image file is recognised: by a quick hash over its size and its two ends, and by a
 * stamp of size and modification time. The hash tests rebuild the expected input by hand and
 * compare SHA-256 digests. The last tests run `fill_content_hashes` on real rolls, where the
 * recorded state of each image decides whether a hash, a stamp or nothing is written.
 */
#include "catalog/fingerprint.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "catalog/rolls.hpp"
#include "roll_support.hpp"

namespace cat = corvel_engine::catalog;
using catalog_test::ScratchFolder;
using catalog_test::sha256_hex;
using catalog_test::TestRoll;
using catalog_test::write_file;

namespace {

constexpr std::size_t mib = 1'048'576;

// Bytes that differ from offset to offset, so a piece read from the wrong
// place gives another digest.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // k * 131 alone would repeat every 256 bytes; adding k / 251 shifts each repeat. Offset 0
    // gives 0, for example, while offset 256 gives 1.
    for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 131 + k / 251) & 0xFF);
    return bytes;
}

std::string little_endian(std::uint64_t value) {
    std::string bytes;
    // The lowest byte comes first: 258 becomes 02 01 followed by six zero bytes.
    for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
    return bytes;
}

}  // namespace

// With no content, the hash input is just the size, written as eight bytes.
TEST(QuickHash, AnEmptyFileIsTheDigestOfEightZeroBytes) {
    ScratchFolder dir;
    write_file(dir / "empty", "");
    EXPECT_EQ(cat::quick_hash(dir / "empty"), "af5570f5a1810b7af78caf4bc70a660f0df51e42baf91d4de5b2328de0e83dfc");
}

TEST(QuickHash, HashesTheSizeTheFirstAndTheLastMebibyte) {
    struct Case {
        std::size_t size;
        std::size_t third_piece_offset;  // 0: no third piece
    };
    // The last piece starts at the size less one mebibyte, but not before the first piece ends.
    // For mib + 1 it is therefore the single byte at offset mib, and no byte is hashed twice; for
    // 3 * mib + 17 it starts at 2 * mib + 17.
    const std::vector<Case> cases = {
        {1, 0}, {mib, 0}, {mib + 1, mib}, {2 * mib, mib}, {3 * mib, 2 * mib}, {3 * mib + 17, 2 * mib + 17},
    };
    ScratchFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string bytes = pattern(c.size);
        write_file(dir / "f", bytes);
        std::string input = little_endian(c.size) + bytes.substr(0, mib);
        if (c.third_piece_offset != 0) input += bytes.substr(c.third_piece_offset, mib);
        EXPECT_EQ(cat::quick_hash(dir / "f"), sha256_hex(input));
    }
}

TEST(QuickHash, OnlyTheFirstAndLastMebibyteAndTheSizeCount) {
    ScratchFolder dir;
    std::string bytes = pattern(3 * mib);
    write_file(dir / "f", bytes);
    const auto original = cat::quick_hash(dir / "f");
    ASSERT_TRUE(original);

    bytes[mib + 5] ^= 1;  // the middle mebibyte is never read
    write_file(dir / "f", bytes);
    EXPECT_EQ(cat::quick_hash(dir / "f"), *original);

    // The change in the middle is still in place but has been shown not to count, so only this
    // last byte can alter the hash.
    bytes[3 * mib - 1] ^= 1;
    write_file(dir / "f", bytes);
    EXPECT_NE(cat::quick_hash(dir / "f"), *original);

    // Same first and last mebibyte, one byte longer.
    write_file(dir / "g", std::string(10, 'x'));
    write_file(dir / "h", std::string(11, 'x'));
    EXPECT_NE(cat::quick_hash(dir / "g").value(), cat::quick_hash(dir / "h").value());
}

TEST(QuickHash, AnythingButARegularFileFailsAtOnce) {
    ScratchFolder dir;
    // Opening a pipe to read normally waits for a writer, and there is none here: a hash that
    // simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    for (const char* name : {"pipe", "folder", "absent"}) {
        SCOPED_TRACE(name);
        const auto hash = cat::quick_hash(dir / name);  // a pipe without a writer must not block
        ASSERT_FALSE(hash);
        EXPECT_EQ(hash.error().kind, cat::Error::Kind::File);
    }
}

TEST(FileStamp, IsTheSizeAndTheModificationTimeInNanoseconds) {
    ScratchFolder dir;
    write_file(dir / "f", "12345");
    catalog_test::set_mtime(dir / "f", 1'000'000'000);
    // 1,000,000,000 seconds times 1,000,000,000 gives 10^18 nanoseconds, which still fits in 64
    // signed bits.
    EXPECT_EQ(cat::file_stamp(dir / "f"), (cat::FileStamp{5, 1'000'000'000'000'000'000}));
    // Times before 1970 stay negative: -2 seconds is -2,000,000,000 nanoseconds.
    catalog_test::set_mtime(dir / "f", -2);
    EXPECT_EQ(cat::file_stamp(dir / "f"), (cat::FileStamp{5, -2'000'000'000}));
    std::filesystem::create_symlink(dir / "f", dir / "link");
    // The stamp follows the link to its target; the link's own size and time would differ.
    EXPECT_EQ(cat::file_stamp(dir / "link"), cat::file_stamp(dir / "f"));
    EXPECT_EQ(cat::file_stamp(dir / "absent"), std::nullopt);
}

TEST(FillContentHashes, FillsEveryEligibleImageInBatches) {
    TestRoll roll;
    std::vector<std::string> names;
    for (int k = 0; k < 120; ++k) {
        names.push_back("IMG_" + std::to_string(k) + ".tif");
        roll.write(names.back(), "frame " + std::to_string(k));
    }
    ASSERT_EQ(roll.sync(names).size(), 120u);
    // A second roll is left alone when one roll is asked for.
    const auto second_folder = roll.dir / "Roll 2";
    std::filesystem::create_directory(second_folder);
    write_file(second_folder / "x.tif", "x");
    const auto second = roll.catalog.open_roll(second_folder.native(), std::nullopt);
    ASSERT_TRUE(second);
    ASSERT_TRUE(roll.catalog.sync_images(second->id, std::vector<std::string>{"x.tif"}, {}));

    EXPECT_EQ(roll.catalog.fill_content_hashes(roll.roll_id), 120u);
    EXPECT_EQ(roll.query("SELECT count(*) FROM images WHERE content_hash IS NULL AND roll_id = '" + roll.roll_id + "'"),
              "0");
    for (const int k : {0, 49, 50, 119}) {
        const auto& name = names[static_cast<std::size_t>(k)];
        SCOPED_TRACE(name);
        EXPECT_EQ(roll.query("SELECT content_hash FROM images WHERE file_name = '" + name + "'"),
                  *cat::quick_hash(roll.file(name)));
        // The size is recorded together with the hash, so a later change to the file can be
        // noticed.
        EXPECT_EQ(roll.query("SELECT f.file_size FROM image_files f JOIN images i ON i.id = f.image_id "
                             "WHERE i.file_name = '" +
                             name + "'"),
                  std::to_string(cat::file_stamp(roll.file(name))->size));
    }
    // The one image left is x.tif in the second roll. Without a roll id the next call covers every
    // roll and picks it up, and the call after that finds nothing to do.
    EXPECT_EQ(roll.query("SELECT count(*) FROM images WHERE content_hash IS NULL"), "1");
    EXPECT_EQ(roll.catalog.fill_content_hashes(std::nullopt), 1u);
    EXPECT_EQ(roll.catalog.fill_content_hashes(std::nullopt), 0u);
}

TEST(FillContentHashes, RecordsOnlyWhatTheFileProves) {
    TestRoll roll;
    // Each file holds its own name, so its size is the length of that name: 4 bytes for "same", 5
    // for "stale".
    for (const char* name : {"plain", "missing", "stale", "same", "other", "gone"}) roll.write(name, name);
    roll.sync({"plain", "missing", "stale", "same", "other", "gone"});
    const std::string same_hash = *cat::quick_hash(roll.file("same"));
    // Each update sets up one case. "missing" is marked as gone although its file exists, and
    // "stale" has a recorded size that its file contradicts. "same" and "other" have a hash but no
    // size; only the hash of "same" matches its file.
    roll.run(
        "UPDATE image_files SET missing_since = 1 WHERE image_id = (SELECT id FROM images WHERE file_name = 'missing');"
        "UPDATE image_files SET file_size = 999 WHERE image_id = (SELECT id FROM images WHERE file_name = 'stale');"
        "UPDATE images SET content_hash = '" +
        same_hash +
        "' WHERE file_name = 'same';"
        "UPDATE image_files SET file_size = NULL WHERE image_id IN "
        "  (SELECT id FROM images WHERE file_name IN ('same', 'other'));"
        "UPDATE images SET content_hash = 'not-this-file' WHERE file_name = 'other';");
    // Removed after the sync, so the catalogue still lists a file that can't be read.
    std::filesystem::remove(roll.file("gone"));

    // "plain" gets its fingerprint; "same" its stamp; the rest nothing.
    EXPECT_EQ(roll.catalog.fill_content_hashes(std::nullopt), 2u);
    // "other" and "same" had their hashes before the call; only "plain" is new.
    EXPECT_EQ(roll.column("SELECT file_name FROM images WHERE content_hash IS NOT NULL ORDER BY file_name"),
              (std::vector<std::string>{"other", "plain", "same"}));
    // A hash that disagrees with the file is kept, not replaced by the file's own.
    EXPECT_EQ(roll.query("SELECT content_hash FROM images WHERE file_name = 'other'"), "not-this-file");
    EXPECT_EQ(roll.query("SELECT f.file_size FROM image_files f JOIN images i ON i.id = f.image_id "
                         "WHERE i.file_name = 'same'"),
              "4");
    EXPECT_EQ(roll.query("SELECT f.file_size FROM image_files f JOIN images i ON i.id = f.image_id "
                         "WHERE i.file_name = 'stale'"),
              "999");
}
