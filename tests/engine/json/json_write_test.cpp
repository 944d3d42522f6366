/*
 * Covers the writing side of the JSON code: the text of floats and strings, the compact and pretty
 * layouts, and conversion to an nlohmann tree. Values are put together with json::Value and
 * ObjectBuilder and then handed to one of the writers. The two text layouts keep members in the
 * order they were added, while the tree sorts them. Float text is also read back, so writer and
 * reader are held to the same format.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/json/reader.hpp"
#include "engine/json/read_helpers.hpp"
#include "engine/json/tree.hpp"
#include "engine/json/value.hpp"

namespace json = corvel_engine::json;

namespace {

// append_f32 adds to the end of the string it is given, so starting from an empty one isolates the
// number's text.
std::string f32_text(float v) {
    std::string s;
    json::append_f32(s, v);
    return s;
}

struct FloatCase {
    float value;
    const char* text;
};

void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.text; }

class FloatText : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatText, ShortestRoundTripForm) {
    const auto& c = GetParam();
    EXPECT_EQ(f32_text(c.value), c.text);
    // And the text reads back to the same 32-bit value.
    const auto back = json::parse_f32(c.text);
    ASSERT_TRUE(back.has_value());
    // Needed beside the equality below, because -0.0f == 0.0f holds and a lost minus sign would
    // pass unnoticed.
    EXPECT_EQ(std::signbit(*back), std::signbit(c.value));
    EXPECT_EQ(*back, c.value);
}

// Plain notation runs from 0.000001 up to below 1e13; 9.9e-7 and 1e13 already switch to an
// exponent. Whole numbers in plain form keep ".0". Only as many digits are written as single out
// the 32-bit value, so 1.4e-45f, the smallest subnormal, becomes "1e-45".
INSTANTIATE_TEST_SUITE_P(
    Cases, FloatText,
    ::testing::Values(FloatCase{0.06f, "0.06"}, FloatCase{0.1f, "0.1"}, FloatCase{99.9f, "99.9"},
                      FloatCase{1.0f, "1.0"}, FloatCase{100.0f, "100.0"}, FloatCase{0.0f, "0.0"},
                      FloatCase{-0.0f, "-0.0"}, FloatCase{-2.5f, "-2.5"}, FloatCase{0.25f, "0.25"},
                      FloatCase{1e-6f, "0.000001"}, FloatCase{1.5e-6f, "0.0000015"},
                      FloatCase{9.9e-7f, "9.9e-7"}, FloatCase{1e-7f, "1e-7"},
                      FloatCase{9999999e6f, "9999999000000.0"}, FloatCase{1e13f, "1e13"},
                      FloatCase{1.5e20f, "1.5e20"}, FloatCase{3.4028235e38f, "3.4028235e38"},
                      FloatCase{1.4e-45f, "1e-45"}, FloatCase{16777216.0f, "16777216.0"},
                      FloatCase{0.3333333432674408f, "0.33333334"}, FloatCase{123.456f, "123.456"}));

// JSON has no literal for NaN or infinity. A required float falls back to a number, 0.0 for NaN
// and the largest finite float with its sign for infinity, so it still reads as a float. An
// optional one can become null instead.
TEST(JsonWrite, NonFiniteFloatMembersStayReadable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(json::to_compact(json::Value::f32(nan)), "0.0");
    EXPECT_EQ(json::to_compact(json::Value::f32(inf)), "3.4028235e38");
    EXPECT_EQ(json::to_compact(json::Value::f32(-inf)), "-3.4028235e38");
    EXPECT_EQ(json::to_compact(json::Value::opt_f32(nan)), "null");
    EXPECT_EQ(json::to_compact(json::Value::opt_f32(std::nullopt)), "null");
    EXPECT_EQ(json::to_compact(json::Value::opt_f32(2.0f)), "2.0");
}

TEST(JsonWrite, StringsEscapeOnlyQuoteBackslashAndControls) {
    std::string s;
    json::append_string(s, "a\"b\\c/d\b\t\n\f\r\x01\x1f\x7f\xc3\xa9");
    EXPECT_EQ(s, "\"a\\\"b\\\\c/d\\b\\t\\n\\f\\r\\u0001\\u001f\x7f\xc3\xa9\"");
}

TEST(JsonWrite, CompactAndPrettyLayout) {
    const json::Value v = json::ObjectBuilder()
                              .add("a", json::Value::uint(1))
                              .add("b", json::Value::array({json::Value::f32(0.5f), json::Value::null()}))
                              .add("c", json::Value::array({}))
                              .add("d", json::ObjectBuilder().done())
                              .add("e", json::ObjectBuilder().add("x", json::Value::boolean(true)).done())
                              .done();
    EXPECT_EQ(json::to_compact(v), R"({"a":1,"b":[0.5,null],"c":[],"d":{},"e":{"x":true}})");
    // Empty arrays and objects stay on one line, and no newline follows the last brace.
    EXPECT_EQ(json::to_pretty(v),
              "{\n"
              "  \"a\": 1,\n"
              "  \"b\": [\n"
              "    0.5,\n"
              "    null\n"
              "  ],\n"
              "  \"c\": [],\n"
              "  \"d\": {},\n"
              "  \"e\": {\n"
              "    \"x\": true\n"
              "  }\n"
              "}");
    // At depth 1 the closing brace stands at two spaces; the opening one stays on the caller's line.
    EXPECT_EQ(json::to_pretty(json::ObjectBuilder().add("x", json::Value::uint(2)).done(), 1),
              "{\n    \"x\": 2\n  }");
}

TEST(JsonWrite, TreeSortsKeysAndWidensFloatsExactly) {
    const json::Value v = json::ObjectBuilder()
                              .add("zeta", json::Value::f32(0.06f))
                              .add("alpha", json::Value::uint(3))
                              .add("Beta", json::Value::opt_f32(std::nullopt))
                              .done();
    const nlohmann::json t = json::to_tree(v);
    std::vector<std::string> keys;
    for (const auto& [k, _] : t.items()) keys.push_back(k);
    // Order is by byte value, so upper-case "Beta" comes before "alpha".
    EXPECT_EQ(keys, (std::vector<std::string>{"Beta", "alpha", "zeta"}));
    // This is the exact value of 0.06f as a double. Going through the text "0.06" would give the
    // double nearest to 0.06, a different number.
    EXPECT_EQ(t["zeta"].get<double>(), 0.0599999986588954925537109375);
    EXPECT_TRUE(t["alpha"].is_number_unsigned());
    // operator[] on a non-const tree inserts null for a missing key, so this check means something
    // only because the key list above already contains "Beta".
    EXPECT_TRUE(t["Beta"].is_null());
}

}  // namespace
