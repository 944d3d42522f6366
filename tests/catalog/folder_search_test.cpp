// "This folder and below": the index's own search by name, folder, year and
// film stock, and its merge with the catalogue's library search.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/folder_index.hpp"
#include "catalog/found_image.hpp"
#include "catalog_suite.hpp"
#include "engine/stock/stock.hpp"

namespace catalog_test {
namespace {

namespace fs = std::filesystem;
namespace fi = cat::folder_index;
using Names = std::vector<std::string>;

const std::vector<std::string> scan_types{"nef", "tif"};

std::optional<std::string> stock_of_folder(std::string_view folder) {
    return corvel_engine::stock::film_stock_name(folder);
}

// A scan tree on disk, indexed. "Café" in the catalogue is composed; on
// disk the last file's name is decomposed.
//   Scans/19-05 Trip HP5/IMG_2.tif, IMG_10.tif, caf<e + U+0301>.nef
//   Scans/Other/IMG_1.NEF, Z.tif, a.tif
//   Scans2/IMG_3.nef                (beside the root, not under it)
class FolderSearch : public CatalogSuite {
  protected:
    void SetUp() override {
        CatalogSuite::SetUp();
        root = (scratch / "Scans").native();
        trip = root + "/19-05 Trip HP5";
        other = root + "/Other";
        for (const auto& [folder, names] : std::vector<std::pair<std::string, Names>>{
                 {trip, {"IMG_2.tif", "IMG_10.tif", "cafe\xcc\x81.nef"}},
                 {other, {"IMG_1.NEF", "Z.tif", "a.tif"}},
                 {(scratch / "Scans2").native(), {"IMG_3.nef"}}}) {
            fs::create_directories(folder);
            for (const auto& name : names) write_file(fs::path(folder) / name, "x");
        }
        auto opened = fi::FolderIndex::in_memory(scan_types);
        ASSERT_TRUE(opened);
        index.emplace(std::move(*opened));
        ASSERT_TRUE(index->refresh(scratch.path().native()));
    }

    Names on_disk(std::string_view query, std::size_t limit = 100) {
        auto found = index->find(root, query, limit, stock_of_folder);
        EXPECT_TRUE(found) << found.error().text();
        Names names;
        for (const auto& file : found.value_or(std::vector<fi::IndexedFile>{})) names.push_back(file.name);
        return names;
    }

    std::vector<cat::FoundImage> merged(std::string_view query, std::size_t limit = 100) {
        auto found = catalog().find_in_folder(*index, root, query, limit, stock_of_folder);
        EXPECT_TRUE(found) << found.error().text();
        return found.value_or(std::vector<cat::FoundImage>{});
    }

    ScratchFolder scratch;
    std::string root, trip, other;
    std::optional<fi::FolderIndex> index;
};

TEST_F(FolderSearch, IndexMatchesNamesFoldersYearsAndStocks) {
    struct Case {
        std::string_view query;
        Names names;
    };
    const Case cases[] = {
        {"2019", {"IMG_10.tif", "IMG_2.tif", "cafe\xcc\x81.nef"}},  // the year "19-05" stands for
        {"ilford img", {"IMG_10.tif", "IMG_2.tif"}},                 // the stock "HP5" names
        {"scans nef", {"cafe\xcc\x81.nef", "IMG_1.NEF"}},           // the root's own name, any case
        {"CAFÉ", {"cafe\xcc\x81.nef"}},                            // folded, accents drop in both forms
        {"cafe other", {}},
        {"  ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(on_disk(c.query), c.names) << c.query;
    EXPECT_EQ(on_disk("img", 0), Names{});
    EXPECT_EQ(on_disk("img", 2), (Names{"IMG_10.tif", "IMG_2.tif"}));
}

TEST_F(FolderSearch, MergeGivesOneRecordPerComposedIdentity) {
    const auto roll = add_roll(trip);
    const auto ids = add_images(roll, {"café.nef", "IMG_2.tif"});
    run("UPDATE images SET rating = 4 WHERE id = ?1", ids[1]);
    mark_missing(ids[0]);
    const auto beside = add_roll((scratch / "Scans2").native());
    add_images(beside, {"IMG_3.nef"});

    const auto found = merged("img");
    std::vector<std::pair<std::string, std::string>> listed;
    for (const auto& image : found) listed.emplace_back(image.file_name, image.image_id);
    // Byte order: IMG_10 before IMG_2; Scans2 is outside the root.
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                          {"IMG_10.tif", ""}, {"IMG_2.tif", ids[1]}, {"IMG_1.NEF", ""}}));
    EXPECT_EQ(found[1].rating, 4);
    EXPECT_EQ(found[0].roll_id, "");
    EXPECT_FALSE(found[0].settings_json);

    // The missing image, decomposed on disk, comes once with its record.
    const auto cafe = merged("caf");
    ASSERT_EQ(cafe.size(), 1U);
    EXPECT_EQ(cafe[0].image_id, ids[0]);
    EXPECT_EQ(cafe[0].file_name, "café.nef");

    EXPECT_TRUE(merged("img", 0).empty());
    EXPECT_EQ(merged("img", 2).size(), 2U);
}

TEST_F(FolderSearch, ImagesUnderAFolderTestWholeComponents) {
    add_images(add_roll(trip), {"IMG_2.tif"});
    add_images(add_roll(root + "x"), {"IMG_9.tif"});
    auto under = catalog().images_under(root + "/");
    ASSERT_TRUE(under);
    ASSERT_EQ(under->size(), 1U);
    EXPECT_EQ((*under)[0].folder_path, trip);
}

}  // namespace
}  // namespace catalog_test
