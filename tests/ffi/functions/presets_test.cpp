// Presets, Looks and their JSON as the bridge hands them out.
#include "ffi/functions/presets.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/presets/preset.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/convert/settings.hpp"
#include "ffi/functions/looks.hpp"

namespace ffi = corvel_engine::ffi;
namespace fn = corvel_engine::ffi::functions;
namespace presets = corvel_engine::presets;
using G = ffi::PresetGroup;

namespace {

// The engine's defaults in the bridge's form, so the tests compare against what the engine really
// uses and not against numbers copied here.
ffi::ConversionSettings defaults() {
    return ffi::convert::to_bridge(corvel_engine::settings::default_settings());
}

// A frame edited in every group, on black-and-white film with auto levels.
ffi::ConversionSettings edited() {
    ffi::ConversionSettings s = defaults();
    s.film_type = ffi::FilmType::BlackAndWhite;
    s.balance = ffi::BalanceMode::AutoLevels;
    // The tests find these values again by group: exposure through Tone, `cyan_red` through Color
    // and vignetting through Lens.
    s.exposure = 0.3f;
    s.cyan_red = 7.0f;
    s.sharpening.amount = 40.0f;
    s.lens.vignetting = 12.0f;
    // Set so that the tests can show it staying behind: a preset made from this frame must not
    // carry it, even with Lens chosen.
    s.lens.flat_field = "cal-frame";
    return s;
}

// The preset the engine reads from a record's JSON.
presets::Preset engine(const ffi::Preset& p) {
    // A text that does not parse fails the test, but an empty preset is still returned, so the
    // caller's remaining checks run without touching a missing value.
    auto read = presets::Preset::from_json(p.json);
    EXPECT_TRUE(read.has_value()) << p.json;
    return read.value_or(presets::Preset{});
}

// Its id, name and groups look usable; only the JSON is broken. A function that trusted those
// fields would change or apply something, while the tests expect the input back untouched.
const ffi::Preset unreadable{.id = "keep-me", .name = "Old", .groups = {G::Tone}, .json = "{not json"};

}  // namespace

TEST(Presets, GroupLists) {
    EXPECT_EQ(fn::preset_groups(), (std::vector<G>{G::Conversion, G::Tone, G::Color, G::Look, G::Levels, G::Curves,
                                                   G::Hsl, G::Grading, G::Sharpening, G::Lens, G::Effects}));
    // Two groups from the full list are absent here, Conversion and Lens; they go into a preset
    // only when asked for.
    EXPECT_EQ(fn::default_preset_groups(), (std::vector<G>{G::Tone, G::Color, G::Look, G::Levels, G::Curves, G::Hsl,
                                                           G::Grading, G::Sharpening, G::Effects}));
    // The engine's Unknown has no counterpart in the bridge's enum, so it maps to nothing. That is
    // how unknown groups drop out of a record's list.
    EXPECT_EQ(fn::preset_group(presets::PresetGroup::Unknown), std::nullopt);
}

TEST(Presets, MakeListsTheNamedGroupsInDisplayOrderOnce) {
    const ffi::Preset p = fn::make_preset("id-1", "  Warm  ", edited(), {G::Lens, G::Tone, G::Tone});
    EXPECT_EQ(p.id, "id-1");
    EXPECT_EQ(p.name, "Warm");
    EXPECT_EQ(p.groups, (std::vector<G>{G::Tone, G::Lens}));
    // The record and its JSON are checked separately, because later calls work from the JSON and
    // the two must agree.
    const presets::Preset e = engine(p);
    EXPECT_EQ(e.name, "Warm");
    EXPECT_EQ(e.groups, (std::vector{presets::PresetGroup::Tone, presets::PresetGroup::Lens}));
    // The groups were passed with Lens first, so finding "tone" earlier in the text shows that the
    // JSON follows display order as well.
    EXPECT_LT(p.json.find("\"tone\""), p.json.find("\"lens\""));
    EXPECT_FLOAT_EQ(e.settings.exposure, 0.3f);
    EXPECT_FLOAT_EQ(e.settings.lens.vignetting, 12.0f);
    EXPECT_EQ(e.settings.lens.flat_field, std::nullopt);  // the frame's calibration stays with the frame
    EXPECT_FLOAT_EQ(e.settings.cyan_red, 0.0f);           // Color was not chosen
}

TEST(Presets, MakeWithNoGroupsStillRecordsTheFrame) {
    const ffi::Preset p = fn::make_preset("id", "Plain", edited(), {});
    EXPECT_TRUE(p.groups.empty());
    const presets::Preset e = engine(p);
    // With no group chosen no edit is taken over, and the stored settings equal the defaults. Film
    // type and balance survive only in `source`, which describes the frame the preset was made
    // from.
    EXPECT_EQ(ffi::convert::to_bridge(e.settings), defaults());
    ASSERT_TRUE(e.source.has_value());
    EXPECT_EQ(e.source->film_type, corvel_engine::settings::FilmType::BlackAndWhite);
    EXPECT_EQ(e.source->balance, corvel_engine::settings::BalanceMode::AutoLevels);
    EXPECT_EQ(e.source->process_version, 3u);
    EXPECT_NE(p.json.find("\"source\""), std::string::npos);
}

TEST(Presets, RenameTrimsAndRefusesBlankNames) {
    const ffi::Preset p = fn::make_preset("id", "Warm", edited(), {G::Tone});
    // A blank name is no error: the record comes back equal in every field, its JSON included.
    EXPECT_EQ(fn::renamed_preset(p, ""), p);
    EXPECT_EQ(fn::renamed_preset(p, "   "), p);
    // In UTF-8 a no-break space takes two bytes, so trimming has to go by characters and not by
    // single bytes.
    EXPECT_EQ(fn::renamed_preset(p, "\u00a0\t"), p);  // a no-break space is white space too
    const ffi::Preset renamed = fn::renamed_preset(p, "  Cool \n");
    EXPECT_EQ(renamed.name, "Cool");
    // The new name must reach the JSON too, or the next call that reads the record from its text
    // would bring the old one back.
    EXPECT_EQ(engine(renamed).name, "Cool");
    EXPECT_EQ(renamed.id, "id");
    EXPECT_EQ(renamed.groups, p.groups);
    EXPECT_EQ(fn::renamed_preset(unreadable, "New"), unreadable);
}

// Unlike a name, an id is not trimmed: the spaces around it are kept in the record and in the
// JSON.
TEST(Presets, CopyTakesTheNewIdAsItComes) {
    const ffi::Preset p = fn::make_preset("id", "Warm", edited(), {G::Tone, G::Color});
    const ffi::Preset copy = fn::preset_copy(p, " other id ");
    EXPECT_EQ(copy.id, " other id ");
    EXPECT_EQ(engine(copy).id, " other id ");
    EXPECT_EQ(copy.name, "Warm");
    EXPECT_EQ(copy.groups, p.groups);
    EXPECT_EQ(fn::preset_copy(unreadable, "new"), unreadable);
}

TEST(Presets, RecordsComeFromTheJsonNotTheRecordsOtherFields) {
    ffi::Preset p = fn::make_preset("id", "Warm", edited(), {G::Tone});
    // Makes the three plain fields disagree with the JSON, so that each result shows which side
    // was read.
    p.id = "stale";
    p.name = "Stale";
    p.groups = {G::Lens, G::Effects};
    const ffi::Preset copy = fn::preset_copy(p, "new");
    EXPECT_EQ(copy.name, "Warm");
    EXPECT_EQ(copy.groups, std::vector<G>{G::Tone});
    // Applying uses the JSON's groups: Tone moves, Lens does not.
    const ffi::ConversionSettings applied = fn::apply_preset(p, defaults());
    EXPECT_FLOAT_EQ(applied.exposure, 0.3f);
    // The record's own list names Lens, and the preset came from a frame with vignetting 12; the
    // value stays 0 because the JSON lists only Tone.
    EXPECT_FLOAT_EQ(applied.lens.vignetting, 0.0f);
}

TEST(Presets, FromJson) {
    presets::Preset named_only;
    named_only.name = "Only";
    struct Case {
        const char* json;
        // Empty where the text must be refused. A refusal covers broken JSON, a missing name and a
        // format version of 2.
        std::optional<ffi::Preset> expected;
    };
    // The last row shows that a name is enough: the id becomes empty and the group list stays
    // empty. The record's JSON is the engine's own full rendering, not the short text that was
    // passed in.
    const Case cases[] = {
        {"{}", std::nullopt},  // no name
        {"{not json", std::nullopt},
        {R"({"name":"Later","format_version":2})", std::nullopt},
        {R"({"name":"Only"})", ffi::Preset{.id = "", .name = "Only", .groups = {}, .json = named_only.to_json()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(fn::preset_from_json(c.json), c.expected);
    }
}

TEST(Presets, UnknownGroupsAreLeftOutOfTheRecordButKeptInItsJson) {
    const auto read = fn::preset_from_json(R"({"name":"Mixed","groups":["tone","sparkle","tone"]})");
    ASSERT_TRUE(read.has_value());
    // Reading keeps the repeated "tone", whereas making a preset lists each group once.
    EXPECT_EQ(read->groups, (std::vector<G>{G::Tone, G::Tone}));
    EXPECT_NE(read->json.find("\"unknown\""), std::string::npos);
}

TEST(Presets, ApplyKeepsTheFramesFlatField) {
    // A preset file from elsewhere may name a calibration, or none.
    presets::Preset carrying = engine(fn::make_preset("id", "Lens", edited(), {G::Lens, G::Tone}));
    // Has to be set by hand, since `make_preset` leaves the calibration out.
    carrying.settings.lens.flat_field = "other-frame";
    presets::Preset clearing = carrying;
    clearing.settings.lens.flat_field.reset();
    // Two presets, one with a calibration and one without, meet two frames, one with and one
    // without. In all four pairs the frame keeps its own value, so a preset can neither replace,
    // clear nor add one.
    for (const presets::Preset& preset : {carrying, clearing}) {
        for (const std::optional<std::string>& own :
             {std::optional<std::string>("this-frame"), std::optional<std::string>()}) {
            ffi::ConversionSettings frame = defaults();
            frame.lens.flat_field = own;
            const ffi::ConversionSettings applied = fn::apply_preset(fn::preset_record(preset), frame);
            EXPECT_EQ(applied.lens.flat_field, own);
            // The other Lens value must still arrive; otherwise skipping the whole group would
            // pass the check above.
            EXPECT_FLOAT_EQ(applied.lens.vignetting, 12.0f);
            EXPECT_FLOAT_EQ(applied.exposure, 0.3f);
        }
    }
}

TEST(Presets, ApplyingAnUnreadablePresetChangesNothing) {
    // Exactly as passed: three HSL bands would become eight on the way
    // through the engine.
    ffi::ConversionSettings frame = edited();
    frame.adjustments.hsl.hue = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(fn::apply_preset(unreadable, frame), frame);
}

TEST(Looks, JsonBothWays) {
    ffi::Look look = fn::builtin_looks().front();
    // A matrix of six numbers is not kept: it is written as null and reads back as absent, while
    // the rest of the look survives.
    look.matrix = std::vector<float>(6, 0.5f);
    const std::string text = fn::look_to_json(look);
    EXPECT_NE(text.find("\"matrix\":null"), std::string::npos) << text;
    const auto back = fn::look_from_json(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, look.name);
    EXPECT_EQ(back->matrix, std::nullopt);

    EXPECT_EQ(fn::look_from_json("{}"), std::nullopt);  // no name
    // Valid JSON, but an array where an object is needed, so it is refused like a look without a
    // name.
    EXPECT_EQ(fn::look_from_json("[1,2]"), std::nullopt);
}

TEST(Looks, StarterLooks) {
    std::vector<std::string> ids;
    for (const ffi::Look& look : fn::builtin_looks()) {
        ids.push_back(look.id);
        EXPECT_EQ(look.creator, "Corvel");
        EXPECT_EQ(look.format_version, 1u);
    }
    // Compares the complete list in order, so adding, removing or moving a built-in look needs a
    // matching change here.
    EXPECT_EQ(ids,
              (std::vector<std::string>{"corvel.portra-400", "corvel.gold-200", "corvel.ektar-100",
                                        "corvel.cinestill-800t", "corvel.fuji-400h", "corvel.hp5", "corvel.tri-x"}));
}
