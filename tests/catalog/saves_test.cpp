/*
 * Tests how the catalogue saves an image's settings, rating and label, and the history, version
 * names, notes and guessed film types around them. A save writes the image row and a history row
 * together, while notes and guesses change the image row alone. The tests put known values into
 * the rows, make one call and read the rows back as text, with columns joined by "|" and an absent
 * value shown as NULL. Temporary triggers make a call fail part way, or record which rows it
 * wrote.
 */
#include "catalog/saves.hpp"

#include <gtest/gtest.h>

#include "catalog/images.hpp"
#include "catalog_suite.hpp"

namespace cat = corvel_engine::catalog;

namespace {

class Saves : public catalog_test::CatalogSuite {
  protected:
    // The base set-up runs first, then each test gets one roll with one image. That is why many
    // queries below read the images table without a WHERE.
    void SetUp() override {
        CatalogSuite::SetUp();
        roll = add_roll("/scans/Roll 1");
        image = add_images(roll, {"a.tif"}).at(0);
    }

    // The image's `edited` flag as its roll lists it.
    bool edited() {
        // A failed call or an empty list also gives false.
        const auto images = catalog().roll_images(roll);
        return images && !images->empty() && images->front().edited;
    }

    std::string roll;
    std::string image;
};

// Names the mark in the trace of a failing case. The switch has no default, so a compiler that
// warns about unhandled enum values can point out a new mark; "?" covers values outside the enum.
std::string_view mark_name(cat::EditMark mark) {
    switch (mark) {
        case cat::EditMark::Keep:
            return "Keep";
        case cat::EditMark::Edited:
            return "Edited";
        case cat::EditMark::Unedited:
            return "Unedited";
    }
    return "?";
}

}  // namespace

// With Edited, the time moves when the settings differ or the image had no edited time; otherwise
// it stays. Keep leaves the time as it was, set or not, and Unedited clears it.
TEST_F(Saves, TheMarkDecidesTheEditedTime) {
    // Where `edited_at` ends up after one save.
    enum class After { Unedited, Kept, Now };
    struct Case {
        std::string name;
        bool edited_before;  // edited at time 1 before the save
        std::optional<std::string> stored;
        std::optional<std::string> saved;
        cat::EditMark mark;
        After after;
    };
    const std::string s = R"({"film_type":"slide"})";
    const std::string t = R"({"film_type":"slide","exposure":0.5})";
    // No settings on both sides count as equal, while none against some is a change. In the sixth
    // case the settings are the same, but the image was never edited, so the save still sets the
    // time.
    const std::vector<Case> cases = {
        {"same settings keep the time", true, s, s, cat::EditMark::Edited, After::Kept},
        {"no settings either side keep the time", true, {}, {}, cat::EditMark::Edited, After::Kept},
        {"new settings move the time", true, s, t, cat::EditMark::Edited, After::Now},
        {"settings removed move the time", true, s, {}, cat::EditMark::Edited, After::Now},
        {"settings where there were none move the time", true, {}, s, cat::EditMark::Edited, After::Now},
        {"a never edited image becomes edited", false, s, s, cat::EditMark::Edited, After::Now},
        {"keep leaves a never edited image unedited", false, s, t, cat::EditMark::Keep, After::Unedited},
        {"keep leaves the time of an edited image", true, s, t, cat::EditMark::Keep, After::Kept},
        {"unedited clears the time", true, s, t, cat::EditMark::Unedited, After::Unedited},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " (" + std::string(mark_name(c.mark)) + ")");
        // Every case starts by putting back an old time and another device, so the stamps of this
        // save can be told from those of the case before.
        run("UPDATE images SET settings = ?2, edited_at = ?3, modified_at = 1, device_id = 'elsewhere' WHERE id = ?1",
            image, c.stored, c.edited_before ? std::optional<std::int64_t>(1) : std::nullopt);
        // History rows pile up from case to case, so the test checks that the count grows by one
        // and not that it is 1.
        const auto before = std::stoi(value("SELECT count(*) FROM history"));

        ASSERT_TRUE(catalog().save_image_marked(image, c.saved, 4, "red", c.mark));

        // Exactly one history row, holding what was saved, at the time the
        // image row was stamped.
        EXPECT_EQ(std::stoi(value("SELECT count(*) FROM history")), before + 1);
        // The newest row is found by rowid, because saves in the same millisecond share their
        // time. The value then serves as the expected modified time and, for After::Now, the
        // expected edited time: one save uses one time throughout.
        const auto at = value("SELECT at FROM history ORDER BY rowid DESC LIMIT 1");
        EXPECT_EQ(rows("SELECT settings, rating, label, device_id FROM history ORDER BY rowid DESC LIMIT 1"),
                  (std::vector<std::string>{c.saved.value_or("NULL") + "|4|red|test-device"}));
        EXPECT_EQ(rows("SELECT settings, rating, label, modified_at, device_id FROM images"),
                  (std::vector<std::string>{c.saved.value_or("NULL") + "|4|red|" + at + "|test-device"}));
        const auto edited_at = value("SELECT edited_at FROM images");
        switch (c.after) {
            case After::Unedited:
                EXPECT_EQ(edited_at, "NULL");
                break;
            case After::Kept:
                EXPECT_EQ(edited_at, "1");
                break;
            case After::Now:
                EXPECT_EQ(edited_at, at);
                break;
        }
        EXPECT_EQ(edited(), c.after != After::Unedited);
    }
}

TEST_F(Saves, ValuesAreStoredAsGivenAndSaveImageKeepsTheMark) {
    run("UPDATE images SET edited_at = 1");
    // The settings are not parsed and the rating is not held to a range. The edited time stays at
    // 1 although the settings change, so the plain save acts like EditMark::Keep.
    ASSERT_TRUE(catalog().save_image(image, "not json at all", -7, std::nullopt));
    EXPECT_EQ(rows("SELECT settings, rating, label, edited_at FROM images"),
              (std::vector<std::string>{"not json at all|-7|NULL|1"}));
}

TEST_F(Saves, AFailedSaveLeavesNeitherTheImageRowNorAHistoryRow) {
    run("UPDATE images SET settings = 'old', rating = 2, modified_at = 1, device_id = 'elsewhere'");
    // Keeps the columns a save can write, to compare after the failure.
    const auto image_row = rows("SELECT settings, rating, label, edited_at, modified_at, device_id FROM images");
    {
        auto connection = catalog().lock();
        // A temporary trigger is seen only by the connection that made it, so it is made on the
        // catalogue's own. ABORT undoes just the failing statement and leaves an open transaction
        // standing, so the image row stays as it was only if the save itself rolls back.
        catalog_test::exec(connection.database(),
                           "CREATE TEMP TRIGGER refuse BEFORE INSERT ON history BEGIN "
                           "SELECT RAISE(ABORT, 'history is full'); END");
    }
    const auto failed = catalog().save_image_marked(image, "new", 5, "blue", cat::EditMark::Edited);
    // Dropped before the last check, so that the save with an unknown id fails for its own reason
    // and not because of the trigger.
    run("DROP TRIGGER temp.refuse");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, cat::Error::Kind::Database);
    EXPECT_EQ(rows("SELECT settings, rating, label, edited_at, modified_at, device_id FROM images"), image_row);
    EXPECT_EQ(value("SELECT count(*) FROM history"), "0");

    // An id that no image has fails on the history row and writes nothing.
    EXPECT_FALSE(catalog().save_image("no-such-image", "x", 0, std::nullopt));
    EXPECT_EQ(value("SELECT count(*) FROM history"), "0");
}

TEST_F(Saves, HistoryIsNewestFirstWithItsVersionNames) {
    EXPECT_EQ(catalog().history(image), std::vector<cat::HistoryEntry>{});
    ASSERT_TRUE(catalog().save_image(image, "one", 1, std::nullopt));
    ASSERT_TRUE(catalog().save_image(image, "two", 2, "red"));
    ASSERT_TRUE(catalog().save_image(image, std::nullopt, 3, std::nullopt));
    // The last two saves in one millisecond: the later one still comes first.
    run("UPDATE history SET at = CASE WHEN settings = 'one' THEN 100 ELSE 200 END");

    auto history = catalog().history(image);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 3u);
    // The id is made by the catalogue and can't be known beforehand, so it is taken from the entry
    // itself; the other fields are compared with fixed values.
    EXPECT_EQ((*history)[0],
              (cat::HistoryEntry{(*history)[0].id, 200, "test-device", std::nullopt, 3, std::nullopt, std::nullopt}));
    EXPECT_EQ((*history)[1].settings_json, "two");
    EXPECT_EQ((*history)[1].label, "red");
    EXPECT_EQ((*history)[2].settings_json, "one");
    EXPECT_EQ((*history)[2].at, 100);

    // A copy, because the list it comes from is replaced further down.
    const std::string second = (*history)[1].id;
    ASSERT_TRUE(catalog().name_version(second, "  \u00A0Before print\t"));
    ASSERT_TRUE(catalog().name_version((*history)[2].id, "First"));
    ASSERT_TRUE(catalog().name_version(second, "Print"));  // replaces
    history = catalog().history(image);
    ASSERT_TRUE(history);
    EXPECT_EQ((*history)[1].name, "Print");
    EXPECT_EQ((*history)[2].name, "First");
    EXPECT_EQ((*history)[0].name, std::nullopt);

    for (const std::optional<std::string_view> blank :
         {std::optional<std::string_view>(" \t "), std::optional<std::string_view>(""),
          std::optional<std::string_view>()}) {
        // The name is put back each time, so each kind of blank has a row to remove. The row goes
        // away altogether; no empty name is left.
        ASSERT_TRUE(catalog().name_version(second, "Print"));
        ASSERT_TRUE(catalog().name_version(second, blank));
        EXPECT_EQ(value("SELECT count(*) FROM version_names WHERE history_id = ?1", second), "0");
    }
    // Naming an unknown save is an error, unlike setting notes on an unknown image, which
    // succeeds.
    EXPECT_FALSE(catalog().name_version("no-such-save", "Name"));
}

TEST_F(Saves, NotesAreTrimmedAndBlankClearsThem) {
    run("UPDATE images SET modified_at = 1, device_id = 'elsewhere'");
    ASSERT_TRUE(catalog().set_image_notes(image, "  Shot at dusk \n"));
    // The comparison yields 1 when the modified time was stamped anew, so the test needn't know
    // the clock.
    EXPECT_EQ(rows("SELECT notes, modified_at > 1, device_id FROM images"),
              (std::vector<std::string>{"Shot at dusk|1|test-device"}));
    for (const std::optional<std::string_view> blank :
         {std::optional<std::string_view>("\u3000"), std::optional<std::string_view>()}) {
        ASSERT_TRUE(catalog().set_image_notes(image, "x"));
        ASSERT_TRUE(catalog().set_image_notes(image, blank));
        EXPECT_EQ(value("SELECT notes FROM images"), "NULL");
    }
    EXPECT_EQ(value("SELECT count(*) FROM history"), "0");
    EXPECT_TRUE(catalog().set_image_notes("no-such-image", "x"));
}

TEST_F(Saves, GuessedFilmTypesWriteOnlyWhatDiffersAndStampNothing) {
    // The listing names a.tif again, which keeps the image from the set-up, so the roll ends with
    // three images and ids follow the order of the names.
    const auto ids = add_images(roll, {"a.tif", "b.tif", "c.tif"});
    run("UPDATE images SET guessed_film_type = 'slide', modified_at = 1");
    run("CREATE TEMP TABLE writes (id TEXT)");
    // SQLite fires such a trigger for any update that sets the column, even to the value it
    // already holds, so a needless write would be logged too. It is made after the update above,
    // which therefore isn't counted.
    run("CREATE TEMP TRIGGER count_writes AFTER UPDATE OF guessed_film_type ON images BEGIN "
        "INSERT INTO writes VALUES (NEW.id); END");
    // The first already has this type and is not written, the second differs and is, and the
    // unknown id is passed over without an error.
    const std::vector<cat::GuessedFilmType> types = {
        {ids[0], "slide"}, {ids[1], "color_negative"}, {"no-such-image", "positive"}};
    ASSERT_TRUE(catalog().set_guessed_film_types(types));
    EXPECT_EQ(rows("SELECT id FROM writes"), std::vector<std::string>{ids[1]});
    EXPECT_EQ(rows("SELECT guessed_film_type, modified_at FROM images ORDER BY file_name"),
              (std::vector<std::string>{"slide|1", "color_negative|1", "slide|1"}));

    // A failure part way keeps nothing of the call.
    run("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF guessed_film_type ON images WHEN NEW.id = '" + ids[2] +
        "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The first image could take the new type before the third is refused; that it still reads
    // "slide" below shows that the call is undone as a whole.
    const std::vector<cat::GuessedFilmType> failing = {{ids[0], "positive"}, {ids[2], "positive"}};
    EXPECT_FALSE(catalog().set_guessed_film_types(failing));
    // Temporary objects last as long as their connection, so the test clears them away itself.
    run("DROP TRIGGER temp.refuse");
    run("DROP TRIGGER temp.count_writes");
    run("DROP TABLE temp.writes");
    EXPECT_EQ(value("SELECT guessed_film_type FROM images WHERE id = ?1", ids[0]), "slide");
    EXPECT_TRUE(catalog().set_guessed_film_types({}));
}
