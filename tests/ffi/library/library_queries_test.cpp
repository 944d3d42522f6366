/*
 * Runs the library's listing, counting and search functions against a catalogue database that
 * holds three rolls, and compares names, counts and errors with answers worked out by hand. The
 * suite writes that library once, before its first test, and its tests only read it, so one set of
 * expected lists serves them all. The failure test opens a catalogue of its own, because it breaks
 * tables the others need. The last test checks how counts are narrowed to 32 bits and needs no
 * catalogue.
 */
#include "ffi/library/library_queries.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/catalog_suite.hpp"
#include "catalog/clock.hpp"
#include "catalog/roll_support.hpp"
#include "catalog/rolls.hpp"
#include "catalog/saves.hpp"
#include "catalog/tags.hpp"

namespace cat = corvel_engine::catalog;
namespace lib = corvel_engine::ffi::library;
using corvel_engine::settings::FilmType;

namespace {

using Names = std::vector<std::string>;

// One day in milliseconds: 24 * 60 * 60 * 1000.
constexpr std::int64_t day = 86'400'000;

// Keeps the order of the images found, so comparing two name lists checks the listing order as
// well as the members.
Names names_of(const std::vector<cat::FoundImage>& found) {
    Names names;
    for (const auto& image : found) names.push_back(image.file_name);
    return names;
}

// A library of three rolls, most recently opened first:
//   "/lib/Provia trip" (added yesterday): f1 a colour negative edited by
//       the user, five stars, red; f2 unknown (slide by the folder's
//       stock); f10 black and white saved by the application, three stars;
//       "gone" five stars but missing.
//   "/lib/Old HP5" (added 400 days ago): n guessed black and white; p a
//       positive (of HP5 film), three stars, tagged "Beach".
//   "/lib/Misc" (added now): x.jpg and y of no type known yet (no
//       settings, guess or stock), y with notes about the beach.
class LibraryQueries : public catalog_test::CatalogSuite {
  public:
    // This hides the base class's static function of the same name, so the base set-up runs only
    // because it is called here, and it must come before the first use of the catalogue.
    static void SetUpTestSuite() {
        CatalogSuite::SetUpTestSuite();
        trip = add_roll("/lib/Provia trip");
        old = add_roll("/lib/Old HP5");
        misc = add_roll("/lib/Misc");
        const std::int64_t now = cat::now();
        // Only the order of the opened_at values matters: 300, 200, 100 lists trip, then old, then
        // misc. The added_at values hang on the real clock because the queries take no time
        // argument; fixed dates would slide out of a "last 30 days" rule.
        run("UPDATE rolls SET opened_at = 300, added_at = ?2 WHERE id = ?1", trip, now - day);
        run("UPDATE rolls SET opened_at = 200, added_at = ?2 WHERE id = ?1", old, now - 400 * day);
        run("UPDATE rolls SET opened_at = 100, added_at = ?2 WHERE id = ?1", misc, now);

        // The ids come back in the order of the names given, so t[2] is f1 and o[0] is p. The
        // names are deliberately unsorted: listing f1, f2, f10 then shows number-aware sorting,
        // where plain text order would put f10 before f2.
        const auto t = add_images(trip, {"f2.nef", "f10.nef", "f1.nef", "gone.nef"});
        const auto o = add_images(old, {"p.tif", "n.nef"});
        const auto m = add_images(misc, {"y.nef", "x.jpg"});
        ASSERT_TRUE(
            catalog().save_image_marked(t[2], R"({"film_type":"color_negative"})", 5, "red", cat::EditMark::Edited));
        ASSERT_TRUE(catalog().save_image(t[1], R"({"film_type":"black_and_white"})", 3, std::nullopt));
        ASSERT_TRUE(catalog().save_image(t[3], std::nullopt, 5, std::nullopt));
        // The missing file keeps its five stars, so a query that ignored the missing mark would
        // show it under "three stars and up".
        mark_missing(t[3]);
        ASSERT_TRUE(catalog().save_image(o[0], R"({"film_type":"positive"})", 3, std::nullopt));
        const std::vector<cat::GuessedFilmType> guesses = {{o[1], "black_and_white"}};
        ASSERT_TRUE(catalog().set_guessed_film_types(guesses));
        ASSERT_TRUE(catalog().add_tags(Names{o[0]}, Names{"Beach"}));
        ASSERT_TRUE(catalog().set_image_notes(m[0], "a day at the beach"));
    }

  protected:
    void SetUp() override {}  // the tests only read the library

    // A failed call is recorded as a test failure before the empty list is returned, so it can't
    // pass for a rule that matches nothing. The default limit is far above the seven images
    // present.
    Names images(const lib::SmartRule& rule, std::uint32_t limit = 1000) {
        auto found = lib::smart_images(catalog(), rule, limit);
        EXPECT_TRUE(found) << found.error().text();
        return found ? names_of(*found) : Names{};
    }

    // Static because the suite's set-up fills them before there is any fixture object, and each
    // test runs in a new one.
    static inline std::string trip, old, misc;
};

lib::SmartRule with_query(std::string query) {
    lib::SmartRule rule;
    rule.query = std::move(query);
    return rule;
}

const Names everything = {"f1.nef", "f2.nef", "f10.nef", "n.nef", "p.tif", "x.jpg", "y.nef"};

}  // namespace

TEST_F(LibraryQueries, EachRuleCountsTheImagesItLists) {
    std::vector<lib::SmartRule> rules;
    std::vector<Names> expected;
    // Pushes to both lists together, so that rule i, expected list i and count i stay in step.
    const auto add = [&](lib::SmartRule rule, Names names) {
        rules.push_back(std::move(rule));
        expected.push_back(std::move(names));
    };
    // The built-in folders are picked by position: colour negatives, black and white, slides and
    // positives, not yet edited, three stars and up. Reordering them breaks the expectations
    // below.
    const auto builtins = lib::builtin_smart_folders();
    // x and y: in no folder of film types until their type is known.
    add(builtins[0].rule, {"f1.nef"});
    add(builtins[1].rule, {"f10.nef", "n.nef", "p.tif"});  // p: a positive of HP5
    add(builtins[2].rule, {"f2.nef", "p.tif"});
    // Everything but f1, the one image saved with the Edited mark; saving settings or a rating
    // alone leaves an image unedited.
    add(builtins[3].rule, {"f2.nef", "f10.nef", "n.nef", "p.tif", "x.jpg", "y.nef"});
    add(builtins[4].rule, {"f1.nef", "f10.nef", "p.tif"});
    add({}, everything);
    add(with_query(" \t "), everything);
    add(with_query("zzzz"), {});
    add(with_query("BEACH"), {"p.tif", "y.nef"});                  // a tag, notes
    add(with_query("fujifilm"), {"f1.nef", "f2.nef", "f10.nef"});  // the stock the folder names
    // y has the word as well but no known film type, so only p passes both tests.
    auto beach_bw = with_query("beach");
    beach_bw.film_types = {FilmType::BlackAndWhite};
    add(beach_bw, {"p.tif"});
    lib::SmartRule recent;
    recent.added_within_days = 30;
    add(recent, {"f1.nef", "f2.nef", "f10.nef", "x.jpg", "y.nef"});
    lib::SmartRule red;
    red.label = "red";
    add(red, {"f1.nef"});
    // Labels compare with case, unlike the words of a query: "Red" doesn't find the stored "red".
    red.label = "Red";
    add(red, {});

    auto counts = lib::smart_counts(catalog(), rules);
    ASSERT_TRUE(counts) << counts.error().text();
    ASSERT_EQ(counts->size(), rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(images(rules[i]), expected[i]) << "rule " << i;
        EXPECT_EQ((*counts)[i], expected[i].size()) << "rule " << i;
    }
}

TEST_F(LibraryQueries, NoRulesGiveNoCounts) {
    auto counts = lib::smart_counts(catalog(), {});
    ASSERT_TRUE(counts) << counts.error().text();
    EXPECT_TRUE(counts->empty());
}

TEST_F(LibraryQueries, ImagesStopAtTheLimitInListingOrder) {
    // A limit of 0 means no images, not "no limit".
    EXPECT_EQ(images({}, 0), Names{});
    EXPECT_EQ(images({}, 1), Names{"f1.nef"});
    EXPECT_EQ(images(lib::builtin_smart_folders()[1].rule, 2), (Names{"f10.nef", "n.nef"}));
    EXPECT_EQ(images(with_query("beach"), 1), Names{"p.tif"});

    auto found = lib::smart_images(catalog(), with_query("beach"), 1);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    const cat::FoundImage& p = found->front();
    EXPECT_EQ(p.roll_id, old);
    EXPECT_EQ(p.folder_path, "/lib/Old HP5");
    EXPECT_EQ(p.settings_json, R"({"film_type":"positive"})");
    EXPECT_EQ(p.rating, 3);
    EXPECT_FALSE(p.edited);
}

TEST_F(LibraryQueries, SearchesPassThroughTheCatalogue) {
    const auto found = [](auto result) {
        EXPECT_TRUE(result) << result.error().text();
        return result ? names_of(*result) : Names{};
    };
    // Three images match; the limit keeps the first two in listing order.
    EXPECT_EQ(found(lib::find_images(catalog(), "fujifilm", 2)), (Names{"f1.nef", "f2.nef"}));
    EXPECT_EQ(found(lib::find_images(catalog(), "beach", 0)), Names{});
    EXPECT_EQ(found(lib::find_images(catalog(), "gone", 10)), Names{});  // missing
    EXPECT_EQ(found(lib::find_tagged_images(catalog(), " beach ", 10)), Names{"p.tif"});
    EXPECT_EQ(found(lib::find_tagged_images(catalog(), "day", 10)), Names{});  // words of notes are no tag
    EXPECT_EQ(found(lib::find_tagged_images(catalog(), "beach", 0)), Names{});

    // trip mixes a colour negative with black and white, and old a positive with a guessed black
    // and white, while misc has no known type to mix. Both lists are sorted because the order of
    // the ids is not being tested.
    auto mixed = lib::mixed_roll_ids(catalog());
    ASSERT_TRUE(mixed) << mixed.error().text();
    std::ranges::sort(*mixed);
    Names both = {trip, old};
    std::ranges::sort(both);
    EXPECT_EQ(*mixed, both);

    EXPECT_EQ(lib::stock_of_folder("2021-05 Provia"), "Fujifilm Provia 100F");
    EXPECT_EQ(lib::stock_of_folder("Holiday"), std::nullopt);
}

TEST_F(LibraryQueries, WordHitsAreThePhotosSearchFinds) {
    // The result has two layers: the outer one says whether the search worked, the inner one
    // whether there were words to search for. A blank query, here with a U+3000 wide space, has no
    // inner value, whereas words that find nothing give an empty set.
    auto blank = lib::query_ids(catalog(), " \u3000\n");
    ASSERT_TRUE(blank);
    EXPECT_FALSE(*blank);
    auto hits = lib::query_ids(catalog(), "beach");
    ASSERT_TRUE(hits && *hits);
    EXPECT_EQ((*hits)->size(), 2u);
    auto none = lib::query_ids(catalog(), "zzzz");
    ASSERT_TRUE(none && *none);
    EXPECT_TRUE((*none)->empty());
}

TEST(LibraryQueryFailures, AFailingSearchOrListingFailsTheCall) {
    catalog_test::ScratchFolder dir;
    auto catalog = catalog_test::open_catalog(dir / "catalog.sqlite");
    auto roll = catalog.open_roll("/lib/roll", std::nullopt);
    ASSERT_TRUE(roll);
    ASSERT_TRUE(catalog.sync_images(roll->id, std::vector<std::string>{"a.nef"}, {}));
    const auto sql = [&](std::string_view statement) {
        auto connection = catalog.lock();
        catalog_test::exec(connection.database(), statement);
    };

    // Only the search can fail: tags can't be read.
    sql("DROP TABLE image_tags");
    // The first rule has no words and is counted without reading tags. Adding the second makes the
    // whole call fail; no partial counts are returned.
    const std::vector<lib::SmartRule> rules = {{}, with_query("a")};
    auto without_words = lib::smart_counts(catalog, std::span(rules).first(1));
    ASSERT_TRUE(without_words) << without_words.error().text();
    EXPECT_EQ(*without_words, std::vector<std::uint32_t>{1});
    const auto text_of = [](const auto& result) { return result ? std::string("succeeded") : result.error().text(); };
    for (const auto& text :
         {text_of(lib::smart_counts(catalog, rules)), text_of(lib::smart_images(catalog, rules[1], 10)),
          text_of(lib::query_ids(catalog, "a")), text_of(lib::find_images(catalog, "a", 10))}) {
        EXPECT_TRUE(text.starts_with("catalog: ")) << text;
        EXPECT_NE(text.find("image_tags"), std::string::npos) << text;
    }

    // The listing fails as well.
    sql("UPDATE images SET rating = 'five'");
    // With no rules at all the count still fails, so the images are read even when there is
    // nothing to count.
    EXPECT_FALSE(lib::smart_counts(catalog, {}));
    EXPECT_FALSE(lib::smart_images(catalog, {}, 10));
}

// Keeping just the low 32 bits would turn both 2^32 and 2^40 into 0, making a huge folder look
// empty.
TEST(SmartCounts, SaturateAtTheLargest32BitCount) {
    EXPECT_EQ(lib::saturated_count(0), 0u);
    EXPECT_EQ(lib::saturated_count(4'294'967'294u), 4'294'967'294u);
    EXPECT_EQ(lib::saturated_count(4'294'967'295u), 4'294'967'295u);
    EXPECT_EQ(lib::saturated_count(4'294'967'296u), 4'294'967'295u);  // not 0
    EXPECT_EQ(lib::saturated_count(std::uint64_t{1} << 40), 4'294'967'295u);
}
