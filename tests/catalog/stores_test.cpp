// Presets, smart folders and calibrations.
#include <gtest/gtest.h>

#include "catalog/calibrations.hpp"
#include "catalog/presets.hpp"
#include "catalog/smart_folders.hpp"
#include "catalog_suite.hpp"
#include "engine/presets/preset.hpp"

namespace cat = corvel_engine::catalog;

namespace {

using Names = std::vector<std::string>;

// Adds nothing to CatalogSuite; it only groups these tests. The base supplies the catalog under
// test and direct SQL on its file, where rows() and value() give text and rows() joins several
// columns with "|".
class Stores : public catalog_test::CatalogSuite {};

// Copies by the view's length, so zero bytes inside the text are kept.
std::vector<std::byte> bytes_of(std::string_view text) {
    std::vector<std::byte> out;
    for (const char c : text) out.push_back(static_cast<std::byte>(c));
    return out;
}

}  // namespace

TEST_F(Stores, ResavingAPresetReplacesItButKeepsItsAddedTime) {
    ASSERT_TRUE(catalog().save_preset("p1", " Warm ", R"({"v":1})"));
    // Old times and another device make the next save visible: added_at must stay 5, while
    // modified_at has to rise above 5 and device_id has to return to "test-device".
    run("UPDATE presets SET added_at = 5, modified_at = 5, device_id = 'elsewhere'");
    ASSERT_TRUE(catalog().save_preset("p1", "Warmer", R"({"v":2})"));
    EXPECT_EQ(rows("SELECT id, name, data, added_at, modified_at > 5, device_id FROM presets"),
              Names{R"(p1|Warmer|{"v":2}|5|1|test-device)"});
    ASSERT_TRUE(catalog().remove_preset("p1"));
    // Removing an id that is already gone counts as success, so callers needn't check first.
    ASSERT_TRUE(catalog().remove_preset("p1"));
    EXPECT_EQ(value("SELECT count(*) FROM presets"), "0");
}

TEST_F(Stores, PresetsListByNameThenByAge) {
    for (const auto& [id, name] : {std::pair{"b", "beta"}, {"w2", "Warm"}, {"a", "Alpha"}, {"w1", "warm"}}) {
        ASSERT_TRUE(catalog().save_preset(id, name, "{}"));
    }
    // "Warm" and "warm" tie once case is ignored, so only age can order them. w2 is made the older
    // one, which is the reverse of their id order.
    run("UPDATE presets SET added_at = CASE id WHEN 'w1' THEN 2 WHEN 'w2' THEN 1 ELSE 0 END");
    // The engine's own preset JSON is stored and returned unchanged.
    corvel_engine::presets::Preset preset;
    preset.name = "Engine";
    const std::string json = preset.to_json();
    ASSERT_TRUE(catalog().save_preset("e", "Engine", json));

    auto presets = catalog().presets();
    ASSERT_TRUE(presets);
    Names order;
    for (const auto& p : *presets) order.push_back(p.id);
    // A byte-wise sort would put "Warm" before "beta", because capitals come first in ASCII. The
    // expected order shows that case is ignored: Alpha, beta, Engine, then w2 (added at 1) and w1
    // (added at 2).
    EXPECT_EQ(order, (Names{"a", "b", "e", "w2", "w1"}));
    EXPECT_EQ((*presets)[2], (cat::PresetRecord{"e", "Engine", json}));
}

TEST_F(Stores, SmartFoldersAreTrimmedAndResavedInPlace) {
    ASSERT_TRUE(catalog().save_smart_folder("s1", "  Rolls of 2024  ", R"({"year":2024})"));
    ASSERT_TRUE(catalog().save_smart_folder("s2", "all", "{}"));
    // Sets both times back so that the resave of s2 can be seen to keep created_at at 5 and to
    // move only modified_at.
    run("UPDATE smart_folders SET created_at = 5, modified_at = 5");
    ASSERT_TRUE(catalog().save_smart_folder("s2", "\tAll stars ", R"({"rating":5})"));
    auto folders = catalog().smart_folders();
    ASSERT_TRUE(folders);
    // s2 leads although it was saved second, and it appears once: the resave replaced its name and
    // data instead of adding a row.
    EXPECT_EQ(*folders, (std::vector<cat::SmartFolderRecord>{{"s2", "All stars", R"({"rating":5})"},
                                                             {"s1", "Rolls of 2024", R"({"year":2024})"}}));
    EXPECT_EQ(value("SELECT created_at || '|' || (modified_at > 5) FROM smart_folders WHERE id = 's2'"), "5|1");
    ASSERT_TRUE(catalog().remove_smart_folder("s2"));
    ASSERT_TRUE(catalog().remove_smart_folder("never-saved"));
    EXPECT_EQ(rows("SELECT id FROM smart_folders"), Names{"s1"});
}

TEST_F(Stores, CalibrationsAreAddedReadBackAndListedOldestFirst) {
    // The explicit length of 7 is needed because the data holds a zero byte; without it the view
    // would end after "CVFF". The zero and the 0xff check that data is stored as raw bytes, not as
    // text.
    const auto data = bytes_of(std::string_view("CVFF\0\x01\xff", 7));
    auto added = catalog().add_calibration("flat_field", "  Light table ", "Nikon Z6", "blank.nef", data);
    ASSERT_TRUE(added) << added.error().text();
    EXPECT_EQ(added->id.size(), 36u);
    EXPECT_EQ(added->name, "Light table");
    EXPECT_EQ(added->data, data);
    // A new row starts with modified_at equal to the added_at that the call returned.
    EXPECT_EQ(value("SELECT modified_at = ?2 AND device_id = 'test-device' FROM calibrations WHERE id = ?1", added->id,
                    added->added_at),
              "1");

    // An empty name, no camera, no source file and no data are all accepted, and the record listed
    // below must return them as empty or nullopt.
    auto other = catalog().add_calibration("colour_target", "", std::nullopt, std::nullopt, {});
    ASSERT_TRUE(other);
    // Turns the ages round: the calibration added second becomes the older one, so the listing
    // can't pass by following insertion order.
    run("UPDATE calibrations SET added_at = CASE id WHEN ?1 THEN 1 ELSE 2 END", other->id);

    auto listed = catalog().calibrations();
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->skipped.empty());
    ASSERT_EQ(listed->records.size(), 2u);
    EXPECT_EQ(listed->records[0],
              (cat::CalibrationRecord{other->id, "colour_target", "", std::nullopt, std::nullopt, {}, 1}));
    EXPECT_EQ(listed->records[1].id, added->id);
    EXPECT_EQ(listed->records[1].camera, "Nikon Z6");
    EXPECT_EQ(listed->records[1].source_file, "blank.nef");

    run("UPDATE calibrations SET modified_at = 1");
    ASSERT_TRUE(catalog().rename_calibration(added->id, " Lamp "));
    // Renaming an unknown id succeeds and changes nothing, just as removing one does below.
    ASSERT_TRUE(catalog().rename_calibration("no-such-id", "x"));
    EXPECT_EQ(value("SELECT name || '|' || (modified_at > 1) FROM calibrations WHERE id = ?1", added->id), "Lamp|1");
    ASSERT_TRUE(catalog().remove_calibration(added->id));
    ASSERT_TRUE(catalog().remove_calibration(added->id));
    EXPECT_EQ(rows("SELECT id FROM calibrations"), Names{other->id});
}

TEST_F(Stores, AMalformedCalibrationRowIsSkippedAndReported) {
    ASSERT_TRUE(catalog().add_calibration("flat_field", "first", std::nullopt, std::nullopt, bytes_of("one")));
    ASSERT_TRUE(catalog().add_calibration("flat_field", "second", std::nullopt, std::nullopt, bytes_of("two")));
    // Rows written by other software: data as text, a camera as bytes.
    run("INSERT INTO calibrations (id, kind, name, camera, data, added_at, modified_at, device_id) "
        "VALUES ('bad-1', 'flat_field', 'Old lamp', NULL, 'text data', 0, 0, 'x'), "
        "('bad-2', 'flat_field', 'Other', x'4e', x'00', 0, 0, 'x')");
    // Bad rows don't fail the call as a whole: readable rows arrive in records, and each
    // unreadable one leaves an error in skipped.
    auto listed = catalog().calibrations();
    ASSERT_TRUE(listed) << listed.error().text();
    Names names;
    for (const auto& record : listed->records) names.push_back(record.name);
    EXPECT_EQ(names, (Names{"first", "second"}));
    ASSERT_EQ(listed->skipped.size(), 2u);
    const auto text = listed->skipped[0].text();
    // Only the start and end of the message are fixed here; the reason between the brackets is
    // left open.
    EXPECT_TRUE(text.starts_with("catalog: the calibration “Old lamp” (id bad-1) can't be read (")) << text;
    EXPECT_TRUE(text.ends_with("), so it was left out")) << text;
}

TEST_F(Stores, AddingACalibrationLeavesNoRowWhenAnyStepFails) {
    // The read-back finds a value of the wrong type.
    run("CREATE TEMP TRIGGER spoil AFTER INSERT ON calibrations BEGIN "
        "UPDATE calibrations SET data = 'text' WHERE id = NEW.id; END");
    // The insert itself works and the trigger then turns the data into text, so the failure comes
    // after a row exists. A temporary trigger fires only for the connection that created it, so
    // run() has to use the catalog's own connection.
    EXPECT_FALSE(catalog().add_calibration("flat_field", "x", std::nullopt, std::nullopt, bytes_of("data")));
    run("DROP TRIGGER temp.spoil");
    // The insert itself fails.
    run("CREATE TEMP TRIGGER refuse BEFORE INSERT ON calibrations BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const auto refused = catalog().add_calibration("flat_field", "x", std::nullopt, std::nullopt, bytes_of("data"));
    // Dropped before the assertions, since a failing ASSERT leaves the test at once and would skip
    // the clean-up.
    run("DROP TRIGGER temp.refuse");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, cat::Error::Kind::Database);
    // Covers both attempts: the row inserted by the first must have been rolled back, and the
    // second never got one in.
    EXPECT_EQ(value("SELECT count(*) FROM calibrations"), "0");
}
