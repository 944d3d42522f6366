// The catalogue and the folder index through the client, against the real
// engine library, each test in a scratch folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Scratch.h"
#include "client/Catalog.h"
#include "client/Engine.h"
#include "client/FolderIndex.h"

namespace {

using namespace ClientTest;
using namespace CorvelCore;
namespace fs = std::filesystem;

// A catalogue in a scratch folder with one roll of three files on disk.
class ClientCatalog : public ::testing::Test {
  protected:
    void SetUp() override {
        // The files hold short, distinct texts rather than pictures, which is enough for
        // registering and hashing them but not for decoding.
        for (const char* name : {"frame1.tif", "frame2.tif", "frame3.tif"}) {
            writeFile(rollFolder() / name, std::string("scan ") + name);
        }
        roll = catalog.openRoll(rollFolder().string(), std::nullopt);
        images = catalog.syncImages(roll.id, {"frame1.tif", "frame2.tif", "frame3.tif"}, {});
        // Tests index the three records without checking. A fatal failure in `SetUp` keeps the
        // test body from running.
        ASSERT_EQ(images.size(), 3u);
    }

    fs::path rollFolder() const { return dir / "2024 Holiday Portra 400"; }
    std::vector<std::string> imageIds() const {
        std::vector<std::string> ids;
        for (const ImageRecord& image : images) ids.push_back(image.id);
        return ids;
    }

    // Has to stay above the catalogue: members are built in this order and destroyed in reverse,
    // so the folder exists when the catalogue opens and is removed only after the catalogue has
    // closed.
    ScratchFolder dir;
    // The "Catalog" folder isn't made beforehand, so opening has to create it.
    Catalog catalog = Catalog::open((dir / "Catalog" / "Orvane.catalog").string(), "test-device");
    RollRecord roll;
    std::vector<ImageRecord> images;
};

// Hands the error back for closer checks. If nothing is thrown, the test is marked as failed and a
// placeholder is returned so that the caller can carry on; other exceptions pass through.
template <class F>
CorvelError thrownBy(F&& body) {
    try {
        body();
    } catch (const CorvelError& e) {
        return e;
    }
    ADD_FAILURE() << "nothing was thrown";
    return CorvelError(CorvelError::Kind::Decode, "");
}

TEST_F(ClientCatalog, RollsAndImagesAreRegisteredAndReconciled) {
    EXPECT_EQ(roll.folderPath, rollFolder().string());
    EXPECT_EQ(roll.folderBookmark, std::nullopt);
    EXPECT_EQ(images[0].fileName, "frame1.tif");
    EXPECT_FALSE(images[0].edited);

    // A bookmark given replaces the stored one; none keeps it.
    const Bytes bookmark{1, 2, 3};
    EXPECT_EQ(catalog.openRoll(rollFolder().string(), bookmark).folderBookmark, bookmark);
    EXPECT_EQ(catalog.openRoll(rollFolder().string(), std::nullopt).folderBookmark, bookmark);
    // Opening a folder again finds its roll instead of adding a second one.
    EXPECT_EQ(catalog.openRoll(rollFolder().string(), std::nullopt).id, roll.id);

    const std::vector<RollRecord> rolls = catalog.rolls();
    ASSERT_EQ(rolls.size(), 1u);
    EXPECT_EQ(rolls[0].imageCount, 3);

    // A new file arrives with edits from a sidecar; known files keep theirs.
    writeFile(rollFolder() / "frame4.tif", "scan 4");
    const std::string warm = settingsToJson(defaultSettings());
    // The answer covers just the names passed, in the order passed. frame1.tif is already known,
    // so its imported rating of 5 is ignored and 0 stays; frame2 and frame3 aren't named but
    // remain in the roll, which makes four.
    const std::vector<ImageRecord> synced = catalog.syncImages(
        roll.id, {"frame4.tif", "frame1.tif"},
        {ImportedEdits{"frame4.tif", warm, 4, "red"}, ImportedEdits{"frame1.tif", warm, 5, std::nullopt}});
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_EQ(synced[0].fileName, "frame4.tif");
    EXPECT_EQ(synced[0].rating, 4);
    EXPECT_EQ(synced[0].label, "red");
    EXPECT_EQ(synced[1].id, images[0].id);
    EXPECT_EQ(synced[1].rating, 0);
    EXPECT_EQ(catalog.rollImages(roll.id).size(), 4u);

    catalog.renameRoll(roll.id, "Lisbon", "Kodak Portra 400");
    EXPECT_EQ(catalog.rolls()[0].title, "Lisbon");
    catalog.setRollDetails(roll.id, R"({"camera":"F3"})");
    EXPECT_EQ(catalog.rolls()[0].detailsJson, R"({"camera":"F3"})");
    catalog.setRollDetails(roll.id, std::nullopt);
    EXPECT_EQ(catalog.rolls()[0].detailsJson, std::nullopt);

    // This folder is never created: relocating records the new path without asking for it to
    // exist.
    const fs::path moved = dir / "moved";
    catalog.relocateRoll(roll.id, moved.string(), std::nullopt);
    EXPECT_EQ(catalog.rolls()[0].folderPath, moved.string());
    // Takes the roll out of the catalogue alone; the scans on disk stay, as the last check shows.
    catalog.removeRoll(roll.id);
    EXPECT_TRUE(catalog.rolls().empty());
    EXPECT_TRUE(fs::exists(rollFolder() / "frame1.tif"));
}

TEST_F(ClientCatalog, SavesMakeHistoryWithNamedVersions) {
    ConversionSettings settings = defaultSettings();
    // A record read in `SetUp`, which later saves don't update. Its id stays good, but current
    // values have to be read from the catalogue again.
    const ImageRecord& image = images[1];
    catalog.saveImage(image.id, settingsToJson(settings), 2, std::nullopt, EditMark::keep);
    settings.exposure = 1.0f;
    catalog.saveImage(image.id, settingsToJson(settings), 3, "green", EditMark::edited);

    const std::vector<HistoryEntry> history = catalog.history(image.id);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].rating, 3);  // newest first
    EXPECT_EQ(history[0].label, "green");
    EXPECT_EQ(settingsFromJson(*history[0].settingsJson)->exposure, 1.0f);
    // Older settings first, then newer. Exposure is the one value that differs between the two
    // saves, hence one change.
    EXPECT_EQ(settingsChanges(history[1].settingsJson, history[0].settingsJson).size(), 1u);

    const ImageRecord saved = catalog.rollImages(roll.id)[1];
    EXPECT_TRUE(saved.edited);
    EXPECT_EQ(saved.rating, 3);
    // The settings are the ones already stored, so it is the mark alone that clears the edited
    // flag.
    catalog.saveImage(image.id, saved.settingsJson, 3, "green", EditMark::unedited);
    EXPECT_FALSE(catalog.rollImages(roll.id)[1].edited);

    // Entry 1 is the older of the two saves. It is read back with `back()`, because the list runs
    // from newest to oldest and a later save can't move it from the end.
    catalog.nameVersion(history[1].id, "First look");
    EXPECT_EQ(catalog.history(image.id).back().name, "First look");
    // A name of spaces alone counts as none and removes the old one; notes behave the same way
    // further down.
    catalog.nameVersion(history[1].id, "   ");
    EXPECT_EQ(catalog.history(image.id).back().name, std::nullopt);

    catalog.setImageNotes(image.id, "dust on the left");
    EXPECT_EQ(catalog.rollImages(roll.id)[1].notes, "dust on the left");
    EXPECT_EQ(catalog.findImages("dust", 10).size(), 1u);
    catalog.setImageNotes(image.id, " ");
    EXPECT_EQ(catalog.rollImages(roll.id)[1].notes, std::nullopt);
}

TEST_F(ClientCatalog, ARefusedRenameThrowsTheCatalogueSentenceAndChangesNothing) {
    // The first rename would be fine on its own, but the second wants a name that the third image
    // holds and keeps. Neither may be carried out, so frame1.tif has to keep its name.
    const CorvelError error = thrownBy([&] {
        catalog.renameImages({ImageRename{images[0].id, "renamed.tif"}, ImageRename{images[1].id, "frame3.tif"}});
    });
    EXPECT_EQ(error.kind(), CorvelError::Kind::Catalog);
    EXPECT_TRUE(error.message().starts_with("catalog: ")) << error.message();
    EXPECT_EQ(catalog.rollImages(roll.id)[0].fileName, "frame1.tif");

    // The object stays usable, and an empty list is no change.
    catalog.renameImages({});
    // The roll now lists frame2.tif, frame3.tif and renamed.tif, which puts the renamed image at
    // index 2.
    catalog.renameImages({ImageRename{images[0].id, "renamed.tif"}});
    EXPECT_EQ(catalog.rollImages(roll.id)[2].fileName, "renamed.tif");  // by file name
}

TEST(ClientCatalogOpen, AFileThatIsNoCatalogueThrows) {
    const ScratchFolder dir;
    // The file exists but holds plain text, so opening must fail with an error rather than start a
    // new catalogue over it.
    writeFile(dir / "text.catalog", std::string(4096, 'x'));
    const CorvelError error = thrownBy([&] { (void)Catalog::open((dir / "text.catalog").string(), "d"); });
    EXPECT_EQ(error.kind(), CorvelError::Kind::Catalog);
    EXPECT_FALSE(error.message().empty());
}

TEST_F(ClientCatalog, TagsAreAddedRenamedMergedAndRemoved) {
    const std::vector<std::string> ids = imageIds();
    // The next call's "family" joins the "Family" added here, since case doesn't matter and the
    // first spelling stays. A tag given to no images isn't created, so two tags remain.
    catalog.addTags({ids[0], ids[1]}, {"beach", "Family"});
    catalog.addTags({ids[2]}, {"family"});
    catalog.addTags({}, {"unused"});
    std::vector<TagCount> tags = catalog.tags();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].name, "beach");
    EXPECT_EQ(tags[0].count, 2);

    EXPECT_EQ(catalog.rollTags(roll.id).size(), 3u);
    EXPECT_EQ(catalog.tagsForImages({ids[2]}).at(0).tags, std::vector<std::string>{"Family"});
    EXPECT_EQ(catalog.findTaggedImages("beach", 10).size(), 2u);

    // Two images carry both tags and one carries only the family tag. After the merge each image
    // counts once, so the total is 3, not 2 + 3 = 5.
    catalog.renameTag("beach", "FAMILY");  // merges into the existing tag
    tags = catalog.tags();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].count, 3);

    // Uses the name as the catalogue returns it, so the test doesn't rest on which spelling
    // survived the merge.
    catalog.removeTags(ids, {tags[0].name});
    EXPECT_TRUE(catalog.tags().empty());
    catalog.addTags({ids[0]}, {"gone"});
    catalog.deleteTag("gone");
    // An image without tags gets no entry at all, rather than an entry with an empty list.
    EXPECT_TRUE(catalog.tagsForImages({ids[0]}).empty());
}

TEST_F(ClientCatalog, ProjectsHoldImagesInTheOrderAdded) {
    const ProjectRecord project = catalog.createProject("Book");
    EXPECT_EQ(project.imageCount, 0);
    ASSERT_EQ(catalog.projects().size(), 1u);

    const std::vector<std::string> ids = imageIds();
    catalog.addToProject(project.id, {ids[2], ids[0]});
    // The first id is already in the project and keeps its place; only the new one is appended.
    // The order becomes third, first, second image.
    catalog.addToProject(project.id, {ids[0], ids[1]});
    std::vector<std::string> order;
    for (const FoundImage& found : catalog.projectImages(project.id)) order.push_back(found.imageId);
    EXPECT_EQ(order, (std::vector{ids[2], ids[0], ids[1]}));

    catalog.removeFromProject(project.id, {ids[0]});
    catalog.renameProject(project.id, "Album");
    EXPECT_EQ(catalog.projects()[0].name, "Album");
    EXPECT_EQ(catalog.projects()[0].imageCount, 2);
    // Removing a project leaves its images in their roll.
    catalog.removeProject(project.id);
    EXPECT_TRUE(catalog.projects().empty());
    EXPECT_EQ(catalog.rollImages(roll.id).size(), 3u);
}

TEST_F(ClientCatalog, PresetsAndSmartFoldersAreStoredAndReplaced) {
    Preset preset = makePreset("6f1c2a52-1111-4c4b-9a55-0a0b0c0d0e0f", "Warm", defaultSettings(), {PresetGroup::tone});
    catalog.savePreset(preset);
    // The renamed copy keeps the preset's id, so saving it replaces the stored one. Smart folders
    // follow the same rule below, with "folder-1" saved twice.
    catalog.savePreset(renamedPreset(preset, "Warmer"));
    ASSERT_EQ(catalog.presets().size(), 1u);
    EXPECT_EQ(catalog.presets()[0].name, "Warmer");
    catalog.removePreset(preset.id);
    EXPECT_TRUE(catalog.presets().empty());

    const SmartRule fourStars{.query = "", .filmTypes = {}, .minRating = 4, .label = std::nullopt,
                              .edited = std::nullopt, .addedWithinDays = std::nullopt};
    // Sets no condition and so matches all three images, whatever their rating.
    const SmartRule everything{.query = "", .filmTypes = {}, .minRating = 0, .label = std::nullopt,
                               .edited = std::nullopt, .addedWithinDays = std::nullopt};
    catalog.saveSmartFolder(SmartFolder{"folder-1", "Best", fourStars, false});
    catalog.saveSmartFolder(SmartFolder{"folder-1", "Best of all", fourStars, false});
    const std::vector<SmartFolder> folders = catalog.smartFolders();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0].name, "Best of all");
    EXPECT_TRUE(folders[0].rule == fourStars);

    catalog.saveImage(images[0].id, std::nullopt, 5, std::nullopt, EditMark::keep);
    EXPECT_TRUE(catalog.smartCounts({}).empty());
    // One count per rule, in the order asked, with a repeated rule answered again. One image has 5
    // stars and the others none, so four stars gives 1 and no condition gives 3.
    EXPECT_EQ(catalog.smartCounts({fourStars, everything, fourStars}), (std::vector<std::uint32_t>{1, 3, 1}));
    EXPECT_EQ(catalog.smartImages(everything, 2).size(), 2u);
    catalog.removeSmartFolder("folder-1");
    EXPECT_TRUE(catalog.smartFolders().empty());
}

TEST_F(ClientCatalog, MixedRollsAreThoseWithoutAMajorityFilmType) {
    const std::vector<std::string> ids = imageIds();
    // Types go with ids by position, and the third id has none here. One slide, one black and
    // white and one unknown make no majority; once the third is a slide as well, two of three
    // decide it.
    catalog.setGuessedFilmTypes({ids[0], ids[1], ids[2]}, {FilmType::slide, FilmType::blackAndWhite});
    EXPECT_EQ(catalog.mixedRollIds(), std::vector{roll.id});
    EXPECT_EQ(catalog.rolls()[0].filmType, std::nullopt);
    catalog.setGuessedFilmTypes({ids[2]}, {FilmType::slide});
    EXPECT_TRUE(catalog.mixedRollIds().empty());
    EXPECT_EQ(catalog.rolls()[0].filmType, FilmType::slide);
}

TEST_F(ClientCatalog, BackupsFingerprintsAndCheckpoints) {
    catalog.checkpoint();
    const fs::path backups = dir / "Backups";
    // An interval of 0 makes a backup due at once. The second request, with 24, comes right after
    // it and finds nothing due.
    const std::optional<std::string> written = catalog.backupIfDue(backups.string(), 5, 0);
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(fs::exists(*written));
    EXPECT_EQ(catalog.backupIfDue(backups.string(), 5, 24), std::nullopt);

    // C++ doesn't fix which of the two calls runs first. The sum is 3 either way, because a file
    // hashed by one isn't counted again by the other.
    EXPECT_EQ(catalog.fillContentHashes(roll.id) + catalog.fillContentHashes(std::nullopt), 3u);
    EXPECT_EQ(catalog.fillContentHashes(std::nullopt), 0u);
}

TEST_F(ClientCatalog, CalibrationsRefuseAShotThatIsNoBlank) {
    EXPECT_TRUE(catalog.flatFields().empty());
    // frame1.tif holds text, not a picture. The refusal may come from decoding or from the
    // calibration check, so both kinds are accepted; what matters is that nothing is stored.
    const CorvelError error =
        thrownBy([&] { (void)catalog.addFlatField((rollFolder() / "frame1.tif").string(), "Light box"); });
    EXPECT_TRUE(error.kind() == CorvelError::Kind::Decode || error.kind() == CorvelError::Kind::Calibration)
        << error.errorDescription();
    EXPECT_TRUE(catalog.flatFields().empty());
    // Removing an unknown id is no error.
    catalog.removeCalibration("no-such-calibration");
}

// ---- Folder index ----------------------------------------------------------

// A wide tree of folders, each with one scan.
void makeTree(const fs::path& root, int folders) {
    for (int i = 0; i < folders; ++i) {
        // Fifty rolls share a group: number 120 goes to group2/roll120, since 120 / 50 is 2 in
        // whole numbers.
        const fs::path folder = root / ("group" + std::to_string(i / 50)) / ("roll" + std::to_string(i));
        writeFile(folder / ("frame" + std::to_string(i) + ".nef"), "x");
    }
}

TEST_F(ClientCatalog, FolderSearchFindsScansOnDiskAndInTheCatalogue) {
    makeTree(dir / "disk", 3);
    // The extension is given in capitals while the files end in .nef; they are still found, so
    // case doesn't matter.
    const FolderIndex index = FolderIndex::open((dir / "index" / "folders.sqlite").string(), {"NEF", "tif"});
    EXPECT_FALSE(index.covers(dir.path().string()));
    EXPECT_EQ(index.progress(), 0u);

    const IndexRefresh first = index.refresh(dir.path().string());
    EXPECT_FALSE(first.cancelled);
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(index.progress(), first.folders);
    EXPECT_TRUE(index.covers(dir.path().string()));
    const IndexRefresh again = index.refresh(dir.path().string());
    // Nothing changed on disk in between, so the second refresh doesn't have to list a single
    // folder again.
    EXPECT_EQ(again.relisted, 0u);
    EXPECT_FALSE(again.changed);

    // The rating marks this image so that it can be picked out of the hits, where the scans found
    // on disk alone have an empty image id.
    catalog.saveImage(images[0].id, std::nullopt, 4, std::nullopt, EditMark::keep);
    const std::vector<FoundImage> hits = catalog.findInFolder(index, dir.path().string(), "frame", 100);
    ASSERT_EQ(hits.size(), 6u);  // three on disk only, three in the catalogue, each once
    const auto known = std::find_if(hits.begin(), hits.end(), [](const FoundImage& f) { return f.rating == 4; });
    // Fatal on purpose of the next line, which reads through the iterator and must not do so at
    // the end of the list.
    ASSERT_NE(known, hits.end());
    EXPECT_EQ(known->imageId, images[0].id);
    EXPECT_EQ(std::count_if(hits.begin(), hits.end(), [](const FoundImage& f) { return f.imageId.empty(); }), 3);
    EXPECT_EQ(catalog.findInFolder(index, dir.path().string(), "frame", 2).size(), 2u);
    EXPECT_TRUE(index.covers(dir.path().string()));  // still usable
}

TEST(ClientFolderIndex, ACancelledRefreshReportsCancelledAndKeepsWhatItRead) {
    const ScratchFolder dir;
    const fs::path root = dir / "scans";
    // Enough folders that the walk should still be running when it is cancelled. Should it end
    // first, the assertion after the join says so.
    constexpr int folders = 3000;
    makeTree(root, folders);
    const FolderIndex index = FolderIndex::open((dir / "index.sqlite").string(), {"nef"});
    index.cancel();  // with no refresh running: no effect on the next one

    // Atomic because the worker sets it while this thread polls it. The result beside it is a
    // plain value and may be read only after the join.
    std::atomic<bool> finished = false;
    IndexRefresh stopped{};
    std::thread worker([&] {
        stopped = index.refresh(root.string());
        finished = true;
    });
    std::uint64_t last = 0;
    while (!finished) {
        const std::uint64_t now = index.progress();
        // Progress may stand still between two looks but must not go back.
        EXPECT_GE(now, last);
        last = now;
        // Waits for some folders to be read, so that the cancelled run leaves work behind for the
        // next refresh to build on.
        if (now >= 20) {
            index.cancel();
            break;
        }
        std::this_thread::yield();
    }
    worker.join();
    ASSERT_TRUE(stopped.cancelled) << "the walk ended before it could be cancelled";
    EXPECT_LT(stopped.folders, static_cast<std::uint64_t>(folders));
    EXPECT_GE(stopped.relisted, 1u);
    EXPECT_EQ(index.progress(), stopped.folders);

    // The earlier cancel must not carry over: this refresh runs to its end.
    const IndexRefresh full = index.refresh(root.string());
    EXPECT_FALSE(full.cancelled);
    EXPECT_GT(full.folders, stopped.folders);
    // Folders read before the cancel aren't listed again. Say 25 were read then and 3060 are found
    // now: at most 3035 may be listed.
    EXPECT_LE(full.relisted, full.folders - stopped.relisted);
}

TEST(ClientFolderIndex, AnIndexThatCannotBeMadeThrows) {
    const ScratchFolder dir;
    writeFile(dir / "file", "x");  // where the index's folder would have to be
    // A plain file stands where a parent folder is needed, so the folders leading to the index
    // can't be created.
    const CorvelError error =
        thrownBy([&] { (void)FolderIndex::open((dir / "file" / "sub" / "index.sqlite").string(), {}); });
    EXPECT_EQ(error.kind(), CorvelError::Kind::Catalog);
    EXPECT_FALSE(error.message().empty());
}

TEST(ClientFolderIndex, AForeignFileAtTheIndexPathIsRefusedAndKeptIntact) {
    const ScratchFolder dir;
    const std::string notes = "my notes, not an index";
    writeFile(dir / "index.sqlite", notes);
    const CorvelError error = thrownBy([&] { (void)FolderIndex::open((dir / "index.sqlite").string(), {"nef"}); });
    EXPECT_EQ(error.kind(), CorvelError::Kind::Catalog);
    // Compares the content, so a refusal that had already emptied or overwritten the file would be
    // caught.
    EXPECT_EQ(readFile(dir / "index.sqlite"), notes);
}

}  // namespace
