// Changes kept outside the catalogue go in once: each is written with its
// sequence number in one transaction, a number already recorded is not
// written again, and a change that fails leaves nothing of itself.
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
        roll = add_roll("/scans/Roll 1");
        image = add_images(roll, {"a.tif"}).at(0);
    }

    std::string history_rows() { return value("SELECT count(*) FROM history WHERE image_id = ?1", image); }

    std::string roll;
    std::string image;
};

}  // namespace

TEST_F(KeptChanges, AChangeGoesInOnceWithItsNumber) {
    for (int round = 0; round < 2; ++round) {
        auto begun = catalog().begin_kept_change(7);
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
    EXPECT_EQ(value("SELECT group_concat(sequence) FROM kept_changes"), "7");
    EXPECT_EQ(catalog().last_kept_change().value_or(0), 7u);
}

TEST_F(KeptChanges, AFailedChangeLeavesNothingAndNoNumber) {
    ASSERT_TRUE(catalog().begin_kept_change(9).value_or(false));
    ASSERT_TRUE(catalog().save_image_marked(image, std::nullopt, 5, std::nullopt, cat::EditMark::Keep));
    // A save of an image the catalogue doesn't have fails on its history row.
    EXPECT_FALSE(catalog().save_image_marked("no-such-image", std::nullopt, 1, std::nullopt, cat::EditMark::Keep));
    ASSERT_TRUE(catalog().end_kept_change(false));
    EXPECT_EQ(history_rows(), "0");
    EXPECT_EQ(value("SELECT rating FROM images WHERE id = ?1", image), "0");
    EXPECT_EQ(value("SELECT count(*) FROM kept_changes"), "0");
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
