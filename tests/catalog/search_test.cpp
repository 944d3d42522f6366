/*
 * Tests the two searches, by words and by whole tag, and the listing of the library with each
 * roll's film type. The search tests share one set of rolls built before the first of them, while
 * the library tests each build their own because they change it. Results are cut down to file
 * names or lines of text and compared as lists, so each comparison checks the order as well as the
 * content.
 */
#include "catalog/search.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/rolls.hpp"
#include "catalog/saves.hpp"
#include "catalog/tags.hpp"
#include "catalog_suite.hpp"
#include "engine/stock/stock.hpp"

namespace cat = corvel_engine::catalog;

namespace {

using Names = std::vector<std::string>;

Names names_of(const std::vector<cat::FoundImage>& found) {
    Names names;
    for (const auto& image : found) names.push_back(image.file_name);
    return names;
}

// A library of three rolls, built once; the tests only read it.
//   "87-06 Summer HP5" (opened last): stock "Kodak Portra 400" as stored,
//       details with a lab and an ISO number; IMG_3 is missing.
//   "1999-01 Winter HP5": no stock stored (the folder name says Ilford HP5),
//       details developed at home; tagged frames.
//   "1987-06 Spring" (opened first): an empty stock stored, a title.
class Search : public catalog_test::CatalogSuite {
  public:
    static void SetUpTestSuite() {
        CatalogSuite::SetUpTestSuite();
        const auto summer = add_roll("/archive/Parent Dir/87-06 Summer HP5");
        const auto winter = add_roll("/archive/Parent Dir/1999-01 Winter HP5");
        const auto spring = add_roll("/archive/1987-06 Spring");
        // Set by hand so that the order of rolls in the results is fixed: summer, winter, spring.
        run("UPDATE rolls SET opened_at = ?2 WHERE id = ?1", summer, std::int64_t{300});
        run("UPDATE rolls SET opened_at = ?2 WHERE id = ?1", winter, std::int64_t{200});
        // The empty stock has to be written by SQL, since rename_roll turns a blank into none. The
        // accented title is what lets a search for "portra" reach this roll.
        run("UPDATE rolls SET opened_at = ?2, stock = '', title = 'Pórtra test' WHERE id = ?1", spring,
            std::int64_t{100});
        ASSERT_TRUE(catalog().rename_roll(summer, "Beach", "Kodak Portra 400"));
        ASSERT_TRUE(catalog().set_roll_details(summer, R"({"developedAt":"Lab","iso":800})"));
        ASSERT_TRUE(catalog().set_roll_details(winter, R"({"developedAt":"Home","camera":{"body":"Nikon F3"}})"));

        // The ids come back in the order of the names given here, so a[0] is IMG_10.tif, although
        // the results list IMG_2.tif before it.
        const auto a = add_images(summer, {"IMG_10.tif", "IMG_2.tif", "IMG_3.tif"});
        const auto b = add_images(winter, {"frame 1.tif", "frame 2.tif", "frame 3.tif"});
        add_images(spring, {"c1.tif"});
        ASSERT_TRUE(catalog().set_image_notes(a[0], "trip to the coast"));
        ASSERT_TRUE(catalog().save_image_marked(a[0], R"({"film_type":"slide"})", 3, "red", cat::EditMark::Edited));
        // The missing image gets notes and a tag that match the searches below, so that only its
        // being missing can keep it out.
        ASSERT_TRUE(catalog().set_image_notes(a[2], "portra frame 1"));
        ASSERT_TRUE(catalog().add_tags(Names{a[2], b[0]}, Names{"New York"}));
        ASSERT_TRUE(catalog().add_tags(Names{b[0]}, Names{"Portrait"}));
        ASSERT_TRUE(catalog().add_tags(Names{b[1]}, Names{"Portra"}));
        ASSERT_TRUE(catalog().add_tags(Names{b[2]}, Names{"Portra 400"}));
        mark_missing(a[2]);
    }

  protected:
    // Left empty so that the base's set-up doesn't run before each test and the shared library
    // stays as it was built.
    void SetUp() override {}

    // Runs a search with the real stock namer and notes each folder it is asked about. The list is
    // emptied first, so it holds the questions of the latest search only.
    Names find(std::string_view query, std::size_t limit = 100) {
        asked.clear();
        auto found = catalog().find_images(query, limit, [this](std::string_view folder) {
            asked.emplace_back(folder);
            return corvel_engine::stock::film_stock_name(folder);
        });
        // The text after << is evaluated only when the expectation fails, so a good result is
        // never asked for its error. After a failure the test goes on with an empty list.
        EXPECT_TRUE(found) << found.error().text();
        return found ? names_of(*found) : Names{};
    }

    Names tagged(std::string_view tag, std::size_t limit = 100) {
        auto found = catalog().find_tagged(tag, limit);
        EXPECT_TRUE(found) << found.error().text();
        return found ? names_of(*found) : Names{};
    }

    Names asked;  // the folder names the stock namer was asked about
};

// What the summer roll can show: IMG_3.tif is missing, and numbers in names sort by value, so 2
// comes before 10.
const Names summer = {"IMG_2.tif", "IMG_10.tif"};
const Names winter = {"frame 1.tif", "frame 2.tif", "frame 3.tif"};

// The left list is taken by value, so joining leaves the constants unchanged. The operands are
// written newest roll first, as the results come.
Names operator+(Names a, const Names& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST_F(Search, WordsMatchFoldedTextAnywhereAndTagsAtWordStarts) {
    struct Case {
        std::string query;
        Names found;
    };
    // Each roll matches "portra" by another way: summer by its stored stock, winter by a tag on
    // each frame, spring by its title.
    const Names all_portra = summer + winter + Names{"c1.tif"};
    // All words of a query must match, but each may do so in a different field. "beach 1987 kodak
    // coast" takes the title, the date, the stock and the notes of one image. "1987" finds the
    // summer roll too, although its folder is written 87-06, so the year is searched in its
    // four-digit form. The accented queries spell the same letter as one character and as a letter
    // with a combining mark, and both fold to plain "portra".
    const std::vector<Case> cases = {
        {"PORTRA", all_portra},
        {"portra", all_portra},
        {"Pórtra", all_portra},
        {"  PO\u0301RTRA\t", all_portra},
        {"1987", summer + Names{"c1.tif"}},
        {"06", summer + Names{"c1.tif"}},
        {"parent", {}},  // the folders above a roll's are not searched
        {"archive", {}},
        {"trait", {}},  // "Portrait" matches only at its start
        {"portrai", {"frame 1.tif"}},
        {"york new", {"frame 1.tif"}},  // any order; the missing image never
        {"yo", {"frame 1.tif"}},
        {"img_3", {}},
        {"lab", {}},  // a lab development is no search text
        {"home", winter},
        {"nikon", winter},   // details at any depth
        {"800", {}},         // numbers in the details are not text
        {"ilford", winter},  // the folder's stock only without a stored one
        {"hp5", summer + winter},
        {"f3 winter", winter},
        {"COAST img", {"IMG_10.tif"}},
        {"portra 400", summer + Names{"frame 3.tif"}},  // a tag equal to the whole phrase
        {"beach 1987 kodak coast", {"IMG_10.tif"}},
        {" \t\u00A0", {}},
        {"\u0301 \u0301", {}},  // words that fold away leave no word to find
    };
    for (const auto& c : cases) {
        // The quotes make queries of blanks visible in the trace.
        SCOPED_TRACE("\"" + c.query + "\"");
        EXPECT_EQ(find(c.query), c.found);
    }
}

TEST_F(Search, TheStockNamerIsAskedOnlyForRollsWithoutAStoredStock) {
    find("anything");
    // The test doesn't fix how often the namer is asked about a folder, so repeats are dropped;
    // unique only removes neighbours, hence the sort.
    std::ranges::sort(asked);
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    // The namer gets the last part of the path, not the whole. Spring isn't asked about because
    // its empty stock counts as stored.
    EXPECT_EQ(asked, Names{"1999-01 Winter HP5"});
    // Without a namer, rolls without a stock are searched without one.
    const auto found = catalog().find_images("ilford", 10, {});
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->empty());
}

TEST_F(Search, ResultsComeNewestRollFirstAndStopAtTheLimit) {
    // Six images match; the limit of 3 leaves the two of the summer roll and the first of the
    // winter roll.
    EXPECT_EQ(find("portra", 3), (Names{"IMG_2.tif", "IMG_10.tif", "frame 1.tif"}));
    // A limit of 0 means no results, not "no limit".
    EXPECT_EQ(find("portra", 0), Names{});

    const auto found = catalog().find_images("coast", 10, {});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    const auto& image = found->front();
    EXPECT_EQ(image.folder_path, "/archive/Parent Dir/87-06 Summer HP5");
    EXPECT_EQ(image.settings_json, R"({"film_type":"slide"})");
    EXPECT_EQ(image.rating, 3);
    EXPECT_EQ(image.label, "red");
    EXPECT_EQ(image.notes, "trip to the coast");
    EXPECT_TRUE(image.edited);
}

TEST_F(Search, ATaggedSearchMatchesTheWholeFoldedTag) {
    // Tags that only begin with the word, Portrait and Portra 400, are left out, unlike in the
    // search by words.
    EXPECT_EQ(tagged("  portra "), Names{"frame 2.tif"});
    // The no-break space and the plain one after it fold to the single space of the stored tag.
    EXPECT_EQ(tagged("PORTRA\u00A0 400"), Names{"frame 3.tif"});
    EXPECT_EQ(tagged("new york"), Names{"frame 1.tif"});  // not the missing image
    EXPECT_EQ(tagged("port"), Names{});
    EXPECT_EQ(tagged(" "), Names{});
    EXPECT_EQ(tagged("portra", 0), Names{});
}

namespace {

// Keeps the base's set-up for each test, as these tests write their own rolls and images.
class Library : public catalog_test::CatalogSuite {};

}  // namespace

TEST_F(Library, ListsEveryPresentImageWithItsRollsMajorityFilmType) {
    const std::string negative = R"({"film_type":"color_negative"})";
    const std::string slide = R"({"film_type":"slide"})";
    // Three negatives, one slide and a missing slide.
    const auto majority = add_roll("/scans/majority");
    const auto m = add_images(majority, {"n10", "n2", "n1", "s1", "s2"});
    // Two and two, one of each by its guess.
    const auto mixed = add_roll("/scans/mixed");
    const auto x = add_images(mixed, {"a", "b", "c", "d"});
    // One type, and no type at all.
    const auto single = add_roll("/scans/single");
    const auto s = add_images(single, {"a", "b"});
    const auto untyped = add_roll("/scans/untyped");
    add_images(untyped, {"a"});
    // The opened times fix the order of the rolls. The added time is the roll's, and each image's
    // line below ends with it.
    run("UPDATE rolls SET opened_at = CASE folder_path WHEN '/scans/majority' THEN 40 WHEN '/scans/mixed' THEN 30 "
        "WHEN '/scans/single' THEN 20 ELSE 10 END, added_at = 7");
    for (const auto& id : {m[0], m[1], m[2]}) ASSERT_TRUE(catalog().save_image(id, negative, 0, std::nullopt));
    for (const auto& id : {m[3], m[4]}) ASSERT_TRUE(catalog().save_image(id, slide, 0, std::nullopt));
    mark_missing(m[4]);
    ASSERT_TRUE(catalog().save_image(x[0], slide, 0, std::nullopt));
    ASSERT_TRUE(catalog().save_image(x[1], negative, 0, std::nullopt));
    // Neither this text nor the numeric film type after it gives a type, so these two images fall
    // back on their guesses: slide and color_negative. The roll then stands at two against two.
    ASSERT_TRUE(catalog().save_image(x[2], "{not json", 0, std::nullopt));
    ASSERT_TRUE(catalog().save_image(x[3], R"({"film_type":1})", 0, std::nullopt));
    // The guess for m[0] must lose to its saved settings. If it counted, the majority roll would
    // have two negatives and two slides present and so no type.
    const std::vector<cat::GuessedFilmType> guesses = {
        {x[2], "slide"}, {x[3], "color_negative"}, {s[0], "black_and_white"}, {m[0], "slide"}};
    ASSERT_TRUE(catalog().set_guessed_film_types(guesses));

    auto listed = catalog().library_images();
    ASSERT_TRUE(listed) << listed.error().text();
    Names lines;
    for (const auto& image : *listed) {
        // A "-" stands for no type, first the roll's and then the image's own guess.
        lines.push_back(image.image.folder_path + "/" + image.image.file_name + " " +
                        image.roll_film_type.value_or("-") + " " + image.guessed_film_type.value_or("-") + " " +
                        std::to_string(image.added_at));
    }
    // s2 is absent because it is missing. In the single roll the untyped image doesn't weigh
    // against the typed one, so one guess decides for both.
    EXPECT_EQ(lines, (Names{
                         "/scans/majority/n1 color_negative - 7",
                         "/scans/majority/n2 color_negative - 7",
                         "/scans/majority/n10 color_negative slide 7",
                         "/scans/majority/s1 color_negative - 7",
                         "/scans/mixed/a - - 7",
                         "/scans/mixed/b - - 7",
                         "/scans/mixed/c - slide 7",
                         "/scans/mixed/d - color_negative 7",
                         "/scans/single/a black_and_white black_and_white 7",
                         "/scans/single/b black_and_white - 7",
                         "/scans/untyped/a - - 7",
                     }));

    auto mixed_rolls = catalog().mixed_rolls();
    ASSERT_TRUE(mixed_rolls);
    // Only the tied roll is listed, by its id. The majority roll also holds two types, but one of
    // them leads, and the untyped roll has none to disagree.
    EXPECT_EQ(*mixed_rolls, Names{mixed});
}

TEST_F(Library, AnUnreadableRowFailsTheWholeCall) {
    const auto roll = add_roll("/scans/r");
    add_images(roll, {"a"});
    // SQLite keeps text it can't turn into a number, so the bad rating is only noticed on reading.
    // Both calls then report an error and don't leave the image out silently.
    run("UPDATE images SET rating = 'five'");
    EXPECT_FALSE(catalog().library_images());
    EXPECT_FALSE(catalog().find_images("a", 10, {}));
}
