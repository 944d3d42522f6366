// Changes kept outside the catalogue go in once: each is written with its
// own id in one transaction, an id already recorded (or the number an older
// build gave the change) is not written again, and a change that fails
// leaves nothing of itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/saves.hpp"
#include "catalog/tags.hpp"
#include "catalog_suite.hpp"

namespace cat = corvel_engine::catalog;

namespace {

class KeptChanges : public catalog_test::CatalogSuite {
  protected:
    void SetUp() override {
        CatalogSuite::SetUp();
        run("DELETE FROM kept_changes");
        run("DELETE FROM applied_changes");
        roll = add_roll("/scans/Roll 1");
        image = add_images(roll, {"a.tif"}).at(0);
    }

    std::string history_rows() { return value("SELECT count(*) FROM history WHERE image_id = ?1", image); }

    std::string roll;
    std::string image;
};

}  // namespace

const std::string first_id = "6f1c2b9e-3d4a-4e5f-8a7b-1c2d3e4f5a6b";
const std::string second_id = "0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d";

TEST_F(KeptChanges, AChangeGoesInOnceWithItsId) {
    for (int round = 0; round < 2; ++round) {
        auto begun = catalog().begin_kept_change(first_id, 0);
        ASSERT_TRUE(begun) << begun.error().text();
        if (round == 1) {
            // Read again after a process ended before it forgot the change.
            EXPECT_FALSE(*begun);
            break;
        }
        ASSERT_TRUE(*begun);
        // The catalogue's own operations join the change's transaction.
        ASSERT_TRUE(catalog().save_image_marked(image, std::nullopt, 3, std::nullopt, cat::EditMark::Keep));
        const std::vector<std::string> names{"beach"};
        const std::vector<std::string> ids{image};
        ASSERT_TRUE(catalog().add_tags(ids, names));
        ASSERT_TRUE(catalog().end_kept_change(true));
    }
    EXPECT_EQ(history_rows(), "1");
    EXPECT_EQ(value("SELECT rating FROM images WHERE id = ?1", image), "3");
    EXPECT_EQ(value("SELECT group_concat(id) FROM applied_changes"), first_id);
    EXPECT_EQ(value("SELECT count(*) FROM kept_changes"), "0");
    // Another change is another id, whatever number it may have had.
    ASSERT_TRUE(catalog().begin_kept_change(second_id, 0).value_or(false));
    ASSERT_TRUE(catalog().end_kept_change(true));
    EXPECT_EQ(value("SELECT count(*) FROM applied_changes"), "2");
}

// A change an older build numbered, and recorded by its number, is in.
TEST_F(KeptChanges, AChangeRecordedByTheNumberOfAnOlderBuildIsIn) {
    run("INSERT INTO kept_changes (sequence, applied_at) VALUES (7, 1)");
    auto begun = catalog().begin_kept_change(first_id, 7);
    ASSERT_TRUE(begun) << begun.error().text();
    EXPECT_FALSE(*begun);
    auto other = catalog().begin_kept_change(second_id, 8);
    ASSERT_TRUE(other) << other.error().text();
    EXPECT_TRUE(*other);
    ASSERT_TRUE(catalog().end_kept_change(true));
    EXPECT_EQ(value("SELECT group_concat(id) FROM applied_changes"), second_id);
}

TEST_F(KeptChanges, AChangeWithoutAnIdIsRefused) {
    EXPECT_FALSE(catalog().begin_kept_change("", 0));
    EXPECT_TRUE(catalog().save_image_marked(image, std::nullopt, 2, std::nullopt, cat::EditMark::Keep));
}

TEST_F(KeptChanges, AFailedChangeLeavesNothingAndNoNumber) {
    ASSERT_TRUE(catalog().begin_kept_change(first_id, 0).value_or(false));
    ASSERT_TRUE(catalog().save_image_marked(image, std::nullopt, 5, std::nullopt, cat::EditMark::Keep));
    // A save of an image the catalogue doesn't have fails on its history row.
    EXPECT_FALSE(catalog().save_image_marked("no-such-image", std::nullopt, 1, std::nullopt, cat::EditMark::Keep));
    ASSERT_TRUE(catalog().end_kept_change(false));
    EXPECT_EQ(history_rows(), "0");
    EXPECT_EQ(value("SELECT rating FROM images WHERE id = ?1", image), "0");
    EXPECT_EQ(value("SELECT count(*) FROM applied_changes"), "0");
    // The connection is everyone's again.
    EXPECT_TRUE(catalog().save_image_marked(image, std::nullopt, 2, std::nullopt, cat::EditMark::Keep));
    EXPECT_EQ(value("SELECT rating FROM images WHERE id = ?1", image), "2");
}

TEST_F(KeptChanges, AbsentImagesAreNamed) {
    const std::vector<std::string> asked{image, "gone"};
    EXPECT_EQ(catalog().absent_images(asked).value_or(std::vector<std::string>{}), std::vector<std::string>{"gone"});
}

TEST_F(KeptChanges, TheIdentityIsMadeOnceAndKept) {
    const auto identity = catalog().identity();
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->size(), 36u);
    EXPECT_EQ(catalog().identity().value_or(""), *identity);
}
