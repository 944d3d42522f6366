// The engine's free functions through the client, against the real engine
// library.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Samples.h"
#include "Scratch.h"
#include "client/Catalog.h"
#include "client/Engine.h"
#include "support/testdata.hpp"

namespace {

using namespace ClientTest;
using namespace CorvelCore;

// The literal makes a new process version show up here, while the second line ties the defaults to
// whatever version the engine reports.
TEST(EngineFunctions, CurrentProcessVersionIsThreeAndDefaultsUseIt) {
    EXPECT_EQ(currentProcessVersion(), 3u);
    EXPECT_EQ(defaultSettings().processVersion, currentProcessVersion());
}

// Goes from settings to text and back, then to text again. Both the values and the text have to
// survive.
TEST(EngineFunctions, SettingsJsonRoundTrips) {
    ConversionSettings settings = defaultSettings();
    settings.exposure = 0.5f;
    settings.filmType = FilmType::slide;
    settings.filmStock = "Kodak Portra 400";
    settings.spots = {Spot{.x = 0.5f, .y = 0.5f, .radius = 0.01f, .source = Point{0.6f, 0.5f}}};
    const std::string json = settingsToJson(settings);
    const std::optional<ConversionSettings> back = settingsFromJson(json);
    // The optional is dereferenced below, so an absent result has to end the test here.
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == settings);
    EXPECT_EQ(settingsToJson(*back), json);

    // Missing keys take their defaults (text without a process version is
    // of the first one); text that is not settings is absent.
    ConversionSettings firstVersion = defaultSettings();
    // The defaults carry version 3 but an empty object reads as version 1, so this one field is
    // changed before the two are compared.
    firstVersion.processVersion = 1;
    // Comparing an optional with a plain value is true only if the optional holds one, so an
    // absent result fails here as well.
    EXPECT_TRUE(settingsFromJson("{}") == firstVersion);
    EXPECT_EQ(settingsFromJson("not settings"), std::nullopt);
    EXPECT_EQ(settingsFromJson(""), std::nullopt);
}

// The comparison works on two settings texts, not on records. Equal texts give an empty list, and
// one changed field gives one entry.
TEST(EngineFunctions, SettingsChangesBetweenVersions) {
    const std::string before = settingsToJson(defaultSettings());
    EXPECT_TRUE(settingsChanges(before, before).empty());

    ConversionSettings brighter = defaultSettings();
    brighter.exposure = 1.0f;
    const std::vector<SettingsChange> changes = settingsChanges(before, settingsToJson(brighter));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NE(changes[0].before, changes[0].after);
    EXPECT_FALSE(changes[0].label.empty());
}

TEST(EngineFunctions, AnalysisKeyFollowsWhatAnalysisReads) {
    ConversionSettings settings = defaultSettings();
    const std::string key = analysisKey(settings);
    EXPECT_FALSE(key.empty());
    // Asking twice shows the key is repeatable. Without that, the different key below would prove
    // nothing about the film type.
    EXPECT_EQ(analysisKey(settings), key);
    settings.filmType = FilmType::slide;
    EXPECT_NE(analysisKey(settings), key);
}

TEST(EngineFunctions, CurveSamplesAndOrientedPoints) {
    // Five samples spread evenly over the curve with both ends included: 0, 0.25, 0.5, 0.75 and 1,
    // which is i / 4.
    const std::vector<float> straight = sampleCurve({{0, 0}, {1, 1}}, 5);
    ASSERT_EQ(straight.size(), 5u);
    for (std::size_t i = 0; i < straight.size(); ++i) EXPECT_NEAR(straight[i], static_cast<float>(i) / 4.0f, 1e-4f);

    const Orientation turned{.quarterTurns = 1, .flipHorizontal = true, .flipVertical = false};
    const Point there = orientPoint(turned, 0.2f, 0.7f, false);
    // The point has to move; otherwise a function that returned its input would pass the way back
    // too.
    EXPECT_FALSE(there == (Point{0.2f, 0.7f}));
    // The last argument picks the direction: false above for the way there, true here for the way
    // back.
    const Point back = orientPoint(turned, there.x, there.y, true);
    EXPECT_NEAR(back.x, 0.2f, 1e-6f);
    EXPECT_NEAR(back.y, 0.7f, 1e-6f);
}

TEST(EngineFunctions, PresetGroupsInDisplayOrder) {
    using enum PresetGroup;
    // Vectors compare by position, so the order counts as much as the members. The default list
    // below has the same order without conversion and lens.
    EXPECT_EQ(presetGroups(), (std::vector{conversion, tone, color, look, levels, curves, hsl, grading, sharpening,
                                           lens, effects}));
    EXPECT_EQ(defaultPresetGroups(),
              (std::vector{tone, color, look, levels, curves, hsl, grading, sharpening, effects}));
}

TEST(EngineFunctions, PresetsAreMadeCopiedRenamedAndApplied) {
    ConversionSettings warm = defaultSettings();
    warm.exposure = 0.75f;
    // The name is given with blanks around it and is stored trimmed.
    const Preset preset = makePreset("id-1", "  Warm  ", warm, {PresetGroup::tone});
    EXPECT_EQ(preset.id, "id-1");
    EXPECT_EQ(preset.name, "Warm");
    EXPECT_EQ(preset.groups, std::vector{PresetGroup::tone});
    // Exposure travels with the tone group, the only one this preset holds.
    EXPECT_EQ(applyPreset(preset, defaultSettings()).exposure, 0.75f);
    // The text alone is enough to rebuild the whole preset, with its id, name and groups.
    EXPECT_TRUE(presetFromJson(preset.json) == preset);

    // The id is kept twice, as a field and inside the text. A copy has to change both, or reading
    // its text back would bring up the old id.
    const Preset copy = presetCopy(preset, "id-2");
    EXPECT_EQ(copy.id, "id-2");
    EXPECT_EQ(presetFromJson(copy.json)->id, "id-2");  // inside the text too

    EXPECT_EQ(renamedPreset(preset, "  Cool ").name, "Cool");
    // A name of blanks only leaves nothing after trimming, so the preset keeps its old name.
    EXPECT_TRUE(renamedPreset(preset, "   ") == preset);

    // A preset whose text is not a preset changes nothing.
    const Preset broken{.id = "x", .name = "Broken", .groups = {PresetGroup::tone}, .json = "not json"};
    // Applied to the changed settings and not to the defaults, so the result shows that the
    // target's own exposure of 0.75 is kept.
    EXPECT_TRUE(applyPreset(broken, warm) == warm);
    // The new id is not taken either: the result still has the id "x", so a caller cannot count on
    // a copy having the id it asked for.
    EXPECT_TRUE(presetCopy(broken, "y") == broken);
    EXPECT_TRUE(renamedPreset(broken, "Other") == broken);
    EXPECT_EQ(presetFromJson("not json"), std::nullopt);
}

TEST(EngineFunctions, BuiltinLooksTravelThroughTheirJson) {
    const std::vector<Look> looks = builtinLooks();
    // An empty list would let the loop below pass without checking a single look.
    ASSERT_FALSE(looks.empty());
    for (const Look& look : looks) {
        const std::optional<Look> back = lookFromJson(lookToJson(look));
        ASSERT_TRUE(back.has_value()) << look.name;
        EXPECT_TRUE(*back == look) << look.name;
    }
    // Well-formed JSON of the wrong kind is absent too, not only text that fails to parse.
    EXPECT_EQ(lookFromJson("[]"), std::nullopt);
}

// With no frames there is nothing to take a statistic from, and the answer is an absent value, not
// one filled with zeros.
TEST(EngineFunctions, RollStatisticsOfNoFramesAreAbsent) {
    EXPECT_EQ(rollBase({}), std::nullopt);
    EXPECT_EQ(rollRange({}), std::nullopt);
    EXPECT_EQ(rollSlopes({}), std::nullopt);
}

TEST(EngineFunctions, FilmStocksAndCaptions) {
    // The stock is recognised inside a longer roll name that also has a year and a place.
    const std::optional<std::string> stock = filmStockName("2023 Portra 400 Lisbon");
    // The stock's name is also used to build an expected caption further down, so it must be
    // present.
    ASSERT_TRUE(stock.has_value());
    EXPECT_EQ(filmStockType("2023 Portra 400 Lisbon"), FilmType::colorNegative);
    EXPECT_EQ(filmStockName("Holiday"), std::nullopt);
    EXPECT_EQ(filmStockType("Holiday"), std::nullopt);

    struct Case {
        std::string roll;
        std::optional<std::uint32_t> frame;
        std::string caption;
    };
    // The parts are joined by " - " and left out when unknown: a recognised stock comes first,
    // then the roll's name, then the frame number.
    const Case cases[] = {
        {"Holiday", std::nullopt, "Holiday"},
        {"Holiday", 12u, "Holiday - frame 12"},
        {"2023 Portra 400 Lisbon", 3u, *stock + " - 2023 Portra 400 Lisbon - frame 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(exportDescription(c.roll, c.frame), c.caption) << c.roll;
}

TEST(EngineFunctions, BuiltinSmartFolders) {
    const std::vector<SmartFolder> folders = builtinSmartFolders();
    const std::pair<std::string, std::string> expected[] = {
        {"builtin.color", "Color Negatives"},     {"builtin.bw", "Black & White"},
        {"builtin.slides", "Slides & Positives"}, {"builtin.unedited", "Not Yet Edited"},
        {"builtin.three", "3 Stars and Up"},
    };
    // The loop reads both lists by the same index, so their lengths must agree first.
    ASSERT_EQ(folders.size(), std::size(expected));
    for (std::size_t i = 0; i < folders.size(); ++i) {
        EXPECT_EQ(folders[i].id, expected[i].first);
        EXPECT_EQ(folders[i].name, expected[i].second);
        EXPECT_TRUE(folders[i].builtin);
    }
}

TEST(EngineFunctions, CatalogueFromANewerVersion) {
    const ScratchFolder dir;
    EXPECT_FALSE(catalogIsFromNewerVersion((dir / "none.catalog").string()));
    { const Catalog catalog = Catalog::open((dir / "current.catalog").string(), "test"); }
    // The block above has ended, so the Catalog that made this file no longer exists when the
    // question is asked.
    EXPECT_FALSE(catalogIsFromNewerVersion((dir / "current.catalog").string()));
    writeFile(dir / "text.catalog", "not a database");
    // False means only that the file is not known to come from a newer version. It is also the
    // answer for a missing file and for one that is no catalogue, so it does not promise that
    // opening will work.
    EXPECT_FALSE(catalogIsFromNewerVersion((dir / "text.catalog").string()));
}

TEST(EngineFunctions, NoCalibrationIsAvailableByAnUnknownId) {
    EXPECT_FALSE(flatFieldAvailable("no-such-calibration"));
    EXPECT_FALSE(flatFieldAvailable(""));
}

TEST(EngineFunctions, MetadataOfAFileAndOfNoFile) {
    // A file that cannot be found gives an empty record, not an error.
    const PhotoMetadata none = readMetadata("/nonexistent/frame.jpg");
    EXPECT_EQ(none.camera, std::nullopt);
    EXPECT_TRUE(none.fields.empty());

    // Comes after the checks for a missing file, which need no test data.
    ORVANE_REQUIRE_TESTDATA("raw/IMG_5952.CR2");
    const PhotoMetadata raw = readMetadata(orvane_test::testdata("raw/IMG_5952.CR2").string());
    ASSERT_TRUE(raw.camera.has_value());
    // Looks for the model number anywhere in the text, so the wording around it may vary.
    EXPECT_NE(raw.camera->find("30D"), std::string::npos) << *raw.camera;
    EXPECT_FALSE(raw.fields.empty());
}

}  // namespace
