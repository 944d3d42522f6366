/*
 * Checks that the whole settings record survives the trip to JSON text and back, and that
 * malformed documents are refused. Most tests start from the default record, whose exact text is
 * spelled out here, or from a busy record with many values changed, and compare the text after a
 * second write with the first. Others fix what happens to missing, unknown, repeated and
 * non-finite values, and how the record looks as a value tree. Because whole texts are compared, a
 * change to a member's name, place, default or number format shows up here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/json/tree.hpp"
#include "engine/settings/settings.hpp"

namespace st = corvel_engine::settings;

namespace {

// The default record as the catalogue has always stored it.
constexpr std::string_view default_text =
    R"({"process_version":3,"film_type":"color_negative","base":{"mode":"auto"},"balance":"film_border","analysis_margin":0.06,"black_percentile":0.1,"white_percentile":99.9,"exposure":0.0,"auto_exposure":null,"auto_color":null,"contrast":0.0,"highlights":0.0,"shadows":0.0,"whites":0.0,"blacks":0.0,"cyan_red":0.0,"magenta_green":0.0,"yellow_blue":0.0,"saturation":0.0,"neutral_point":null,"slopes":null,"roll_range":null,"film_stock":null,"density_matrix":null,"profile":{"enabled":false,"light":"white_led","dyes":"generic_c41"},"auto_crop":true,"crop":null,"straighten":0.0,"spots":[],"look":null,"look_amount":100.0,"adjustments":{"levels":{"rgb":{"in_black":0.0,"in_white":1.0,"gamma":1.0,"out_black":0.0,"out_white":1.0},"red":{"in_black":0.0,"in_white":1.0,"gamma":1.0,"out_black":0.0,"out_white":1.0},"green":{"in_black":0.0,"in_white":1.0,"gamma":1.0,"out_black":0.0,"out_white":1.0},"blue":{"in_black":0.0,"in_white":1.0,"gamma":1.0,"out_black":0.0,"out_white":1.0}},"curves":{"rgb":[],"red":[],"green":[],"blue":[]},"hsl":{"hue":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],"saturation":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0],"luminance":[0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]},"grading":{"shadows":{"hue":0.0,"saturation":0.0,"luminance":0.0},"midtones":{"hue":0.0,"saturation":0.0,"luminance":0.0},"highlights":{"hue":0.0,"saturation":0.0,"luminance":0.0},"global":{"hue":0.0,"saturation":0.0,"luminance":0.0},"blending":50.0,"balance":0.0}},"sharpening":{"amount":0.0,"radius":1.0,"masking":0.0},"lens":{"flat_field":null,"vignetting":0.0,"vignetting_midpoint":50.0,"distortion":0.0,"red_cyan":0.0,"blue_yellow":0.0},"vignette":{"amount":0.0,"midpoint":50.0,"roundness":0.0,"feather":50.0,"highlights":0.0},"grain":{"amount":0.0,"size":25.0,"roughness":50.0},"orientation":{"quarter_turns":0,"flip_horizontal":false,"flip_vertical":false}})";

// A failed read is reported but does not stop the caller, which goes on with a default-constructed
// record. The first failure in a test's output is therefore the one to look at, since later ones
// may only follow from it.
st::ConversionSettings read_ok(std::string_view text) {
    auto s = st::settings_from_json(text);
    EXPECT_TRUE(s.has_value()) << text << "\n" << (s ? "" : s.error().text());
    return s ? *s : st::ConversionSettings{};
}

// A record with every optional member present and most values off their defaults.
st::ConversionSettings busy_settings() {
    st::ConversionSettings s;
    // Set to 2 so that it differs from both the 3 of the default record and the 1 that a missing
    // member gives.
    s.process_version = 2;
    s.film_type = st::FilmType::BlackAndWhite;
    s.base = {st::BaseSetting::Rect{0.1f, 0.2f, -0.3f, 1.5f}};
    s.balance = st::BalanceMode::AutoLevels;
    // Negative zero compares equal to zero, so an ordinary comparison would not notice a lost
    // sign. BusyRecordKeepsEveryValue looks at the sign bit and the text instead.
    s.exposure = -0.0f;
    s.auto_exposure = 40.0f;
    s.auto_color = 25.5f;
    s.contrast = 12.25f;
    s.neutral_point = corvel_engine::Point{0.25f, 0.75f};
    s.slopes = corvel_engine::Rgb{1.0f, 0.9f, 1.1f};
    s.roll_range = 2.3f;
    // The quotes, line feed and tab have to be escaped in JSON, while the accented letter and the
    // slash are expected to be written as they are.
    s.film_stock = "Portra \"400\"\nÉpreuve\t/";
    s.density_matrix = corvel_engine::Mat3f{{{1.0f, -0.1f, 0.0f}, {0.05f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    s.profile = {true, corvel_engine::spectral::Light::Tungsten, corvel_engine::spectral::DyeSet::GenericC41};
    s.auto_crop = false;
    s.crop = st::CropRect{0.9f, 0.1f, 0.2f, 0.8f};
    s.straighten = 1.5f;
    corvel_engine::dust::Spot spot;
    spot.x = 0.5f;
    spot.y = 0.25f;
    spot.radius = 0.01f;
    spot.source = corvel_engine::Point{0.4f, 0.2f};
    spot.fill = true;
    spot.mask = corvel_engine::dust::SpotMask{{0.1f, 0.1f, 0.103f, 0.104f}, 3, 2, "31"};
    spot.path = {{0.5f, 0.25f}, {0.6f, 0.3f}};
    spot.exact = true;
    spot.feather = 0.0f;
    spot.opacity = 0.5f;
    spot.hidden = true;
    // The second spot is left at its defaults, so the list holds one entry with its members filled
    // in and one without.
    s.spots = {spot, corvel_engine::dust::Spot{}};
    corvel_engine::looks::Look look;
    look.id = "warm-fade";
    look.name = "Warm Fade";
    look.curve_rgb = {{0.0f, 0.0f}, {0.5f, 0.55f}, {1.0f, 1.0f}};
    look.matrix = corvel_engine::Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    look.saturation = 0.1f;
    s.look = look;
    s.look_amount = 70.0f;
    s.adjustments.levels.red.gamma = 1.25f;
    s.adjustments.curves.blue = {{0.25f, 0.3f}};
    s.adjustments.hsl.hue[3] = -100.0f;
    s.adjustments.grading.shadows.hue = 30.0f;
    s.sharpening.amount = 150.0f;
    // Present but empty, which must stay distinct from a flat field that was never set.
    s.lens.flat_field = "";
    s.vignette.amount = -20.0f;
    // Small enough to be written with an exponent, as 1e-7.
    s.grain.amount = 1e-7f;
    // Five turns are more than a full circle and must be stored as 5, not as 1.
    s.orientation = {5, true, false};
    return s;
}

// Writing the default record and reading the stored text are checked separately, so a mistake made
// in the same way by the reader and the writer cannot cancel out.
TEST(Settings, DefaultRecordWritesTheStoredText) {
    EXPECT_EQ(st::settings_to_json(st::default_settings()), default_text);
    const auto back = read_ok(default_text);
    EXPECT_EQ(back.process_version, 3u);
    EXPECT_EQ(st::settings_to_json(back), default_text);
}

// The compact and indented forms must carry the same record: text read from the indented form is
// written compactly and has to match the compact text made directly from the record.
TEST(Settings, EveryFormRoundTripsByteForByte) {
    for (const auto& s : {st::default_settings(), busy_settings()}) {
        const std::string compact = st::settings_to_json(s);
        EXPECT_EQ(st::settings_to_json(read_ok(compact)), compact);
        const std::string pretty = st::settings_to_pretty_json(s);
        // The line feed and two spaces before the first member show that the text really is
        // indented; without this check, a pretty form equal to the compact one would pass.
        EXPECT_NE(pretty.find("\n  \"process_version\": "), std::string::npos);
        EXPECT_EQ(st::settings_to_json(read_ok(pretty)), compact);
        EXPECT_EQ(st::settings_to_pretty_json(read_ok(pretty)), pretty);
    }
}

// A round trip that only compares texts would miss a value dropped by the first write, since both
// texts would lack it. Here the values read back are compared with those that were put in.
TEST(Settings, BusyRecordKeepsEveryValue) {
    const auto s = read_ok(st::settings_to_json(busy_settings()));
    EXPECT_EQ(s.process_version, 2u);
    EXPECT_TRUE(std::signbit(s.exposure));
    EXPECT_EQ(s.film_stock, "Portra \"400\"\nÉpreuve\t/");
    // Each call builds a fresh record, so the comparison is with untouched values.
    EXPECT_EQ(s.spots, busy_settings().spots);
    EXPECT_EQ(s.look, busy_settings().look);
    EXPECT_EQ(s.adjustments, busy_settings().adjustments);
    EXPECT_EQ(s.lens.flat_field, std::optional<std::string>(""));
    EXPECT_EQ(s.orientation.quarter_turns, 5);
    EXPECT_EQ(s.base, busy_settings().base);
    const std::string text = st::settings_to_json(s);
    // In a raw string the backslashes are real characters, so this looks for the escapes as they
    // stand in the JSON text. The tab is left out of the raw part's special cases: it too appears
    // as a backslash and a t.
    EXPECT_NE(text.find(R"("film_stock":"Portra \"400\"\nÉpreuve\t/")"), std::string::npos);
    EXPECT_NE(text.find(R"("exposure":-0.0,)"), std::string::npos);
    EXPECT_NE(text.find(R"("amount":1e-7,)"), std::string::npos);
}

// A record without a version reads as version 1, although a new default record has version 3.
// Taking the default here would make stored records without a version pass for current ones.
TEST(Settings, MissingMembersTakeDefaultsButProcessVersionIsOne) {
    const auto empty = read_ok("{}");
    std::string expected(default_text);
    // The 19 is the length of the text being replaced: 17 characters for the quoted name, one for
    // the colon and one for the 3. A version with more digits would need another length.
    expected.replace(expected.find("\"process_version\":3"), 19, "\"process_version\":1");
    EXPECT_EQ(st::settings_to_json(empty), expected);
    EXPECT_EQ(read_ok("[]").process_version, 1u);
    EXPECT_EQ(read_ok(R"({"process_version":2})").process_version, 2u);

    // Unknown members are skipped whatever they hold, even nested arrays and objects, and they are
    // not written back. Exposure with a capital counts as unknown, so it neither changes exposure
    // from 2 nor clashes with it as a duplicate.
    const auto partial = read_ok(R"({"exposure":2,"Exposure":5,"unknown":{"a":[1,{"b":null}]},"other":"x"})");
    EXPECT_EQ(partial.exposure, 2.0f);
    EXPECT_EQ(partial.analysis_margin, 0.06f);
    EXPECT_TRUE(partial.auto_crop);
    EXPECT_EQ(partial.look_amount, 100.0f);
    const std::string text = st::settings_to_json(partial);
    EXPECT_NE(text.find(R"("exposure":2.0,)"), std::string::npos);
    EXPECT_EQ(text.find("unknown"), std::string::npos);
    EXPECT_EQ(text.find("Exposure"), std::string::npos);

    // An array may stop early: the two values fill the first two members in order and the rest
    // take their defaults.
    const auto arr = read_ok(R"([2, "slide"])");
    EXPECT_EQ(arr.process_version, 2u);
    EXPECT_EQ(arr.film_type, st::FilmType::Slide);
    EXPECT_EQ(arr.balance, st::BalanceMode::FilmBorder);
}

TEST(Settings, ValuesReadAsGiven) {
    // 4294967295 is the largest unsigned 32-bit value and must come back digit for digit; one more
    // is refused in the cases further down.
    const auto s = read_ok(
        R"({"auto_exposure":null,"density_matrix":[[1,0,0],[0,1,0],[0,0,1]],"process_version":4294967295})");
    EXPECT_FALSE(s.auto_exposure.has_value());
    ASSERT_TRUE(s.density_matrix.has_value());
    EXPECT_EQ((*s.density_matrix)[1][1], 1.0f);
    const std::string text = st::settings_to_json(s);
    EXPECT_NE(text.find(R"("density_matrix":[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]])"), std::string::npos);
    EXPECT_NE(text.find(R"("process_version":4294967295)"), std::string::npos);
    // All 37 members in the array form.
    const auto arr = read_ok(
        "[3,\"slide\",{\"mode\":\"auto\"},\"film_border\",0,0,0,0,null,null,0,0,0,0,0,0,0,0,0,null,null,"
        "null,null,null,{},true,null,0,[],null,100,{},{},{},{},{},{\"quarter_turns\":2}]");
    // Checking the second member and the last one shows that the values landed in their places:
    // had the list been one short or shifted, the object with the turns would not have reached the
    // orientation.
    EXPECT_EQ(arr.film_type, st::FilmType::Slide);
    EXPECT_EQ(arr.orientation.quarter_turns, 2);
    // Trailing white space is fine.
    EXPECT_TRUE(st::settings_from_json("{} \t\r\n").has_value());
}

// The name is what PrintTo shows when a case fails, which keeps empty or blank texts recognisable
// in the output.
struct BadCase {
    const char* name;
    const char* text;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// The crop's asked shape is a member of its own, written right after the crop
// and only when set: every record without it keeps its text.
TEST(Settings, TheCropRatioIsWrittenOnlyWhenSet) {
    st::ConversionSettings s = st::default_settings();
    s.crop_ratio = 1.5f;
    const std::string compact = st::settings_to_json(s);
    EXPECT_NE(compact.find(R"("crop":null,"crop_ratio":1.5,"straighten":0.0,)"), std::string::npos) << compact;
    // Cutting out that one member, along with its comma, must leave exactly the default text. This
    // shows that setting the ratio changes nothing else in the output.
    std::string without = compact;
    without.erase(without.find(R"("crop_ratio":1.5,)"), std::string_view(R"("crop_ratio":1.5,)").size());
    EXPECT_EQ(without, default_text);

    const auto back = read_ok(compact);
    EXPECT_EQ(back.crop_ratio, std::optional(1.5f));
    EXPECT_EQ(st::settings_to_json(back), compact);
    const std::string pretty = st::settings_to_pretty_json(s);
    EXPECT_NE(pretty.find("\n  \"crop_ratio\": 1.5,\n"), std::string::npos) << pretty;
    EXPECT_EQ(st::settings_to_json(read_ok(pretty)), compact);
    const nlohmann::json tree = corvel_engine::json::to_tree(st::to_json(s));
    // The tree holds floats widened to double. 1.5 has an exact binary form, so it can be compared
    // directly.
    EXPECT_EQ(tree["crop_ratio"].get<double>(), 1.5);

    // Absent, null or left out: no ratio, and the text of old.
    EXPECT_FALSE(read_ok(default_text).crop_ratio);
    EXPECT_FALSE(read_ok(R"({"crop_ratio":null})").crop_ratio);
    // A whole number is accepted for a float member, so 2 reads as 2.0.
    EXPECT_EQ(read_ok(R"({"crop_ratio":2})").crop_ratio, std::optional(2.0f));
    // An explicit null reads as no ratio and is dropped on the next write, unlike crop, which is
    // written as null when it is not set.
    EXPECT_EQ(st::settings_to_json(read_ok(R"({"crop_ratio":null})")).find("crop_ratio"), std::string::npos);
    // Not a member of the array form, which still ends at 37 values.
    EXPECT_FALSE(read_ok("[3]").crop_ratio);
}

class RefusedSettings : public ::testing::TestWithParam<BadCase> {};

// One bad member fails the read as a whole; there is no partly filled record to fall back on.
TEST_P(RefusedSettings, FailWholeDocument) {
    const auto r = st::settings_from_json(GetParam().text);
    EXPECT_FALSE(r.has_value()) << GetParam().text;
}

// A known member may not appear twice, even with equal values, while an unknown one may: in the
// second case it is the repeated film_type that fails, not the repeated x. Null is refused for
// members that are not optional, such as exposure and spots. The version has to be a whole number
// from 0 to 4294967295 with no fraction, so 3.0 fails. A matrix needs three rows of three, so nine
// numbers in a flat list are refused. An array may hold 37 values at most, and nothing but white
// space may follow the document.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedSettings,
    ::testing::Values(
        BadCase{"duplicate_exposure", R"({"exposure":1,"exposure":1})"},
        BadCase{"duplicate_unknown_is_fine_but_known_not", R"({"x":1,"x":2,"film_type":"slide","film_type":"slide"})"},
        BadCase{"exposure_null", R"({"exposure":null})"},
        BadCase{"exposure_string", R"({"exposure":"2"})"},
        BadCase{"exposure_overflows_f32", R"({"exposure":1e39})"},
        BadCase{"version_float", R"({"process_version":3.0})"},
        BadCase{"version_negative", R"({"process_version":-1})"},
        BadCase{"version_too_large", R"({"process_version":4294967296})"},
        BadCase{"version_string", R"({"process_version":"3"})"},
        BadCase{"neutral_one_number", R"({"neutral_point":[0.5]})"},
        BadCase{"neutral_three_numbers", R"({"neutral_point":[0.5,0.5,0.5]})"},
        BadCase{"slopes_two_numbers", R"({"slopes":[1,1]})"},
        BadCase{"matrix_two_rows", R"({"density_matrix":[[1,0,0],[0,1,0]]})"},
        BadCase{"matrix_flat", R"({"density_matrix":[1,0,0,0,1,0,0,0,1]})"},
        BadCase{"spots_null", R"({"spots":null})"},
        BadCase{"auto_crop_number", R"({"auto_crop":1})"},
        BadCase{"film_type_capital", R"({"film_type":"Slide"})"},
        BadCase{"film_type_bw", R"({"film_type":"bw"})"},
        BadCase{"balance_unknown", R"({"balance":"auto_level"})"},
        BadCase{"film_stock_number", R"({"film_stock":5})"},
        BadCase{"crop_ratio_twice", R"({"crop_ratio":1.5,"crop_ratio":1.5})"},
        BadCase{"crop_ratio_string", R"({"crop_ratio":"3:2"})"},
        BadCase{"array_38_elements",
                "[3,\"slide\",{\"mode\":\"auto\"},\"film_border\",0,0,0,0,null,null,0,0,0,0,0,0,0,0,0,null,null,"
                "null,null,null,{},true,null,0,[],null,100,{},{},{},{},{},{},1]"},
        BadCase{"array_trailing_comma", "[3,]"},
        BadCase{"null_document", "null"},
        BadCase{"number_document", "3"},
        BadCase{"string_document", "\"{}\""},
        BadCase{"empty_text", ""},
        BadCase{"white_space_only", "  \n"},
        BadCase{"trailing_text", "{} x"},
        BadCase{"second_value", "{}{}"},
        BadCase{"look_wrong_type", R"({"look":"Warm"})"},
        BadCase{"nested_failure", R"({"adjustments":{"levels":{"rgb":{"gamma":"2"}}}})"}));

// JSON has no way to write NaN or infinity, so the writer has to replace them. An optional number
// that is NaN becomes null, a plain one becomes 0.0, and positive infinity becomes the largest
// float, 3.4028235e38.
TEST(Settings, NonFiniteValuesNeverMakeUnreadableText) {
    auto s = st::default_settings();
    s.auto_exposure = std::numeric_limits<float>::quiet_NaN();
    s.exposure = std::numeric_limits<float>::quiet_NaN();
    s.contrast = std::numeric_limits<float>::infinity();
    s.neutral_point = corvel_engine::Point{std::numeric_limits<float>::quiet_NaN(), 0.5f};
    const std::string text = st::settings_to_json(s);
    EXPECT_NE(text.find(R"("exposure":0.0,"auto_exposure":null,)"), std::string::npos);
    EXPECT_NE(text.find(R"("contrast":3.4028235e38,)"), std::string::npos);
    // Plain members refuse null, so writing null for a NaN exposure would make this read fail. The
    // replaced values are stable: writing the record again gives the same text.
    const auto back = st::settings_from_json(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_FALSE(back->auto_exposure.has_value());
    EXPECT_EQ(back->exposure, 0.0f);
    EXPECT_EQ(st::settings_to_json(*back), text);
}

// The look, the path of a spot and the points of a curve sit inside optionals and lists. Changing
// them through the copy must leave the first record alone, so a change to shared storage would
// fail here.
TEST(Settings, CopiesShareNothing) {
    auto a = busy_settings();
    auto b = a;
    b.look->name = "Other";
    b.spots[0].path.push_back({1.0f, 1.0f});
    b.adjustments.curves.blue.clear();
    EXPECT_EQ(a.look->name, "Warm Fade");
    EXPECT_EQ(a.spots[0].path.size(), 2u);
    EXPECT_EQ(a.adjustments.curves.blue.size(), 1u);
}

// The tree sorts its keys, so the order differs from the written text, which starts with
// process_version. All 37 members are present even when unset, but crop_ratio is not, because it
// has no value in the default record.
TEST(Settings, ValueTreeOrdersKeysAndWidensFloats) {
    const nlohmann::json t = corvel_engine::json::to_tree(st::to_json(st::default_settings()));
    std::vector<std::string> keys;
    for (const auto& [k, _] : t.items()) keys.push_back(k);
    const std::vector<std::string> expected = {
        "adjustments", "analysis_margin", "auto_color",    "auto_crop",     "auto_exposure", "balance",
        "base",        "black_percentile", "blacks",       "contrast",      "crop",          "cyan_red",
        "density_matrix", "exposure",      "film_stock",   "film_type",     "grain",         "highlights",
        "lens",        "look",             "look_amount",  "magenta_green", "neutral_point", "orientation",
        "process_version", "profile",      "roll_range",   "saturation",    "shadows",       "sharpening",
        "slopes",      "spots",            "straighten",   "vignette",      "white_percentile", "whites",
        "yellow_blue"};
    EXPECT_EQ(keys, expected);
    // This is the float nearest to 0.06, written out in full. The tree widens the float itself, so
    // the result is not the double nearest to 0.06 and comparing with 0.06 would fail.
    EXPECT_EQ(t["analysis_margin"].get<double>(), 0.0599999986588954925537109375);
    // The version must keep its integer kind in the tree and not become a floating-point number.
    EXPECT_TRUE(t["process_version"].is_number_unsigned());
    EXPECT_TRUE(t["look"].is_null());
    // Sorting applies to nested objects as well: gamma comes first here, although the text writes
    // in_black first.
    std::vector<std::string> levels;
    for (const auto& [k, _] : t["adjustments"]["levels"]["rgb"].items()) levels.push_back(k);
    EXPECT_EQ(levels, (std::vector<std::string>{"gamma", "in_black", "in_white", "out_black", "out_white"}));
}

}  // namespace
