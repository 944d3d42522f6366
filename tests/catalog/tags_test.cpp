/*
 * Checks how tags are matched, linked to images, renamed, merged, swept and searched. Each test
 * starts from one roll of four untagged images, changes tags through the catalog and then compares
 * either the listed counts or the raw tables. Many tests first set modified_at to 1 by SQL, so
 * that a later value other than 1 shows which images a call has stamped. Adding and removing tags
 * stamps the named images, while renaming and deleting a tag doesn't.
 */
#include "catalog/tags.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalog_suite.hpp"

namespace cat = corvel_engine::catalog;

namespace {

using Names = std::vector<std::string>;

class Tags : public catalog_test::CatalogSuite {
  protected:
    // The base must be set up first, because adding the roll and images needs its catalog. The ids
    // come back in the order of the file names, so index 0 is "a" and index 3 is "d".
    void SetUp() override {
        CatalogSuite::SetUp();
        roll = add_roll("/scans/Roll 1");
        ids = add_images(roll, {"a", "b", "c", "d"});
    }

    std::vector<cat::TagCount> tags() {
        auto listed = catalog().tags();
        EXPECT_TRUE(listed) << listed.error().text();
        // On an error the failure is already recorded, and an empty list lets the test go on
        // without reading a missing value.
        return listed.value_or(std::vector<cat::TagCount>{});
    }

    // The ids in `ids` of `which` (indexes).
    Names pick(std::initializer_list<int> which) const {
        Names out;
        // at() throws on an index outside the four images instead of reading past the end.
        for (const int k : which) out.push_back(ids.at(static_cast<std::size_t>(k)));
        return out;
    }

    std::string roll;
    Names ids;
};

}  // namespace

TEST_F(Tags, ANameInAnotherAsciiCaseIsTheSameTag) {
    ASSERT_TRUE(catalog().add_tags(pick({0, 1}), Names{" Portra\t"}));
    ASSERT_TRUE(catalog().add_tags(pick({2}), Names{"portra", "Ärger"}));
    ASSERT_TRUE(catalog().add_tags(pick({3}), Names{"ärger"}));  // not an ASCII case
    // Portra counts 3: images a and b from the first call and c through "portra". The spelling
    // that came first is kept, without its surrounding blanks. Only ASCII letters are matched
    // across case, so "Ärger" and "ärger" remain two tags.
    EXPECT_EQ(tags(), (std::vector<cat::TagCount>{{"Portra", 3}, {"Ärger", 1}, {"ärger", 1}}));
}

TEST_F(Tags, BlankNamesAndNoImagesWriteNothing) {
    run("UPDATE images SET modified_at = 1");
    // The second name holds only a space, a no-break space and a tab, and counts as blank like the
    // empty one. Image a must not be stamped either.
    ASSERT_TRUE(catalog().add_tags(pick({0}), Names{"", " \u00A0\t"}));
    ASSERT_TRUE(catalog().add_tags(Names{}, Names{"Portra"}));
    EXPECT_EQ(value("SELECT count(*) FROM tags"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM images WHERE modified_at <> 1"), "0");
}

TEST_F(Tags, AddingAgainKeepsTheLinkButStampsTheImage) {
    ASSERT_TRUE(catalog().add_tags(pick({0}), Names{"street"}));
    run("UPDATE image_tags SET added_at = 1");
    run("UPDATE images SET modified_at = 1, device_id = 'elsewhere'");
    // Both spellings mean the tag that is already there, so the existing link keeps its added_at
    // of 1 and no second link appears. The image still gets a new time and this device's id.
    ASSERT_TRUE(catalog().add_tags(pick({0}), Names{"Street", "street"}));
    EXPECT_EQ(rows("SELECT added_at FROM image_tags"), Names{"1"});
    EXPECT_EQ(rows("SELECT modified_at > 1, device_id FROM images WHERE id = ?1", ids[0]), Names{"1|test-device"});
}

TEST_F(Tags, AddingToAnUnknownImageKeepsNothingOfTheCall) {
    // The first id is valid, so a call that worked image by image would leave a tag and a link
    // behind. Both tables must be empty: the call takes effect as a whole or not at all.
    EXPECT_FALSE(catalog().add_tags(Names{ids[0], "no-such-image"}, Names{"street"}));
    EXPECT_EQ(value("SELECT count(*) FROM tags"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM image_tags"), "0");
}

TEST_F(Tags, RemovingSweepsEveryTagLeftWithoutImages) {
    ASSERT_TRUE(catalog().add_tags(pick({0, 1}), Names{"street", "night"}));
    run("UPDATE images SET modified_at = 1");
    // Image a loses the tag and c never had it, but b still carries it, so "night" survives with a
    // count of 1.
    ASSERT_TRUE(catalog().remove_tags(pick({0, 2}), Names{" NIGHT "}));
    EXPECT_EQ(tags(), (std::vector<cat::TagCount>{{"night", 1}, {"street", 2}}));
    // Both named images are stamped, also the one without the tag.
    EXPECT_EQ(rows("SELECT file_name FROM images WHERE modified_at > 1 ORDER BY file_name"), (Names{"a", "c"}));

    // This takes the last link of "night", so the tag's own row goes as well.
    ASSERT_TRUE(catalog().remove_tags(pick({1}), Names{"night"}));
    EXPECT_EQ(rows("SELECT name FROM tags"), Names{"street"});

    // A tag whose images went by other means stays until the next removal,
    // which sweeps it even with nothing named.
    ASSERT_TRUE(catalog().add_tags(pick({3}), Names{"lonely"}));
    run("DELETE FROM images WHERE id = ?1", ids[3]);
    EXPECT_EQ(value("SELECT count(*) FROM tags WHERE name = 'lonely'"), "1");
    // The row of "lonely" is still in the table, but the listing leaves out tags without images.
    EXPECT_EQ(tags(), (std::vector<cat::TagCount>{{"street", 2}}));
    ASSERT_TRUE(catalog().remove_tags(Names{}, Names{}));
    EXPECT_EQ(rows("SELECT name FROM tags"), Names{"street"});
}

TEST_F(Tags, RenamingChangesCaseInPlaceOrMergesIntoTheTagOfTheNewName) {
    ASSERT_TRUE(catalog().add_tags(pick({0}), Names{"street"}));
    const auto street = value("SELECT id FROM tags");
    ASSERT_TRUE(catalog().rename_tag("street", " Street "));
    // A change of case alone keeps the tag's row and id, so its link stays valid.
    EXPECT_EQ(rows("SELECT id, name FROM tags"), Names{street + "|Street"});
    EXPECT_EQ(value("SELECT tag_id FROM image_tags"), street);

    ASSERT_TRUE(catalog().add_tags(pick({1, 2}), Names{"New York"}));
    ASSERT_TRUE(catalog().add_tags(pick({2, 3}), Names{"NYC"}));
    run("UPDATE image_tags SET added_at = 1");
    run("UPDATE images SET modified_at = 1");
    // "New York" is on b and c, "NYC" on c and d. The merged tag counts 3 rather than 4, because c
    // carried both and keeps one link. The spelling of the existing tag wins over the "new york"
    // given here.
    ASSERT_TRUE(catalog().rename_tag("nyc", "new york"));
    EXPECT_EQ(tags(), (std::vector<cat::TagCount>{{"New York", 3}, {"Street", 1}}));
    // The image that carried both keeps its earlier link; renaming stamps no image.
    EXPECT_EQ(value("SELECT added_at FROM image_tags WHERE image_id = ?1 AND tag_id = "
                    "(SELECT id FROM tags WHERE name = 'New York')",
                    ids[2]),
              "1");
    EXPECT_EQ(value("SELECT count(*) FROM images WHERE modified_at <> 1"), "0");

    // The three renames that follow must change nothing: an unknown tag, a blank new name, and a
    // name that is the same once trimmed. With modified_at in the snapshot, even a bare stamp
    // would show.
    const auto before = rows("SELECT id, name, modified_at FROM tags ORDER BY id");
    ASSERT_TRUE(catalog().rename_tag("no such tag", "Other"));
    ASSERT_TRUE(catalog().rename_tag("Street", "  "));
    ASSERT_TRUE(catalog().rename_tag(" Street", "Street\t"));
    EXPECT_EQ(rows("SELECT id, name, modified_at FROM tags ORDER BY id"), before);
}

TEST_F(Tags, DeletingTakesTheLinksAndStampsNothing) {
    ASSERT_TRUE(catalog().add_tags(pick({0, 1}), Names{"Portra", "street"}));
    run("UPDATE images SET modified_at = 1");
    ASSERT_TRUE(catalog().delete_tag(" portra "));
    ASSERT_TRUE(catalog().delete_tag("no such tag"));
    EXPECT_EQ(tags(), (std::vector<cat::TagCount>{{"street", 2}}));
    // Two tags on two images made four links; the two of "Portra" went with it.
    EXPECT_EQ(value("SELECT count(*) FROM image_tags"), "2");
    EXPECT_EQ(value("SELECT count(*) FROM images WHERE modified_at <> 1"), "0");
}

TEST_F(Tags, TagsOfARollAndOfChosenImages) {
    ASSERT_TRUE(catalog().add_tags(pick({2}), Names{"b-tag", "A-tag", "c-tag"}));
    ASSERT_TRUE(catalog().add_tags(pick({0}), Names{"b-tag"}));
    const auto other = add_images(add_roll("/scans/Roll 2"), {"x"});
    ASSERT_TRUE(catalog().add_tags(other, Names{"b-tag"}));
    mark_missing(ids[0]);  // missing images keep their tags

    auto of_roll = catalog().roll_tags(roll);
    ASSERT_TRUE(of_roll);
    std::vector<cat::ImageTags> expected = {{ids[0], {"b-tag"}}, {ids[2], {"A-tag", "b-tag", "c-tag"}}};
    // The result is ordered by image id, and the ids needn't sort in the order the images were
    // added, so the expected list is sorted the same way. Images without tags have no entry.
    std::ranges::sort(expected, {}, &cat::ImageTags::image_id);
    EXPECT_EQ(*of_roll, expected);

    // The answer follows the order asked for, not the roll: c appears twice because it is named
    // twice, b is dropped for having no tags, and x comes from the other roll.
    auto chosen = catalog().tags_for_images(Names{ids[2], ids[1], other[0], ids[2]});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (std::vector<cat::ImageTags>{{ids[2], {"A-tag", "b-tag", "c-tag"}},
                                                    {other[0], {"b-tag"}},
                                                    {ids[2], {"A-tag", "b-tag", "c-tag"}}}));
}

TEST_F(Tags, SearchesSeeTagsFoldedWithSingleSpaces) {
    ASSERT_TRUE(catalog().add_tags(pick({0}), Names{"New \u00A0 York", "Pórtra"}));
    ASSERT_TRUE(catalog().add_tags(pick({1}), Names{"ÉTÉ"}));
    auto connection = catalog().lock();
    auto folded = cat::folded_tags(connection.database());
    ASSERT_TRUE(folded);
    // Two of the four images have tags, and only those have an entry.
    ASSERT_EQ(folded->size(), 2u);
    auto first = folded->at(ids[0]);
    // Sorted here so that the test doesn't depend on the order of an image's folded names.
    std::ranges::sort(first);
    // The space, no-break space and space between the words shrink to one space, and case and
    // accents are removed, so "Pórtra" is found as "portra".
    EXPECT_EQ(first, (Names{"new york", "portra"}));
    EXPECT_EQ(folded->at(ids[1]), Names{"ete"});
}
