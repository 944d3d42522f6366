/*
 * Checks how a preset is made from a frame's settings, applied to another frame and stored as
 * JSON. Preset::make copies the chosen groups into default settings and records where they came
 * from; apply copies the same groups onto a frame, with balance and auto colour depending on that
 * source. Most tests start from every_field_changed, so a field copied by mistake or left out
 * shows up. The changes helper then names the differing fields by their JSON path, and the file
 * tests compare text, down to identical bytes after a round trip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/presets/preset.hpp"

namespace presets = corvel_engine::presets;
namespace settings = corvel_engine::settings;
namespace json = corvel_engine::json;
using presets::Preset;
using presets::PresetGroup;
using presets::PresetSource;
using settings::BalanceMode;
using settings::ConversionSettings;
using settings::FilmType;

namespace {

// Settings in which every one of the 37 fields differs from the default.
ConversionSettings every_field_changed() {
    ConversionSettings s;
    // The default is 3, as the file layout test shows, so 2 counts as a change.
    s.process_version = 2;
    s.film_type = FilmType::Slide;
    s.base = {settings::BaseSetting::Values{{0.8f, 0.5f, 0.3f}}};
    s.balance = BalanceMode::AutoLevels;
    s.analysis_margin = 0.1f;
    s.black_percentile = 1.0f;
    s.white_percentile = 99.0f;
    s.exposure = 0.5f;
    s.auto_exposure = 40.0f;
    s.auto_color = 30.0f;
    s.contrast = 10.0f;
    s.highlights = -20.0f;
    s.shadows = 15.0f;
    s.whites = 5.0f;
    s.blacks = -5.0f;
    s.cyan_red = 3.0f;
    s.magenta_green = -3.0f;
    s.yellow_blue = 2.0f;
    s.saturation = 12.0f;
    s.neutral_point = corvel_engine::Point{0.4f, 0.6f};
    s.slopes = corvel_engine::Rgb{1.0f, 1.1f, 0.9f};
    s.roll_range = 2.5f;
    s.film_stock = "Portra 400";
    s.density_matrix = corvel_engine::Mat3f{{{1.1f, -0.1f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, -0.05f, 1.05f}}};
    s.profile.enabled = true;
    s.auto_crop = false;
    s.crop = settings::CropRect{0.1f, 0.1f, 0.9f, 0.8f};
    s.straighten = 1.5f;
    corvel_engine::dust::Spot spot;
    spot.x = 0.3f;
    spot.y = 0.4f;
    spot.radius = 0.01f;
    s.spots = {spot};
    corvel_engine::looks::Look look;
    // Name and curve_rgb are set so that replacing this Look by another shows up as separate paths
    // inside "look".
    look.name = "Warm";
    look.curve_rgb = {{0.5f, 0.55f}};
    s.look = look;
    s.look_amount = 70.0f;
    // From here on most nested settings have a single member changed. The expected paths in the
    // tests name exactly these members, so changing another one here means updating the tables and
    // the count of 29 below.
    s.adjustments.levels.rgb.gamma = 1.2f;
    s.adjustments.curves.red = {{0.25f, 0.3f}};
    s.adjustments.hsl.hue[2] = 10.0f;
    s.adjustments.grading.shadows.saturation = 20.0f;
    s.sharpening.amount = 50.0f;
    s.lens.flat_field = "cal-1";
    s.lens.distortion = 10.0f;
    s.vignette.amount = -20.0f;
    s.grain.amount = 30.0f;
    s.orientation.quarter_turns = 1;
    return s;
}

// Settings are compared through their JSON text, so a mismatch prints readable values.
std::string text(const ConversionSettings& s) { return settings::settings_to_json(s); }

// The dotted paths of the members (objects followed into) that differ.
void collect_changes(const json::Value& a, const json::Value& b, const std::string& path,
                     std::vector<std::string>& out) {
    // Either pointer is null when that side isn't an object. An absent Look is written as null, so
    // null against a Look is reported as "look", while two Looks are followed into and give paths
    // such as "look.name".
    const auto* oa = std::get_if<json::Value::Object>(&a.data());
    const auto* ob = std::get_if<json::Value::Object>(&b.data());
    // Members are paired by position and b's keys aren't looked at, so both values must come from
    // the same writer with the same member order. Objects of different size are compared as a
    // whole further down.
    if (oa && ob && oa->members.size() == ob->members.size()) {
        for (std::size_t i = 0; i < oa->members.size(); ++i) {
            const std::string key = oa->members[i].first;
            // The root has an empty path, which is left out so that names don't start with a dot.
            collect_changes(oa->members[i].second, ob->members[i].second, path.empty() ? key : path + "." + key,
                            out);
        }
        return;
    }
    // Arrays and plain values end up here and are compared whole: one changed hue gives
    // "adjustments.hsl.hue" without an index. Paths are added in the order the settings are
    // written, so the expected lists must follow that order too.
    if (json::to_compact(a) != json::to_compact(b)) out.push_back(path);
}

std::vector<std::string> changes(const ConversionSettings& a, const ConversionSettings& b) {
    std::vector<std::string> out;
    collect_changes(settings::to_json(a), settings::to_json(b), "", out);
    return out;
}

// --- copying groups -------------------------------------------------------------

struct GroupCase {
    PresetGroup group;
    std::vector<std::string> members;  // every member (and only those) a copy changes
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << presets::group_name(c.group); }

class GroupCopy : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupCopy, CopiesExactlyItsFields) {
    const auto& c = GetParam();
    const ConversionSettings from = every_field_changed();
    ConversionSettings into;
    // Making{} copies without the conditions that apply puts on balance and auto colour. The
    // source here is a slide with AutoLevels, whose auto colour apply would hold back, yet the
    // Color row expects auto_color. The target starts from defaults, so whatever differs
    // afterwards was copied.
    presets::copy_group(c.group, from, into, presets::Making{});
    EXPECT_EQ(changes(ConversionSettings{}, into), c.members);
}

// Automatic exposure travels with Conversion but automatic colour with Color. "look" stands
// without a member because the default has none, so the value changes from null to an object.
// Unknown copies nothing. A new settings field that belongs to a group needs its path added to
// that group's row, in writing order.
INSTANTIATE_TEST_SUITE_P(
    Table, GroupCopy,
    ::testing::Values(
        GroupCase{PresetGroup::Conversion,
                  {"balance", "analysis_margin", "black_percentile", "white_percentile", "auto_exposure",
                   "density_matrix", "profile.enabled"}},
        GroupCase{PresetGroup::Tone, {"exposure", "contrast", "highlights", "shadows", "whites", "blacks"}},
        GroupCase{PresetGroup::Color, {"auto_color", "cyan_red", "magenta_green", "yellow_blue", "saturation"}},
        GroupCase{PresetGroup::Look, {"look", "look_amount"}},
        GroupCase{PresetGroup::Levels, {"adjustments.levels.rgb.gamma"}},
        GroupCase{PresetGroup::Curves, {"adjustments.curves.red"}},
        GroupCase{PresetGroup::Hsl, {"adjustments.hsl.hue"}},
        GroupCase{PresetGroup::Grading, {"adjustments.grading.shadows.saturation"}},
        GroupCase{PresetGroup::Sharpening, {"sharpening.amount"}},
        GroupCase{PresetGroup::Lens, {"lens.flat_field", "lens.distortion"}},
        GroupCase{PresetGroup::Effects, {"vignette.amount", "grain.amount"}},
        GroupCase{PresetGroup::Unknown, {}}));

TEST(GroupCopy, AbsentOptionalValuesRemoveTheTargetsValue) {
    const ConversionSettings from;  // no auto exposure, no density matrix, no Look, no flat field
    ConversionSettings into = every_field_changed();
    // Copying an empty optional clears the target's value; it doesn't mean "leave as is". The loop
    // therefore resets every grouped field to its default.
    for (const PresetGroup g : presets::all_groups) presets::copy_group(g, from, into, presets::Making{});
    EXPECT_FALSE(into.auto_exposure);
    EXPECT_FALSE(into.auto_color);
    EXPECT_FALSE(into.density_matrix);
    EXPECT_FALSE(into.look);
    EXPECT_FALSE(into.lens.flat_field);
    // What belongs to no group is the frame's own.
    const ConversionSettings frame = every_field_changed();
    // The sum of the rows in the table above: 7 for Conversion, 6 Tone, 5 Color, 2 each for Look,
    // Lens and Effects, and 1 each for Levels, Curves, Hsl, Grading and Sharpening.
    EXPECT_EQ(changes(frame, into).size(), 29u);
    for (const std::string& m : changes(frame, into)) {
        for (const char* own : {"process_version", "film_type", "base", "neutral_point", "slopes", "roll_range",
                                "film_stock", "auto_crop", "crop", "straighten", "spots", "orientation"}) {
            // The prefix test also catches paths below a field, such as
            // "orientation.quarter_turns".
            EXPECT_FALSE(m.starts_with(own)) << m;
        }
    }
}

// --- the conditional fields -----------------------------------------------------

ConversionSettings frame_of(FilmType film, BalanceMode balance, std::optional<float> auto_color = 55.0f) {
    ConversionSettings s;
    s.film_type = film;
    s.balance = balance;
    s.auto_color = auto_color;
    return s;
}

TEST(PresetApply, BalanceFollowsOnlyOntoTheSameFilmType) {
    // The preset comes from a colour negative balanced on the film border. On a black-and-white
    // frame that balance is held back and the frame keeps AutoLevels, but analysis_margin from the
    // same group still arrives: the condition covers the one field and not the group.
    ConversionSettings made_on = frame_of(FilmType::ColorNegative, BalanceMode::FilmBorder);
    made_on.analysis_margin = 0.2f;
    const Preset p = Preset::make("id", "Border", made_on, std::vector{PresetGroup::Conversion});

    const ConversionSettings bw = p.apply(frame_of(FilmType::BlackAndWhite, BalanceMode::AutoLevels));
    EXPECT_EQ(bw.balance, BalanceMode::AutoLevels);
    EXPECT_EQ(bw.analysis_margin, 0.2f);

    const ConversionSettings cn = p.apply(frame_of(FilmType::ColorNegative, BalanceMode::AutoLevels));
    EXPECT_EQ(cn.balance, BalanceMode::FilmBorder);
    EXPECT_EQ(cn.film_type, FilmType::ColorNegative);
}

TEST(PresetApply, WithoutSourceBalanceTravelsButAutoColourNever) {
    Preset p = Preset::make("id", "No source", frame_of(FilmType::ColorNegative, BalanceMode::AutoLevels, 80.0f),
                            std::vector{PresetGroup::Conversion, PresetGroup::Color});
    // Without a source there is no film type to compare, so AutoLevels goes onto a slide although
    // the settings came from a colour negative. Auto colour works the other way round: it needs a
    // known source to travel, and the frame keeps its 10.
    p.source.reset();
    const ConversionSettings out = p.apply(frame_of(FilmType::Slide, BalanceMode::FilmBorder, 10.0f));
    EXPECT_EQ(out.balance, BalanceMode::AutoLevels);
    EXPECT_EQ(out.auto_color, 10.0f);
}

struct AutoColorCase {
    const char* name;
    PresetSource source;
    bool copies;
};

void PrintTo(const AutoColorCase& c, std::ostream* os) { *os << c.name; }

class AutoColour : public ::testing::TestWithParam<AutoColorCase> {};

TEST_P(AutoColour, TravelsOnlyFromBorderBalancedColourNegativesOfVersion2On) {
    const auto& c = GetParam();
    // Both a value and its absence are tried. Where auto colour travels, the empty value must also
    // travel and clear the frame's 10; where it doesn't, the frame keeps 10 in both rounds.
    for (const std::optional<float> preset_value : {std::optional<float>(80.0f), std::optional<float>()}) {
        ConversionSettings made_on = frame_of(c.source.film_type, c.source.balance, preset_value);
        made_on.process_version = c.source.process_version;
        const Preset p = Preset::make("id", "Colour", made_on, std::vector{PresetGroup::Color});
        // apply decides by the recorded source, so this first makes sure that make recorded the
        // film type, version and balance of the case.
        ASSERT_EQ(p.source, c.source);
        // The target is the same in all cases, so a different outcome can come from the source
        // alone.
        const ConversionSettings out = p.apply(frame_of(FilmType::ColorNegative, BalanceMode::FilmBorder, 10.0f));
        EXPECT_EQ(out.auto_color, c.copies ? preset_value : std::optional<float>(10.0f));
    }
}

// Auto colour needs three things of its source: colour negative film, process version 2 or later,
// and film border balance. Each refused row breaks just one of them, so a failure names the
// condition that went wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoColour,
    ::testing::Values(AutoColorCase{"v2_colour_border", {FilmType::ColorNegative, 2, BalanceMode::FilmBorder}, true},
                      AutoColorCase{"v3_colour_border", {FilmType::ColorNegative, 3, BalanceMode::FilmBorder}, true},
                      AutoColorCase{"v1", {FilmType::ColorNegative, 1, BalanceMode::FilmBorder}, false},
                      AutoColorCase{"slide", {FilmType::Slide, 3, BalanceMode::FilmBorder}, false},
                      AutoColorCase{"black_and_white", {FilmType::BlackAndWhite, 3, BalanceMode::FilmBorder}, false},
                      AutoColorCase{"auto_levels", {FilmType::ColorNegative, 3, BalanceMode::AutoLevels}, false}));

// --- making and applying ----------------------------------------------------------

TEST(PresetMake, GroupsInDisplayOrderEachOnceNeverUnknown) {
    // The list given is out of order, repeats Tone and contains Unknown. make sorts, removes the
    // repeat and drops Unknown, so the order in which groups were picked doesn't reach the file.
    const Preset p = Preset::make("id", "x", {},
                                  std::vector{PresetGroup::Lens, PresetGroup::Tone, PresetGroup::Unknown,
                                              PresetGroup::Tone});
    EXPECT_EQ(p.groups, (std::vector{PresetGroup::Tone, PresetGroup::Lens}));
    EXPECT_EQ(p.format_version, 1u);
}

TEST(PresetMake, KeepsOnlyTheChosenGroupsAndRecordsTheSource) {
    ConversionSettings frame = every_field_changed();
    frame.exposure = 0.5f;
    const Preset p = Preset::make("3F2504E0", "Bright", frame, std::vector{PresetGroup::Tone});
    EXPECT_EQ(p.id, "3F2504E0");
    // Fields outside Tone stay at their defaults in the preset, including film type and process
    // version. The frame's own slide type, version 2 and AutoLevels are kept in the source and
    // nowhere else.
    ConversionSettings expected;
    expected.exposure = 0.5f;
    expected.contrast = frame.contrast;
    expected.highlights = frame.highlights;
    expected.shadows = frame.shadows;
    expected.whites = frame.whites;
    expected.blacks = frame.blacks;
    EXPECT_EQ(text(p.settings), text(expected));
    EXPECT_EQ(p.source, (PresetSource{FilmType::Slide, 2, BalanceMode::AutoLevels}));
}

TEST(PresetMake, WithoutGroupsChangesNothing) {
    const ConversionSettings frame = every_field_changed();
    const Preset p = Preset::make("id", "Nothing", frame, {});
    EXPECT_TRUE(p.groups.empty());
    EXPECT_EQ(text(p.settings), text(ConversionSettings{}));
    // With no groups there is nothing to copy, so the default settings held by the preset don't
    // reach the frame.
    EXPECT_EQ(text(p.apply(frame)), text(frame));
}

struct NameCase {
    const char* given;
    const char* kept;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.given << '"'; }

class PresetName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PresetName, LosesWhiteSpaceAtBothEnds) {
    EXPECT_EQ(Preset::make("id", GetParam().given, {}, {}).name, GetParam().kept);
}

// Trimming works on Unicode white space and not just ASCII: the bytes c2 a0 are a no-break space
// and e3 80 80 an ideographic space. Spaces inside the name stay, as the two in "Warm  fade" show,
// and the two-byte last letter in the Caf\xc3\xa9 case must not be cut.
INSTANTIATE_TEST_SUITE_P(Cases, PresetName,
                         ::testing::Values(NameCase{"  Warm fade  ", "Warm fade"}, NameCase{"Warm fade", "Warm fade"},
                                           NameCase{"\t\nWarm  fade\r\n", "Warm  fade"}, NameCase{"   ", ""},
                                           NameCase{"\xc2\xa0Nuit\xe3\x80\x80", "Nuit"},
                                           NameCase{"Caf\xc3\xa9 ", "Caf\xc3\xa9"}, NameCase{"", ""}));

TEST(PresetMake, NameOfSpacesOnlyIsNotAPresetFile) {
    const Preset p = Preset::make("id", "    ", {}, std::vector{PresetGroup::Tone});
    EXPECT_EQ(p.name, "");
    // make and to_json accept the empty name that trimming leaves, but from_json refuses it. A
    // caller has to check the trimmed name before storing a preset that should be readable again.
    EXPECT_FALSE(Preset::from_json(p.to_json()));
}

TEST(PresetApply, ToneAndLookLeaveEverythingElseOfTheFrame) {
    ConversionSettings look_frame;
    // Two of the six Tone fields are set and the others stay at default. A group travels as a
    // whole, so those defaults overwrite the frame as well: its contrast goes from 10 to 0.
    look_frame.exposure = 1.25f;
    look_frame.whites = 7.0f;
    corvel_engine::looks::Look look;
    look.name = "Cold";
    look_frame.look = look;
    look_frame.look_amount = 40.0f;
    const Preset p = Preset::make("id", "Cold", look_frame, std::vector{PresetGroup::Look, PresetGroup::Tone});

    const ConversionSettings frame = every_field_changed();
    const ConversionSettings out = p.apply(frame);
    // Both frames have a Look, so the differences are listed inside it. "look.curve_rgb" appears
    // because the new Look has no curve and replaces the old one completely instead of being
    // merged into it.
    EXPECT_EQ(changes(frame, out),
              (std::vector<std::string>{"exposure", "contrast", "highlights", "shadows", "whites", "blacks", "look.name",
                                        "look.curve_rgb", "look_amount"}));
    EXPECT_EQ(out.exposure, 1.25f);
    EXPECT_EQ(out.whites, 7.0f);
    EXPECT_EQ(out.contrast, 0.0f);
    ASSERT_TRUE(out.look);
    EXPECT_EQ(out.look->name, "Cold");
    EXPECT_EQ(out.look_amount, 40.0f);
}

TEST(PresetApply, PresetWithoutLookRemovesTheFramesLook) {
    ConversionSettings plain;
    plain.look_amount = 60.0f;
    // The Look group carries the absence of a Look too. Choosing it for a frame without one makes
    // a preset that removes Looks, while the amount of 60 is still copied.
    const Preset p = Preset::make("id", "Plain", plain, std::vector{PresetGroup::Look});
    const ConversionSettings out = p.apply(every_field_changed());
    EXPECT_FALSE(out.look);
    EXPECT_EQ(out.look_amount, 60.0f);
}

TEST(PresetApply, RepeatedGroupsActOnce) {
    Preset p = Preset::make("id", "Tone", every_field_changed(), std::vector{PresetGroup::Tone});
    const std::string once = text(p.apply({}));
    // The list is set directly because make would have removed the repeat and Unknown. A file can
    // hold both, so apply has to cope with them.
    p.groups = {PresetGroup::Tone, PresetGroup::Unknown, PresetGroup::Tone};
    EXPECT_EQ(text(p.apply({})), once);
}

// --- the preset file ---------------------------------------------------------------

TEST(PresetFile, PrettyLayout) {
    ConversionSettings frame;
    frame.adjustments.curves.rgb = {{0.5f, 0.6f}};
    const Preset p = Preset::make("p1", "Warm", frame, std::vector{PresetGroup::Curves});
    const std::string t = p.to_json();
    // Two spaces per level, with fixed member order. The settings are written in full even though
    // Curves is the one group chosen, so the file also shows defaults such as process version 3;
    // the group list decides what apply uses.
    EXPECT_TRUE(t.starts_with("{\n"
                              "  \"id\": \"p1\",\n"
                              "  \"name\": \"Warm\",\n"
                              "  \"format_version\": 1,\n"
                              "  \"groups\": [\n"
                              "    \"curves\"\n"
                              "  ],\n"
                              "  \"settings\": {\n"
                              "    \"process_version\": 3,\n"
                              "    \"film_type\": \"color_negative\",\n"
                              "    \"base\": {\n"
                              "      \"mode\": \"auto\"\n"
                              "    },\n"))
        << t;
    EXPECT_NE(t.find("    \"spots\": [],\n"), std::string::npos);
    EXPECT_NE(t.find("      \"curves\": {\n"
                     "        \"rgb\": [\n"
                     "          [\n"
                     "            0.5,\n"
                     "            0.6\n"
                     "          ]\n"
                     "        ],\n"
                     "        \"red\": [],\n"),
              std::string::npos);
    // The text ends at the closing brace, without a newline.
    EXPECT_TRUE(t.ends_with("    }\n"
                            "  },\n"
                            "  \"source\": {\n"
                            "    \"film_type\": \"color_negative\",\n"
                            "    \"process_version\": 3,\n"
                            "    \"balance\": \"film_border\"\n"
                            "  }\n"
                            "}"))
        << t;

    Preset without = p;
    without.source.reset();
    without.groups.clear();
    const std::string w = without.to_json();
    EXPECT_NE(w.find("  \"groups\": [],\n"), std::string::npos);
    // A missing source is left out altogether and not written as null. Settings then become the
    // last member, so no comma may follow them.
    EXPECT_EQ(w.find("source"), std::string::npos);
    EXPECT_TRUE(w.ends_with("    }\n  }\n}"));
}

TEST(PresetFile, WriteReadWriteIsByteIdentical) {
    for (const bool with_source : {true, false}) {
        // make trims the newline at the end of the name, which leaves the quotes as the characters
        // to escape. That is why the name read back is compared with p.name and not with this
        // literal.
        Preset p = Preset::make("a-b-c", "Everything \"quoted\"\n", every_field_changed(), presets::all_groups);
        // Added by hand because make drops Unknown. It is written as "unknown" and reads back as
        // the same value, so it survives the round trip.
        p.groups.push_back(PresetGroup::Unknown);
        if (!with_source) p.source.reset();
        const std::string first = p.to_json();
        const auto read = Preset::from_json(first);
        ASSERT_TRUE(read) << first;
        EXPECT_EQ(read->id, p.id);
        EXPECT_EQ(read->name, p.name);
        EXPECT_EQ(read->groups, p.groups);
        EXPECT_EQ(read->source, p.source);
        EXPECT_EQ(text(read->settings), text(p.settings));
        // Equal fields alone would not show a change in number format or member order; writing the
        // preset again and comparing bytes does.
        EXPECT_EQ(read->to_json(), first);
    }
}

TEST(PresetFile, UnknownGroupNamesReadAsUnknownAndChangeNothing) {
    // A group may be a plain string or an object with its name as the one key and null as the
    // value, as with hsl here. "texture" isn't a known name and becomes Unknown instead of making
    // the whole file unreadable.
    const std::string file = R"({"id":"x","name":"Mixed","groups":["tone","texture",{"hsl":null}],
        "settings":{"exposure":1.5,"saturation":40.0,"adjustments":{"hsl":{"hue":[1,2,3,4,5,6,7,8]}}}})";
    const auto p = Preset::from_json(file);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->groups, (std::vector{PresetGroup::Tone, PresetGroup::Unknown, PresetGroup::Hsl}));
    EXPECT_FALSE(p->source);
    const ConversionSettings out = p->apply({});
    // Saturation is in the file, but its group Color isn't listed, so apply leaves it alone.
    // Groups and not the settings present decide what changes.
    EXPECT_EQ(changes({}, out), (std::vector<std::string>{"exposure", "adjustments.hsl.hue"}));
    // Writing isn't faithful to the input here: "texture" comes back as "unknown", so the
    // unrecognised name is lost, and the object form of hsl becomes a plain string.
    EXPECT_NE(p->to_json().find("  \"groups\": [\n    \"tone\",\n    \"unknown\",\n    \"hsl\"\n  ],"),
              std::string::npos);
}

TEST(PresetFile, MissingMembersTakeTheDefaultPresetsValues) {
    const auto p = Preset::from_json(R"({"name":"Only a name"})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, "");
    EXPECT_EQ(p->format_version, 1u);
    EXPECT_TRUE(p->groups.empty());
    EXPECT_FALSE(p->source);
    // Without a "settings" member the preset gets the current defaults, process version 3. This
    // differs from an empty settings object, read below as version 1.
    EXPECT_EQ(text(p->settings), text(ConversionSettings{}));
    // Settings written before the process version existed read as version 1.
    const auto old = Preset::from_json(R"({"name":"Old","settings":{}})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->settings.process_version, 1u);
    // Names are taken as written.
    EXPECT_EQ(Preset::from_json(R"({"name":"  padded "})")->name, "  padded ");
}

TEST(PresetFile, SourceReadsFromAnyFormAndNullIsNone) {
    // In the object form the order of the members is free and unknown ones such as "note" are
    // skipped.
    const auto obj = Preset::from_json(
        R"({"name":"n","source":{"balance":"auto_levels","note":1,"process_version":1,"film_type":"slide"}})");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->source, (PresetSource{FilmType::Slide, 1, BalanceMode::AutoLevels}));
    // In the array form position decides: film type, process version, balance. The balance is
    // given as an object with a null value, which reads like the plain string.
    const auto arr = Preset::from_json(R"({"name":"n","source":["black_and_white",2,{"film_border":null}]})");
    ASSERT_TRUE(arr);
    EXPECT_EQ(arr->source, (PresetSource{FilmType::BlackAndWhite, 2, BalanceMode::FilmBorder}));
    const auto none = Preset::from_json(R"({"name":"n","source":null})");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->source);
    // null and a missing source mean the same when read, and writing uses the second form, so a
    // file with an explicit null doesn't come back byte for byte.
    EXPECT_EQ(none->to_json().find("source"), std::string::npos);
}

// The raw text matters here, so each case holds the file as a string and the expected verdict.
struct FileCase {
    const char* name;
    const char* text;
    bool accepted;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class PresetFileRules : public ::testing::TestWithParam<FileCase> {};

TEST_P(PresetFileRules, AcceptsOrRefuses) {
    const auto& c = GetParam();
    // The table checks whether a text is accepted. What an accepted text turns into is covered by
    // the tests around it.
    EXPECT_EQ(Preset::from_json(c.text).has_value(), c.accepted) << c.text;
}

// Versions 0 and 1 are accepted and 2 is refused; 1.0, -1 and 4294967296 fail because the version
// must be a whole number that fits 32 bits. The array form holds id, name, version, groups,
// settings and source in that order and may stop early, but not before the name, which must be
// present and not empty. Unknown members and unknown group names pass, while an unknown film type
// or balance, a wrong type or a repeated member refuses the whole file. A source must be complete
// if it is given as an object or array.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetFileRules,
    ::testing::Values(
        FileCase{"minimal", R"({"name":"a"})", true},
        FileCase{"version_0", R"({"name":"a","format_version":0})", true},
        FileCase{"version_1", R"({"name":"a","format_version":1})", true},
        FileCase{"version_2", R"({"name":"a","format_version":2})", false},
        FileCase{"version_max", R"({"name":"a","format_version":4294967295})", false},
        FileCase{"version_fraction", R"({"name":"a","format_version":1.0})", false},
        FileCase{"version_negative", R"({"name":"a","format_version":-1})", false},
        FileCase{"version_too_large", R"({"name":"a","format_version":4294967296})", false},
        FileCase{"unknown_member", R"({"name":"a","note":{"any":[1,null]}})", true},
        FileCase{"key_case_matters", R"({"Name":"a"})", false},
        FileCase{"no_name", R"({"id":"a"})", false},
        FileCase{"empty_name", R"({"name":""})", false},
        FileCase{"name_not_text", R"({"name":5})", false},
        FileCase{"id_null", R"({"name":"a","id":null})", false},
        FileCase{"duplicate_member", R"({"name":"a","name":"a"})", false},
        FileCase{"duplicate_groups", R"({"name":"a","groups":[],"groups":[]})", false},
        FileCase{"array_form", R"(["id","a",1,["tone"]])", true},
        FileCase{"array_form_all", R"(["id","a",1,[],{},null])", true},
        FileCase{"array_too_long", R"(["id","a",1,[],{},null,1])", false},
        FileCase{"array_without_name", R"(["id"])", false},
        FileCase{"not_a_record", R"("a")", false},
        FileCase{"null", "null", false},
        FileCase{"malformed", R"({"name":"a",})", false},
        FileCase{"empty_text", "", false},
        FileCase{"trailing_text", R"({"name":"a"} x)", false},
        FileCase{"trailing_white_space", "{\"name\":\"a\"} \n\t", true},
        FileCase{"groups_null", R"({"name":"a","groups":null})", false},
        FileCase{"group_number", R"({"name":"a","groups":[1]})", false},
        FileCase{"group_tagged", R"({"name":"a","groups":[{"tone":null}]})", true},
        FileCase{"group_tagged_unknown", R"({"name":"a","groups":[{"texture":null}]})", true},
        FileCase{"group_tagged_value", R"({"name":"a","groups":[{"tone":1}]})", false},
        FileCase{"group_tagged_two_keys", R"({"name":"a","groups":[{"tone":null,"hsl":null}]})", false},
        FileCase{"group_case_matters", R"({"name":"a","groups":["Tone"]})", true},
        FileCase{"settings_bad_film", R"({"name":"a","settings":{"film_type":"e6"}})", false},
        FileCase{"settings_null", R"({"name":"a","settings":null})", false},
        FileCase{"settings_bad_value", R"({"name":"a","settings":{"exposure":"1"}})", false},
        FileCase{"source_complete", R"({"name":"a","source":{"film_type":"slide","process_version":3,"balance":"film_border"}})", true},
        FileCase{"source_without_balance", R"({"name":"a","source":{"film_type":"slide","process_version":3}})", false},
        FileCase{"source_without_film", R"({"name":"a","source":{"process_version":3,"balance":"film_border"}})", false},
        FileCase{"source_short_array", R"({"name":"a","source":["slide",3]})", false},
        FileCase{"source_bad_film", R"({"name":"a","source":{"film_type":"e6","process_version":3,"balance":"film_border"}})", false},
        FileCase{"source_bad_balance", R"({"name":"a","source":{"film_type":"slide","process_version":3,"balance":"auto"}})", false},
        FileCase{"source_duplicate", R"({"name":"a","source":{"film_type":"slide","film_type":"slide","process_version":3,"balance":"film_border"}})", false}));

TEST(PresetFile, CaseOfAGroupNameMatters) {
    const auto p = Preset::from_json(R"({"name":"a","groups":["Tone"]})");
    ASSERT_TRUE(p);
    // The wrongly cased name isn't an error: the file loads, but the group becomes Unknown and
    // applying it changes nothing.
    EXPECT_EQ(p->groups, (std::vector{PresetGroup::Unknown}));
}

TEST(PresetGroups, NamesRoundTrip) {
    // A name that group_from_name doesn't know falls back to Unknown. Without this loop, a group
    // added to the writing side alone would be lost silently when its file is read.
    for (const PresetGroup g : presets::all_groups) EXPECT_EQ(presets::group_from_name(presets::group_name(g)), g);
    EXPECT_EQ(presets::group_name(PresetGroup::Unknown), "unknown");
    // "unknown" gives the same result as a name nobody knows, so the value can't tell a stored
    // Unknown from an unrecognised group.
    EXPECT_EQ(presets::group_from_name("unknown"), PresetGroup::Unknown);
    EXPECT_EQ(presets::group_from_name("texture"), PresetGroup::Unknown);
}

}  // namespace
