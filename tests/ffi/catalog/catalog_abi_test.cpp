// The Catalog object through the C entry points: opening, rolls of real scan
// files, saves with their edit marks, history and versions, tags, backups,
// smart folders and projects.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../abi_support.hpp"
#include "catalog/backups.hpp"
#include "catalog/clock.hpp"
#include "catalog/support.hpp"
#include "ffi/catalog/tags_upkeep.hpp"
#include "ffi/records/catalog.hpp"
#include "support/testdata.hpp"

namespace ffi = corvel_engine::ffi;
using namespace ffi_test;
using catalog_test::ScratchFolder;
using ffi_test::hex;

namespace {

using Ids = std::vector<std::string>;

// One open catalogue handle, freed at the end of the test.
struct OpenCatalog {
    explicit OpenCatalog(const std::filesystem::path& path) {
        Status st;
        handle = corvel_ffi_fn_constructor_catalog_open(str(path.string()), str("test-mac"), &st);
        // An EXPECT, since gtest's ASSERT macros cannot be used in a constructor. After a failed
        // open the test body still runs, so a test that needs the handle has to check it.
        EXPECT_EQ(st.code(), 0) << st.text();
    }
    ~OpenCatalog() {
        Status st;
        // An open that is refused gives handle 0, which leaves nothing to free.
        if (handle != 0) corvel_ffi_fn_free_catalog(handle, &st);
    }
    // A copy would hold the same handle, and both destructors would free it.
    OpenCatalog(const OpenCatalog&) = delete;
    OpenCatalog& operator=(const OpenCatalog&) = delete;
    // A reference for one call, as the client clones before each.
    std::uint64_t h() const {
        Status st;
        // The clone goes to the method and is not freed on this side. `handle` itself is kept back
        // for the destructor, so a test can make as many calls as it likes.
        return corvel_ffi_fn_clone_catalog(handle, &st);
    }
    std::uint64_t handle = 0;
};

// Uses EXPECT because an ASSERT returns without a value, which a function with a result cannot do.
// The same holds for the two readers below.
std::vector<ffi::RollRecord> rolls(const OpenCatalog& c) {
    Status st;
    const auto out = read<std::vector<ffi::RollRecord>>(corvel_ffi_fn_method_catalog_rolls(c.h(), &st));
    EXPECT_EQ(st.code(), 0) << st.text();
    return out;
}

// Asks the catalogue again on each call, so a test sees what is stored now and not the records an
// earlier sync returned.
std::vector<ffi::ImageRecord> roll_images(const OpenCatalog& c, const std::string& roll) {
    Status st;
    const auto out =
        read<std::vector<ffi::ImageRecord>>(corvel_ffi_fn_method_catalog_roll_images(c.h(), str(roll), &st));
    EXPECT_EQ(st.code(), 0) << st.text();
    return out;
}

// Entries come newest first, and the tests pick them by index on that basis.
std::vector<ffi::HistoryEntry> history(const OpenCatalog& c, const std::string& image) {
    Status st;
    const auto out = read<std::vector<ffi::HistoryEntry>>(corvel_ffi_fn_method_catalog_history(c.h(), str(image), &st));
    EXPECT_EQ(st.code(), 0) << st.text();
    return out;
}

// The label is always "red", which lets a test recognise these saves in the history. A failed
// ASSERT here leaves this helper only; the calling test goes on.
void save(const OpenCatalog& c, const std::string& image, std::optional<std::string> settings, std::int32_t rating,
          ffi::EditMark mark) {
    Status st;
    corvel_ffi_fn_method_catalog_save_image(c.h(), str(image), val(settings), rating,
                                            val(std::optional<std::string>("red")), val(mark), &st);
    ASSERT_EQ(st.code(), 0) << st.text();
}

// A roll folder holding links to real scan files of the test data.
struct SampleRoll {
    SampleRoll() : folder(dir / "Portra 400 roll") {
        std::filesystem::create_directories(folder);
        // A sample that is missing is left out, so `files` may hold fewer than three names. Tests
        // check its size before they index into it.
        for (const char* name : {"sample1-nikon-d2h-gps.jpg", "nokia-lumia820-gps.jpg", "rocket-adobergb.jpg"}) {
            const auto source = orvane_test::testdata(std::string("jpeg/") + name);
            if (std::filesystem::exists(source)) {
                // The name is added after the link is made; create_symlink throws on failure, so
                // `files` lists just the links that exist.
                std::filesystem::create_symlink(source, folder / name);
                files.emplace_back(name);
            }
        }
    }
    // Must stay above `folder`: members are initialised in the order they are declared, and the
    // path of `folder` is built from `dir`.
    ScratchFolder dir;
    std::filesystem::path folder;
    Ids files;
};

}  // namespace

TEST(CatalogAbi, NewCatalogInAMissingFolderHasNoRolls) {
    ScratchFolder dir;
    // Two folder levels are missing, so opening has to make both before it can create the file.
    const auto path = dir / "deep" / "er" / "catalog.sqlite";
    OpenCatalog c(path);
    ASSERT_NE(c.handle, 0u);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(rolls(c).empty());
}

TEST(CatalogAbi, NewerFormatIsRefusedWithACatalogErrorAndLeftUnchanged) {
    ScratchFolder dir;
    const auto path = dir / "catalog.sqlite";
    { OpenCatalog c(path); }
    {
        auto db = catalog_test::open_raw(path);
        // Raises the stored format from 1 to 2. The checkpoint moves the change out of the
        // write-ahead log into the main file, so a digest of that one file covers it.
        catalog_test::exec(db, "UPDATE meta SET value = '2' WHERE key = 'schema'; PRAGMA wal_checkpoint(TRUNCATE);");
    }
    // Taken after the raw connection has gone out of scope and before the engine sees the file
    // again.
    const auto digest = catalog_test::sha256_of(path);

    Status probe;
    EXPECT_EQ(corvel_ffi_fn_func_catalog_is_from_newer_version(str(path.string()), &probe), 1);
    // A path with no file answers 0, like a catalogue that is not newer, and does not fail.
    EXPECT_EQ(corvel_ffi_fn_func_catalog_is_from_newer_version(str((dir / "none.sqlite").string()), &probe), 0);

    Status st;
    EXPECT_EQ(corvel_ffi_fn_constructor_catalog_open(str(path.string()), str("d"), &st), 0u);
    ASSERT_EQ(st.code(), 1);
    const Bytes bytes = st.error_bytes();
    // Fatal, because the next check takes the first four bytes. They hold the number of the error
    // kind, 3 for a catalogue error, in front of the message.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), hex("00 00 00 03"));
    EXPECT_EQ(st.error().message,
              "catalog: it was made by a newer version of the app (catalog format 2; this version reads format 1 "
              "and earlier) and was left unchanged");
    // Covers both the version probe and the refused open: neither may change a byte of the file.
    EXPECT_EQ(catalog_test::sha256_of(path), digest);
}

TEST(CatalogAbi, RollOfRealFilesSavesEditMarksAndNamesVersions) {
    SampleRoll roll;
    // Two files are enough: the test names images 0 and 1, and the one use of index 2 wraps around
    // with a modulo.
    if (roll.files.size() < 2) ORVANE_SKIP_WITHOUT_TESTDATA("sample JPEG files are not present");
    ScratchFolder dir;
    OpenCatalog c(dir / "catalog.sqlite");

    Status st;
    const auto record = read<ffi::RollRecord>(corvel_ffi_fn_method_catalog_open_roll(
        c.h(), str(roll.folder.string()), val(std::optional<std::vector<std::uint8_t>>({1, 2, 3})), &st));
    ASSERT_EQ(st.code(), 0) << st.text();
    // Opening a roll does not take in the files of its folder. They become images through the sync
    // call below.
    EXPECT_EQ(record.image_count, 0);
    EXPECT_FALSE(record.title || record.stock || record.details_json || record.film_type);

    // The first file comes with earlier edits; only its first entry counts.
    const std::vector<ffi::ImportedEdits> imported{
        {roll.files[0], std::string("{\"film_type\":\"slide\"}"), 4, std::string("blue")},
        {roll.files[0], std::string("{}"), 1, std::nullopt},
    };
    const auto images = read<std::vector<ffi::ImageRecord>>(
        corvel_ffi_fn_method_catalog_sync_images(c.h(), str(record.id), val(roll.files), val(imported), &st));
    ASSERT_EQ(st.code(), 0) << st.text();
    ASSERT_EQ(images.size(), roll.files.size());
    EXPECT_EQ(images[0].file_name, roll.files[0]);
    // The first entry for the file gives 4 and "blue"; the second, with rating 1 and no label, is
    // ignored. Imported settings mark an image as edited without any save, while an image with no
    // entry starts with no settings and unedited.
    EXPECT_EQ(images[0].rating, 4);
    EXPECT_EQ(images[0].label, "blue");
    EXPECT_TRUE(images[0].edited);
    EXPECT_FALSE(images[1].settings_json);
    EXPECT_FALSE(images[1].edited);

    // The reopened roll keeps its id and bookmark, and counts its images.
    const auto again = read<ffi::RollRecord>(corvel_ffi_fn_method_catalog_open_roll(
        c.h(), str(roll.folder.string()), val(std::optional<std::vector<std::uint8_t>>()), &st));
    EXPECT_EQ(again.id, record.id);
    EXPECT_EQ(again.folder_bookmark, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(again.image_count, static_cast<std::int64_t>(roll.files.size()));
    EXPECT_EQ(again.film_type, ffi::FilmType::Slide);  // the only image with a type

    // Each save adds one history entry; the mark decides the edited state.
    const std::string image = images[1].id;
    // Saves, then reads the roll again and returns the stored edited flag. An image that cannot be
    // found counts as a failure and gives false, as the lambda must return something.
    const auto edited_after = [&](std::optional<std::string> settings, ffi::EditMark mark) {
        save(c, image, std::move(settings), 2, mark);
        for (const auto& i : roll_images(c, record.id)) {
            if (i.id == image) return i.edited;
        }
        ADD_FAILURE() << "image vanished";
        return false;
    };
    // Keep comes first, while the image is still unedited: new settings alone do not set the flag.
    // Edited then sets it and Unedited clears it. The history checks below rely on this order of
    // the three saves.
    EXPECT_FALSE(edited_after(std::string("{\"exposure\":1}"), ffi::EditMark::Keep));
    EXPECT_TRUE(edited_after(std::string("{\"exposure\":2}"), ffi::EditMark::Edited));
    EXPECT_FALSE(edited_after(std::nullopt, ffi::EditMark::Unedited));

    const auto entries = history(c, image);
    // Fatal, since indexes up to 2 follow. Entry 0 is the save without settings, 1 the one with
    // exposure 2, and 2 the oldest, with exposure 1.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].settings_json, std::nullopt);  // newest first
    EXPECT_EQ(entries[2].settings_json, "{\"exposure\":1}");
    EXPECT_EQ(entries[1].label, "red");

    // The name is stored without its outer spaces. A name of nothing but spaces, as in the second
    // call, removes the one that was there.
    corvel_ffi_fn_method_catalog_name_version(c.h(), str(entries[2].id), val(std::optional<std::string>("  first ")),
                                              &st);
    ASSERT_EQ(st.code(), 0) << st.text();
    EXPECT_EQ(history(c, image)[2].name, "first");
    corvel_ffi_fn_method_catalog_name_version(c.h(), str(entries[2].id), val(std::optional<std::string>("   ")), &st);
    EXPECT_EQ(history(c, image)[2].name, std::nullopt);

    // A save for an image that does not exist fails as a catalogue error.
    corvel_ffi_fn_method_catalog_save_image(c.h(), str("no-such-image"), val(std::optional<std::string>()), 0,
                                            val(std::optional<std::string>()), val(ffi::EditMark::Keep), &st);
    ASSERT_EQ(st.code(), 1);
    const Bytes error = st.error_bytes();
    EXPECT_EQ(Bytes(error.begin(), error.begin() + 4), hex("00 00 00 03"));
    EXPECT_TRUE(st.error().message.starts_with("catalog: ")) << st.error().message;
    // The same status serves the next call, so the expected error is cleared first.
    st.clear();

    // An edit mark outside the three is refused before the catalogue is called.
    corvel_ffi_fn_method_catalog_save_image(c.h(), str(image), val(std::optional<std::string>()), 0,
                                            val(std::optional<std::string>()), arg(hex("00 00 00 04")), &st);
    // Code 2 marks an argument that could not be read; code 1, as above, marks an error from the
    // catalogue itself.
    EXPECT_EQ(st.code(), 2);
    EXPECT_TRUE(st.text().starts_with("Failed to convert arg 'edited'")) << st.text();
    st.clear();
    // Neither of the two failed saves may leave a history entry, so the count is still that of the
    // three good ones.
    EXPECT_EQ(history(c, image).size(), 3u);

    // Guessed film types pair by position; then fingerprints are filled once.
    corvel_ffi_fn_method_catalog_set_guessed_film_types(c.h(), val(Ids{images[1].id, images[2 % images.size()].id}),
                                                        val(std::vector<ffi::FilmType>{ffi::FilmType::BlackAndWhite}),
                                                        &st);
    ASSERT_EQ(st.code(), 0) << st.text();
    const std::uint32_t filled =
        corvel_ffi_fn_method_catalog_fill_content_hashes(c.h(), val(std::optional<std::string>(record.id)), &st);
    ASSERT_EQ(st.code(), 0) << st.text();
    // An upper bound, not an exact count. The second call, made without a roll id, must then find
    // nothing left to fill.
    EXPECT_LE(filled, roll.files.size());
    EXPECT_EQ(corvel_ffi_fn_method_catalog_fill_content_hashes(c.h(), val(std::optional<std::string>()), &st), 0u);

    // Removing the roll takes its images and history with it; twice is fine.
    corvel_ffi_fn_method_catalog_remove_roll(c.h(), str(record.id), &st);
    corvel_ffi_fn_method_catalog_remove_roll(c.h(), str(record.id), &st);
    EXPECT_EQ(st.code(), 0);
    EXPECT_TRUE(rolls(c).empty());
    // The old image id is still accepted and gives an empty history, not an error.
    EXPECT_TRUE(history(c, image).empty());
}

TEST(CatalogAbi, TagsAndProjects) {
    SampleRoll roll;
    if (roll.files.size() < 3) ORVANE_SKIP_WITHOUT_TESTDATA("sample JPEG files are not present");
    ScratchFolder dir;
    OpenCatalog c(dir / "catalog.sqlite");
    Status st;
    const auto record = read<ffi::RollRecord>(corvel_ffi_fn_method_catalog_open_roll(
        c.h(), str(roll.folder.string()), val(std::optional<std::vector<std::uint8_t>>()), &st));
    const auto images = read<std::vector<ffi::ImageRecord>>(corvel_ffi_fn_method_catalog_sync_images(
        c.h(), str(record.id), val(roll.files), val(std::vector<ffi::ImportedEdits>{}), &st));
    ASSERT_EQ(images.size(), 3u);
    const std::string a = images[0].id, b = images[1].id, x = images[2].id;

    // Three spellings make one tag: " Summer " is trimmed, "summer" is the same tag in another
    // case, and the blank one is dropped. The first spelling is the one kept.
    corvel_ffi_fn_method_catalog_add_tags(c.h(), val(Ids{a}), val(Ids{" Summer ", "summer", "  "}), &st);
    corvel_ffi_fn_method_catalog_add_tags(c.h(), val(Ids{a, b}), val(Ids{"Beach"}), &st);
    ASSERT_EQ(st.code(), 0) << st.text();
    auto tags = read<std::vector<ffi::TagCount>>(corvel_ffi_fn_method_catalog_tags(c.h(), &st));
    EXPECT_EQ(tags, (std::vector<ffi::TagCount>{{"Beach", 2}, {"Summer", 1}}));
    const auto for_images =
        read<std::vector<ffi::ImageTags>>(corvel_ffi_fn_method_catalog_tags_for_images(c.h(), val(Ids{x, a}), &st));
    // The photo without tags has no entry at all, even though it was asked for first. The tags of
    // `a` come in name order: "Beach" was added after "Summer" but stands before it.
    EXPECT_EQ(for_images, (std::vector<ffi::ImageTags>{{a, {"Beach", "Summer"}}}));
    // Renaming to a tag that exists, whatever its case, merges the two and keeps the existing
    // spelling. Photo `a` carried both and is counted once, so "Beach" stays at 2.
    corvel_ffi_fn_method_catalog_rename_tag(c.h(), str("Summer"), str("beach"), &st);
    tags = read<std::vector<ffi::TagCount>>(corvel_ffi_fn_method_catalog_tags(c.h(), &st));
    EXPECT_EQ(tags, (std::vector<ffi::TagCount>{{"Beach", 2}}));

    // Projects: names trimmed, photos in the order first added.
    const auto project =
        read<ffi::ProjectRecord>(corvel_ffi_fn_method_catalog_create_project(c.h(), str("  Zine "), &st));
    EXPECT_EQ(project.name, "Zine");
    EXPECT_EQ(project.image_count, 0);
    corvel_ffi_fn_method_catalog_add_to_project(c.h(), str(project.id), val(Ids{a, b}), &st);
    // `a` is already in the project, so it keeps its first place and only `x` is appended: a, b,
    // x.
    corvel_ffi_fn_method_catalog_add_to_project(c.h(), str(project.id), val(Ids{x, a}), &st);
    ASSERT_EQ(st.code(), 0) << st.text();
    const auto photos =
        read<std::vector<ffi::FoundImage>>(corvel_ffi_fn_method_catalog_project_images(c.h(), str(project.id), &st));
    ASSERT_EQ(photos.size(), 3u);
    EXPECT_EQ((Ids{photos[0].image_id, photos[1].image_id, photos[2].image_id}), (Ids{a, b, x}));
    EXPECT_EQ(photos[0].folder_path, roll.folder.string());

    // One id that names no photo fails the whole call.
    corvel_ffi_fn_method_catalog_remove_from_project(c.h(), str(project.id), val(Ids{a, b, x}), &st);
    corvel_ffi_fn_method_catalog_add_to_project(c.h(), str(project.id), val(Ids{a, "nobody"}), &st);
    EXPECT_EQ(st.code(), 1);
    st.clear();
    const auto listed = read<std::vector<ffi::ProjectRecord>>(corvel_ffi_fn_method_catalog_projects(c.h(), &st));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].image_count, 0);

    // A list argument that is not a sequence of strings is refused, named.
    corvel_ffi_fn_method_catalog_add_to_project(c.h(), str(project.id), arg(hex("00 00 00 01 FF")), &st);
    EXPECT_EQ(st.code(), 2);
    EXPECT_TRUE(st.text().starts_with("Failed to convert arg 'image_ids'")) << st.text();
}

TEST(CatalogAbi, BackupIsMadeOnlyWhenDue) {
    ScratchFolder dir;
    OpenCatalog c(dir / "catalog.sqlite");
    const auto backups = dir / "Backups";
    // Gives the path of the new backup, or nullopt when none was due. Each call has its own
    // status, so the runs do not affect one another.
    const auto due = [&](std::uint32_t min_age_hours) {
        Status st;
        const auto path = read<std::optional<std::string>>(
            corvel_ffi_fn_method_catalog_backup_if_due(c.h(), str(backups.string()), 10, min_age_hours, &st));
        EXPECT_EQ(st.code(), 0) << st.text();
        return path;
    };

    // A missing folder is made, with the first backup in it.
    const auto first = due(24);
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::filesystem::exists(*first));
    EXPECT_EQ(std::filesystem::path(*first).parent_path(), backups);
    // The file name has to hold a time that backup_time can read back.
    EXPECT_TRUE(corvel_engine::catalog::backup_time(std::filesystem::path(*first).filename().string()));

    // With only a backup an hour old, 24 hours gives none and no file.
    std::filesystem::remove(*first);
    // Times are in milliseconds, so 3'600'000 is one hour.
    const std::int64_t hour_ago = corvel_engine::catalog::now() - 3'600'000;
    // The file is empty and was written just now, so its age of an hour can come from its name
    // alone.
    catalog_test::write_file(backups / corvel_engine::catalog::backup_name(hour_ago), "");
    EXPECT_EQ(due(24), std::nullopt);
    // The one entry is the planted file; a backup that was not due must leave nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(backups), std::filesystem::directory_iterator()), 1);
    // An hour is enough for a minimum age of one hour; 0 always backs up.
    EXPECT_TRUE(due(1));
    EXPECT_TRUE(due(0));
}

TEST(CatalogAbi, BackupAgeTest) {
    namespace m = corvel_engine::ffi::catalog_methods;
    // A fixed time of 100 hours keeps the limits exact and independent of the real clock.
    constexpr std::int64_t now = 100 * m::hour_ms;
    struct Case {
        std::optional<std::int64_t> last;
        std::uint32_t min_age_hours;
        bool recent;
    };
    // An age of exactly 24 hours is not recent, while one millisecond less is. A backup time 5 ms
    // ahead of now is not recent either, so a clock that was set back does not hold up backups.
    // The last case has a minimum of 4294967295 hours, about 1.5e16 ms, which needs 64-bit
    // arithmetic; with an age of 100 hours it is recent.
    for (const Case& k : {Case{std::nullopt, 24, false}, Case{now - m::hour_ms, 24, true},
                          Case{now - 24 * m::hour_ms, 24, false}, Case{now - 24 * m::hour_ms + 1, 24, true},
                          Case{now, 0, false}, Case{now + 5, 24, false}, Case{0, 0xFFFFFFFFu, true}}) {
        EXPECT_EQ(m::backup_is_recent(k.last, now, k.min_age_hours), k.recent)
            << (k.last ? *k.last : -1) << " " << k.min_age_hours;
    }
}

TEST(CatalogAbi, SmartFoldersAndTheirCounts) {
    SampleRoll roll;
    if (roll.files.size() < 3) ORVANE_SKIP_WITHOUT_TESTDATA("sample JPEG files are not present");
    ScratchFolder dir;
    OpenCatalog c(dir / "catalog.sqlite");
    Status st;

    const auto builtin = read<std::vector<ffi::SmartFolder>>(corvel_ffi_fn_func_builtin_smart_folders(&st));
    ASSERT_EQ(builtin.size(), 5u);
    // The order matters beyond this check: the rules are counted in the same order below, so
    // counts[1] belongs to "builtin.bw" and counts[4] to "builtin.three".
    const Ids expected_ids{"builtin.color", "builtin.bw", "builtin.slides", "builtin.unedited", "builtin.three"};
    for (std::size_t i = 0; i < builtin.size(); ++i) {
        EXPECT_EQ(builtin[i].id, expected_ids[i]);
        EXPECT_TRUE(builtin[i].builtin);
    }
    EXPECT_EQ(builtin[2].rule.film_types, (std::vector<ffi::FilmType>{ffi::FilmType::Slide, ffi::FilmType::Positive}));

    const auto record = read<ffi::RollRecord>(corvel_ffi_fn_method_catalog_open_roll(
        c.h(), str(roll.folder.string()), val(std::optional<std::vector<std::uint8_t>>()), &st));
    const auto images = read<std::vector<ffi::ImageRecord>>(corvel_ffi_fn_method_catalog_sync_images(
        c.h(), str(record.id), val(roll.files), val(std::vector<ffi::ImportedEdits>{}), &st));
    // This one save feeds two counts: its film type makes black and white the roll's majority, and
    // its rating of 4 puts it among three stars and up.
    save(c, images[0].id, std::string("{\"film_type\":\"black_and_white\"}"), 4, ffi::EditMark::Edited);

    // A stored folder comes back with its rule unchanged and builtin false.
    ffi::SmartFolder mine{
        "f-1",
        "  Mine ",
        {"", {ffi::FilmType::Positive, ffi::FilmType::Positive}, -1, std::string(""), std::nullopt, 7u},
        true};
    corvel_ffi_fn_method_catalog_save_smart_folder(c.h(), val(mine), &st);
    ASSERT_EQ(st.code(), 0) << st.text();
    const auto stored = read<std::vector<ffi::SmartFolder>>(corvel_ffi_fn_method_catalog_smart_folders(c.h(), &st));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "Mine");
    EXPECT_EQ(stored[0].rule, mine.rule);
    EXPECT_FALSE(stored[0].builtin);

    // Each count equals the length of the rule's photo list.
    std::vector<ffi::SmartRule> rules;
    for (const auto& f : builtin) rules.push_back(f.rule);
    // A rule with no conditions matches every photo, which makes counts[5] equal to 3.
    rules.push_back(ffi::SmartRule{});
    rules.push_back(ffi::SmartRule{"portra", {}, 0, std::nullopt, std::nullopt, std::nullopt});
    const auto counts =
        read<std::vector<std::uint32_t>>(corvel_ffi_fn_method_catalog_smart_counts(c.h(), val(rules), &st));
    ASSERT_EQ(st.code(), 0) << st.text();
    // Fatal, because the loop reads counts[i] for each rule. The counts come from one call and the
    // photo lists from one call per rule, so the two ways of applying a rule are held against each
    // other.
    ASSERT_EQ(counts.size(), rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const auto found = read<std::vector<ffi::FoundImage>>(
            corvel_ffi_fn_method_catalog_smart_images(c.h(), val(rules[i]), 1000, &st));
        EXPECT_EQ(counts[i], found.size()) << "rule " << i;
    }
    EXPECT_EQ(counts[1], 3u);  // black and white: one saved so, two by their roll's majority
    EXPECT_EQ(counts[4], 1u);  // three stars and up
    EXPECT_EQ(counts[5], 3u);  // everything

    // "builtin.color" is not among the stored folders; removing it does nothing and is no error.
    // Removing "f-1" then leaves the list empty.
    corvel_ffi_fn_method_catalog_remove_smart_folder(c.h(), str("builtin.color"), &st);
    corvel_ffi_fn_method_catalog_remove_smart_folder(c.h(), str("f-1"), &st);
    EXPECT_EQ(st.code(), 0);
    EXPECT_TRUE(read<std::vector<ffi::SmartFolder>>(corvel_ffi_fn_method_catalog_smart_folders(c.h(), &st)).empty());
}

TEST(CatalogAbi, ConcurrentReadsAndRenamesBothSucceed) {
    ScratchFolder dir;
    OpenCatalog c(dir / "catalog.sqlite");
    Status st;
    // The test makes no files for this roll, so unlike the others it needs no sample images.
    const auto record = read<ffi::RollRecord>(corvel_ffi_fn_method_catalog_open_roll(
        c.h(), str((dir / "roll").string()), val(std::optional<std::vector<std::uint8_t>>()), &st));
    // Both threads use the same catalogue, and each call clones its own reference. The lambda
    // captures `c` and `record` by reference, so they must outlive the thread; the join below sees
    // to that.
    std::thread renamer([&] {
        for (int i = 0; i < 50; ++i) {
            // Each rename has a status of its own, so the two threads do not write to a shared
            // one.
            Status s;
            corvel_ffi_fn_method_catalog_rename_roll(c.h(), str(record.id), val(std::optional<std::string>("T")),
                                                     val(std::optional<std::string>()), &s);
            EXPECT_EQ(s.code(), 0);
        }
    });
    // A read during a rename must still find exactly one roll. An EXPECT is needed here: a fatal
    // check would leave the test before the join, and destroying a thread that is still joinable
    // ends the program.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(rolls(c).size(), 1u);
    renamer.join();
    // Read after the join, when all 50 renames have finished.
    EXPECT_EQ(rolls(c)[0].title, "T");
}
