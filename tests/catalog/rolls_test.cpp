/*
 * Exercises the catalogue's calls on rolls: opening, listing, renaming, relocating and removing
 * them. Tests that need only paths open a bare catalogue and hand it made-up folders; those that
 * need images, a file or direct SQL start from a TestRoll. Changes go in through the catalogue's
 * own calls and are checked through rolls() or by SQL on the locked connection. Where times
 * matter, SQL first writes small fixed values, so that a fresh stamp stands out and the order of
 * the list is known.
 */
#include "catalog/rolls.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/settings/settings.hpp"
#include "roll_support.hpp"

namespace cat = corvel_engine::catalog;
using catalog_test::ScratchFolder;
using catalog_test::TestRoll;

namespace {

std::vector<std::byte> bytes_of(std::string_view text) {
    std::vector<std::byte> out;
    for (const char c : text) out.push_back(static_cast<std::byte>(c));
    return out;
}

}  // namespace

// The second open finds the row by its folder path: the id stays, and of the three times only the
// opened one is stamped again.
TEST(Rolls, OpeningAgainKeepsTheRollAndOnlyMovesItsOpenedTime) {
    ScratchFolder dir;
    auto catalog = catalog_test::open_catalog(dir / "c.sqlite");
    EXPECT_EQ(catalog.rolls(), std::vector<cat::RollRecord>{});

    const auto bookmark = bytes_of("bookmark\0bytes");
    const auto first = catalog.open_roll("/scans/Roll 1", bookmark);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->folder_path, "/scans/Roll 1");
    EXPECT_EQ(first->folder_bookmark, bookmark);
    EXPECT_EQ(first->image_count, 0);
    {
        // The braces let go of the locked connection before open_roll is called again.
        auto c = catalog.lock();
        // With all three times at 5, any time the second open stamps shows up as a larger number,
        // however quickly it follows the first.
        catalog_test::exec(c.database(), "UPDATE rolls SET opened_at = 5, added_at = 5, modified_at = 5");
    }
    const auto again = catalog.open_roll("/scans/Roll 1", std::nullopt);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, first->id);
    EXPECT_GT(again->opened_at, 5);
    EXPECT_EQ(again->folder_bookmark, bookmark);  // no new bookmark keeps the stored one
    auto c = catalog.lock();
    // The three columns are joined into one text, so a single comparison shows that the added and
    // modified times stayed at 5 and which device is recorded.
    EXPECT_EQ(catalog_test::query_text(c.database(),
                                       "SELECT added_at || ' ' || modified_at || ' ' || device_id "
                                       "FROM rolls"),
              "5 5 test-device");
}

TEST(Rolls, MarkingARollOpenedByItsIdMovesOnlyItsOpenedTime) {
    ScratchFolder dir;
    auto catalog = catalog_test::open_catalog(dir / "c.sqlite");
    const auto marked = catalog.open_roll("/scans/Marked", std::nullopt);
    ASSERT_TRUE(marked);
    // The second roll is the control: its opened time must still be 5 at the end.
    ASSERT_TRUE(catalog.open_roll("/scans/Other", std::nullopt));
    {
        auto c = catalog.lock();
        catalog_test::exec(c.database(), "UPDATE rolls SET opened_at = 5, added_at = 5, modified_at = 5");
    }
    // This returns success for a known id and for an unknown one, so success alone doesn't tell
    // that a roll was marked. The count of two rolls below shows that the unknown id added none.
    ASSERT_TRUE(catalog.mark_roll_opened(marked->id));
    // An id the catalogue doesn't know adds no roll.
    ASSERT_TRUE(catalog.mark_roll_opened("no-such-roll"));

    const auto rolls = catalog.rolls();
    ASSERT_TRUE(rolls);
    ASSERT_EQ(rolls->size(), 2u);
    // The list is ordered by opened time, so the roll just stamped comes before the one left at 5.
    EXPECT_EQ(rolls->front().id, marked->id);
    EXPECT_GT(rolls->front().opened_at, 5);
    EXPECT_EQ(rolls->back().opened_at, 5);
    auto c = catalog.lock();
    // The sorted subquery hands the rows to group_concat by path, which puts Marked before Other
    // as in the expected text.
    EXPECT_EQ(catalog_test::query_text(c.database(),
                                       "SELECT group_concat(folder_path || ' ' || added_at || ' ' || modified_at, ', ') "
                                       "FROM (SELECT * FROM rolls ORDER BY folder_path)"),
              "/scans/Marked 5 5, /scans/Other 5 5");
}

TEST(Rolls, ListMostRecentlyOpenedFirst) {
    ScratchFolder dir;
    auto catalog = catalog_test::open_catalog(dir / "c.sqlite");
    for (const char* path : {"/a", "/b", "/c"}) ASSERT_TRUE(catalog.open_roll(path, std::nullopt));
    {
        // Three opens in a row could get the same time, so the times are set by hand. Sorted
        // downwards, 30, 20 and 10 give /b, /a, /c, which is neither the order of opening nor the
        // order of the paths, forwards or backwards.
        auto c = catalog.lock();
        catalog_test::exec(c.database(),
                           "UPDATE rolls SET opened_at = CASE folder_path WHEN '/a' THEN 20 WHEN '/b' THEN 30 "
                           "ELSE 10 END");
    }
    const auto rolls = catalog.rolls();
    ASSERT_TRUE(rolls);
    std::vector<std::string> paths;
    for (const auto& r : *rolls) paths.push_back(r.folder_path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/b", "/a", "/c"}));
}

// Each case becomes a roll of one catalogue, and a single rolls() call at the end answers for all
// of them. An image's type is the one in its settings, or else its guess; the roll gets the type
// that leads among its present images, and none on a tie.
TEST(Rolls, CountAndMajorityFilmTypeLeaveMissingImagesOut) {
    // Each image: its settings JSON (or none), its guessed film type (or none), whether it is missing.
    struct Image {
        std::optional<std::string> settings;
        std::optional<std::string> guessed;
        bool missing = false;
    };
    struct Case {
        std::string name;
        std::vector<Image> images;
        std::int64_t count;
        std::optional<std::string> film_type;
    };
    const std::string slide = R"({"film_type":"slide"})";
    const std::string negative = R"({"film_type":"color_negative"})";
    // In the first case with missing images, counting all four would give three negatives against
    // one slide. Without the two missing ones it is one against one, so the count is 2 and there
    // is no type. In the invalid JSON case the second document parses, but its film type is a
    // number and not text, so the guess is used there too. The last case takes its JSON from the
    // real writer, which ties the hand-written documents above to the form the engine saves.
    const std::vector<Case> cases = {
        {"empty", {}, 0, std::nullopt},
        {"two and two", {{slide, {}}, {slide, {}}, {negative, {}}, {negative, {}}}, 4, std::nullopt},
        {"three slides and one untyped", {{slide, {}}, {slide, {}}, {slide, {}}, {{}, {}}}, 4, "slide"},
        {"guessed types count", {{{}, "positive"}, {{}, "positive"}, {negative, {}}}, 3, "positive"},
        {"saved settings win over the guess", {{negative, "slide"}, {negative, "slide"}}, 2, "color_negative"},
        {"invalid JSON falls back to the guess", {{"{not json", "slide"}, {R"({"film_type":3})", "slide"}}, 2, "slide"},
        {"missing images do not count",
         {{slide, {}}, {negative, {}, true}, {negative, {}, true}, {negative, {}}},
         2,
         std::nullopt},
        {"a missing image tips no balance", {{slide, {}}, {slide, {}}, {negative, {}, true}}, 2, "slide"},
        {"the real settings writer's document",
         {{corvel_engine::settings::settings_to_json(corvel_engine::settings::default_settings()), {}}},
         1,
         "color_negative"},
    };
    TestRoll catalog;
    // The roll that TestRoll brings along would make one roll more than there are cases and break
    // the size check below.
    catalog.run("DELETE FROM rolls");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string roll_id = catalog.add_roll(c.name);
        std::vector<std::string> names;
        // No files are written for these names; the listing passed to sync_images is enough to
        // make the images. The names f0, f1 and so on sort in index order, which lets records[k]
        // stand for images[k] below.
        for (std::size_t k = 0; k < c.images.size(); ++k) names.push_back("f" + std::to_string(k));
        const auto records = catalog.catalog.sync_images(roll_id, names, {});
        ASSERT_TRUE(records);
        ASSERT_EQ(records->size(), c.images.size());
        auto conn = catalog.catalog.lock();
        auto& db = conn.database();
        for (std::size_t k = 0; k < c.images.size(); ++k) {
            // Settings and guess are written straight to the row, so a case can hold text that
            // isn't JSON, and an empty optional is stored as NULL.
            auto stmt = db.prepare("UPDATE images SET settings = ?2, guessed_film_type = ?3 WHERE id = ?1");
            ASSERT_TRUE(stmt);
            ASSERT_TRUE(stmt->bind(1, std::string_view((*records)[k].id)));
            ASSERT_TRUE(stmt->bind_optional(2, c.images[k].settings));
            ASSERT_TRUE(stmt->bind_optional(3, c.images[k].guessed));
            ASSERT_TRUE(stmt->run());
            if (c.images[k].missing) {
                ASSERT_TRUE(cat::mark_missing(db, (*records)[k].id, 7));
            }
        }
    }
    const auto rolls = catalog.catalog.rolls();
    ASSERT_TRUE(rolls);
    ASSERT_EQ(rolls->size(), cases.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rolls are looked up by folder path, since the list comes in order of opened time and
        // not in the order of the cases.
        const auto roll = std::find_if(rolls->begin(), rolls->end(), [&](const cat::RollRecord& r) {
            return r.folder_path == (catalog.dir / c.name).native();
        });
        ASSERT_NE(roll, rolls->end());
        EXPECT_EQ(roll->image_count, c.count);
        EXPECT_EQ(roll->film_type, c.film_type);
    }
}

TEST(Rolls, TitleAndStockAreTrimmedAndBlankIsNone) {
    TestRoll roll;
    // The no-break space after Summer is trimmed like a plain one, and a stock of blanks is stored
    // as none.
    ASSERT_TRUE(roll.catalog.rename_roll(roll.roll_id, "  Summer\u00A0", " \t "));
    auto rolls = roll.catalog.rolls();
    ASSERT_TRUE(rolls);
    EXPECT_EQ(rolls->front().title, "Summer");
    EXPECT_EQ(rolls->front().stock, std::nullopt);
    // One call sets both fields, so passing no title clears the one stored before; it doesn't mean
    // "leave as it is".
    ASSERT_TRUE(roll.catalog.rename_roll(roll.roll_id, std::nullopt, "Portra 400"));
    ASSERT_TRUE(roll.catalog.set_roll_details(roll.roll_id, R"( {"camera":"FM2"} )"));
    rolls = roll.catalog.rolls();
    ASSERT_TRUE(rolls);
    EXPECT_EQ(rolls->front().title, std::nullopt);
    EXPECT_EQ(rolls->front().stock, "Portra 400");
    EXPECT_EQ(rolls->front().details_json, R"( {"camera":"FM2"} )");  // stored verbatim
    EXPECT_EQ(roll.query("SELECT device_id FROM rolls"), "test-device");
    ASSERT_TRUE(roll.catalog.set_roll_details(roll.roll_id, std::nullopt));
    EXPECT_EQ(roll.query("SELECT details FROM rolls"), std::nullopt);
}

TEST(Rolls, RelocatingOntoAnotherRollsFolderChangesNothing) {
    ScratchFolder dir;
    auto catalog = catalog_test::open_catalog(dir / "c.sqlite");
    const auto a = catalog.open_roll("/a", std::nullopt);
    const auto b = catalog.open_roll("/b", bytes_of("b-mark"));
    ASSERT_TRUE(a && b);
    // Roll b already holds this path, and folder_path is unique, so the update fails with SQLite's
    // own message behind the catalogue's prefix. The set of paths at the end shows that roll a
    // kept its folder.
    const auto refused = catalog.relocate_roll(a->id, "/b", std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "catalog: UNIQUE constraint failed: rolls.folder_path");

    // The test creates none of these folders. Passing no bookmark keeps the stored one, as it does
    // when a roll is opened again.
    ASSERT_TRUE(catalog.relocate_roll(b->id, "/moved/b", std::nullopt));
    const auto rolls = catalog.rolls();
    ASSERT_TRUE(rolls);
    std::set<std::string> paths;
    for (const auto& r : *rolls) {
        paths.insert(r.folder_path);
        if (r.id == b->id) {
            EXPECT_EQ(r.folder_bookmark, bytes_of("b-mark"));
        }
    }
    EXPECT_EQ(paths, (std::set<std::string>{"/a", "/moved/b"}));
}

TEST(Rolls, RemovingARollTakesItsImagesAndTheirFactsButNoFile) {
    TestRoll roll;
    roll.write("a.tif", "a");
    roll.sync({"a.tif"});
    ASSERT_TRUE(roll.catalog.remove_roll(roll.roll_id));
    // The three counts are joined as text, so "000" means no rolls, images or file facts; one
    // image left behind would give "010".
    EXPECT_EQ(roll.query("SELECT (SELECT count(*) FROM rolls) || (SELECT count(*) FROM images) || "
                         "(SELECT count(*) FROM image_files)"),
              "000");
    EXPECT_TRUE(std::filesystem::exists(roll.file("a.tif")));
    // Removing an id that isn't there counts as success.
    EXPECT_TRUE(roll.catalog.remove_roll("no-such-roll"));
}

TEST(Rolls, AnUnreadableRowIsAnError) {
    TestRoll roll;
    // SQLite stores a blob as it is, even in a text column, so the update goes through and the
    // fault only shows when the row is read. The whole call then fails; the row is not skipped.
    roll.run("UPDATE rolls SET title = x'41'");  // bytes where text belongs
    const auto rolls = roll.catalog.rolls();
    ASSERT_FALSE(rolls);
    EXPECT_EQ(rolls.error().kind, cat::Error::Kind::Database);
}
