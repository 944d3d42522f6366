/*
 * Checks how the film base, film type and balance mode settings are read from JSON text and what
 * they are written back as. Tables of cases drive the first two: each text goes through read, and
 * a case marked ok is compared with its expected text or value, while the others only have to
 * fail. Plain tests cover the wording of errors, the conversions between film types and their
 * stored text, and lists of film types. No state is shared between tests, so cases can be added in
 * any order.
 */
#include <gtest/gtest.h>

#include "engine/json/read_helpers.hpp"
#include "engine/json/value.hpp"
#include "engine/settings/film.hpp"

namespace json = corvel_engine::json;
namespace st = corvel_engine::settings;

namespace {

// T appears only in the return type, so it cannot be deduced and each call has to name it.
template <class T>
std::expected<T, json::Error> read(std::string_view text) {
    return json::read_document<T>(text);
}

// For a refused text, written is left as an empty string and is never looked at.
struct BaseCase {
    const char* text;
    bool ok;
    const char* written;  // compact text written back, when ok
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BaseCase. A failing case is then shown by its JSON text instead of raw bytes.
void PrintTo(const BaseCase& c, std::ostream* os) { *os << c.text; }

class BaseSettingJson : public ::testing::TestWithParam<BaseCase> {};

// The ASSERT ends the test when success or failure is not as expected, so *b below is reached only
// when b holds a value. The error text is added only when there is one.
TEST_P(BaseSettingJson, ReadsAndWritesBack) {
    const auto& c = GetParam();
    const auto b = read<st::BaseSetting>(c.text);
    ASSERT_EQ(b.has_value(), c.ok) << c.text << (b ? "" : "\n" + b.error().text());
    if (c.ok) {
        EXPECT_EQ(json::to_compact(st::to_json(*b)), c.written);
    }
}

// The mode may stand after the fields it governs, and members the chosen mode does not use are
// skipped, so auto accepts a stray x. The array form is strict instead: the mode comes first and
// the count must match, so ["auto",1] fails. Whole numbers come back with a fraction, 1 as 1.0.
// Rectangles outside 0 to 1 are kept as given, but 1e39 fails because it is beyond the largest
// float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cases, BaseSettingJson,
    ::testing::Values(
        BaseCase{R"({"mode":"auto"})", true, R"({"mode":"auto"})"},
        BaseCase{R"({"x":0.5,"rgb":[1,2,3],"mode":"auto"})", true, R"({"mode":"auto"})"},
        BaseCase{R"({"x":0,"y":0.25,"w":1,"h":0.5,"mode":"rect"})", true,
                 R"({"mode":"rect","x":0.0,"y":0.25,"w":1.0,"h":0.5})"},
        BaseCase{R"({"mode":"rect","x":-1,"y":2,"w":-0.5,"h":3,"extra":null})", true,
                 R"({"mode":"rect","x":-1.0,"y":2.0,"w":-0.5,"h":3.0})"},
        BaseCase{R"({"mode":"values","rgb":[0.5,0.25,0.125]})", true,
                 R"({"mode":"values","rgb":[0.5,0.25,0.125]})"},
        BaseCase{R"(["auto"])", true, R"({"mode":"auto"})"},
        BaseCase{R"(["rect",0.1,0.2,0.3,0.4])", true, R"({"mode":"rect","x":0.1,"y":0.2,"w":0.3,"h":0.4})"},
        BaseCase{R"(["values",[1,2,3]])", true, R"({"mode":"values","rgb":[1.0,2.0,3.0]})"},
        BaseCase{R"({"mode":"rect","x":0,"y":0,"w":"0.5","h":1})", false, ""},
        BaseCase{R"({"mode":"rect","x":0,"y":0,"w":1})", false, ""},
        BaseCase{R"({"mode":"rect","x":0,"x":0,"y":0,"w":1,"h":1})", false, ""},
        BaseCase{R"({"mode":"rect","x":0,"y":0,"w":1e39,"h":1})", false, ""},
        BaseCase{R"({"mode":"values","rgb":[1,2]})", false, ""},
        BaseCase{R"({"mode":"values","rgb":[1,2,3,4]})", false, ""},
        BaseCase{R"({"mode":"values","rgb":{"r":1}})", false, ""},
        BaseCase{R"({"x":0,"y":0,"w":1,"h":1})", false, ""}, BaseCase{R"({})", false, ""},
        BaseCase{R"({"mode":"auto","mode":"auto"})", false, ""},
        BaseCase{R"({"mode":"Rect","x":0,"y":0,"w":1,"h":1})", false, ""},
        BaseCase{R"({"mode":1})", false, ""}, BaseCase{R"([])", false, ""},
        BaseCase{R"(["auto",1])", false, ""}, BaseCase{R"(["rect",1,2,3])", false, ""},
        BaseCase{R"(["rect",1,2,3,4,5])", false, ""}, BaseCase{R"(["values"])", false, ""},
        BaseCase{R"("auto")", false, ""}, BaseCase{"null", false, ""}));

// The first text lacks both mode and h, and the error names mode; the second lacks x, w and h, and
// the error names x. The searches look for part of the message, so text around it may change.
TEST(BaseSetting, MessagesNameWhatWasExpected) {
    auto r = read<st::BaseSetting>(R"({"x":0,"y":0,"w":1})");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("missing field `mode`"), std::string::npos);
    r = read<st::BaseSetting>(R"({"mode":"rect","y":0})");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("missing field `x`"), std::string::npos);
    r = read<st::BaseSetting>(R"(["rect",1])");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("struct variant BaseSetting::Rect with 4 elements"), std::string::npos);
    r = read<st::BaseSetting>("3");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find("internally tagged enum BaseSetting"), std::string::npos);
}

// For refused texts value is just a filler that no check reads.
struct EnumCase {
    const char* text;
    bool ok;
    st::FilmType value;
};
void PrintTo(const EnumCase& c, std::ostream* os) { *os << c.text; }

class FilmTypeJson : public ::testing::TestWithParam<EnumCase> {};

TEST_P(FilmTypeJson, ExactTextOrUnitObject) {
    const auto& c = GetParam();
    const auto t = read<st::FilmType>(c.text);
    ASSERT_EQ(t.has_value(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(*t, c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilmTypeJson,
    ::testing::Values(EnumCase{R"("color_negative")", true, st::FilmType::ColorNegative},
                      EnumCase{R"("black_and_white")", true, st::FilmType::BlackAndWhite},
                      EnumCase{R"("slide")", true, st::FilmType::Slide},
                      EnumCase{R"("\u0073lide")", true, st::FilmType::Slide},
                      EnumCase{R"({"positive":null})", true, st::FilmType::Positive},
                      EnumCase{R"({"positive":1})", false, {}},
                      EnumCase{R"({"positive":null,"slide":null})", false, {}}, EnumCase{R"({})", false, {}},
                      EnumCase{R"("Slide")", false, {}}, EnumCase{R"("bw")", false, {}},
                      EnumCase{R"("")", false, {}}, EnumCase{"0", false, {}}, EnumCase{"null", false, {}},
                      EnumCase{"true", false, {}}, EnumCase{R"(["slide"])", false, {}}));

// The message quotes the text it was given and lists the accepted ones in a fixed order.
TEST(FilmType, UnknownVariantListsTheTexts) {
    const auto r = read<st::FilmType>(R"("Slide")");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find(
                  "unknown variant `Slide`, expected one of `color_negative`, `black_and_white`, `slide`, `positive`"),
              std::string::npos);
}

// A new film type has to be added to this list by hand, or its round trip goes unchecked.
TEST(FilmType, StoredTextConvertsBothWays) {
    for (const auto t : {st::FilmType::ColorNegative, st::FilmType::BlackAndWhite, st::FilmType::Slide,
                         st::FilmType::Positive}) {
        EXPECT_EQ(st::film_type_from_text(st::film_type_text(t)), t);
    }
    EXPECT_FALSE(st::film_type_from_text("Color negative"));
    EXPECT_FALSE(st::film_type_from_text(""));
}

TEST(FilmType, ListsFailAsAWhole) {
    EXPECT_EQ(st::film_types_to_json({st::FilmType::Slide, st::FilmType::Positive}), R"(["slide","positive"])");
    EXPECT_EQ(st::film_types_to_json({}), "[]");
    EXPECT_EQ(st::film_types_from_json(R"([ "slide", "positive" ])"),
              (std::vector<st::FilmType>{st::FilmType::Slide, st::FilmType::Positive}));
    // An empty array is a success that holds no types, which differs from the empty result of a
    // failed read.
    EXPECT_EQ(st::film_types_from_json("[]"), std::vector<st::FilmType>{});
    // One unknown entry fails the whole list; the valid slide before it is not returned on its
    // own.
    EXPECT_FALSE(st::film_types_from_json(R"(["slide","slides"])"));
    EXPECT_FALSE(st::film_types_from_json(R"("slide")"));
}

// Both the plain text and the object with a null value are accepted, as for film types.
TEST(BalanceMode, ReadsItsTwoTexts) {
    EXPECT_EQ(read<st::BalanceMode>(R"("auto_levels")"), st::BalanceMode::AutoLevels);
    EXPECT_EQ(read<st::BalanceMode>(R"({"film_border":null})"), st::BalanceMode::FilmBorder);
    EXPECT_FALSE(read<st::BalanceMode>(R"("auto_level")"));
}

}  // namespace
