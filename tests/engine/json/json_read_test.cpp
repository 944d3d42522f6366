/*
 * Pins down the strict JSON reader and the typed reads on top of it. json::parse turns text into a
 * node or an error with a position; read_json then converts a node to float or uint32_t and can
 * refuse a value that parsed without trouble. The typed tests therefore assert that parsing
 * succeeded first, so that a refusal is known to come from the conversion.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/json/read_helpers.hpp"
#include "engine/json/reader.hpp"

namespace json = corvel_engine::json;

namespace {

struct SyntaxCase {
    const char* text;
    bool ok;
};

void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << (c.ok ? "ok: " : "bad: ") << c.text; }

class Syntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(Syntax, StrictJson) {
    const auto& c = GetParam();
    EXPECT_EQ(json::parse(c.text).has_value(), c.ok) << c.text;
}

// Raw literals pass backslash escapes on to the parser, while ordinary literals are decoded by C++
// first, so the "tab" case holds a real tab character, which strict JSON forbids inside strings. A
// surrogate escape is accepted only as a high and low pair. Bytes in strings must form valid
// UTF-8, which excludes truncated sequences and encoded surrogates.
INSTANTIATE_TEST_SUITE_P(
    Cases, Syntax,
    ::testing::Values(SyntaxCase{"{}", true}, SyntaxCase{" [1, 2.5e3, -0.0, true, null] \n\t", true},
                      SyntaxCase{R"({"a":{"b":[{}]}})", true}, SyntaxCase{"", false}, SyntaxCase{"   ", false},
                      SyntaxCase{"[1,]", false}, SyntaxCase{R"({"a":1,})", false}, SyntaxCase{"01", false},
                      SyntaxCase{"+1", false}, SyntaxCase{".5", false}, SyntaxCase{"1.", false},
                      SyntaxCase{"1e", false}, SyntaxCase{"tru", false}, SyntaxCase{"{} x", false},
                      SyntaxCase{"{}{}", false}, SyntaxCase{"{a:1}", false}, SyntaxCase{"[1 2]", false},
                      SyntaxCase{"\"tab\there\"", false}, SyntaxCase{R"("\x")", false},
                      SyntaxCase{R"("\ud800")", false}, SyntaxCase{R"("\udc00")", false},
                      SyntaxCase{R"("\ud83d\ude00")", true}, SyntaxCase{"\"\xff\"", false},
                      SyntaxCase{"\"\xc3\"", false}, SyntaxCase{"\"\xed\xa0\x80\"", false},
                      SyntaxCase{"\"\xe2\x82\xac\"", true}, SyntaxCase{"// c\n{}", false}));

// keys and items run in parallel, and a repeated key keeps both entries. Numbers keep their source
// text, and is_integer() goes by that text: "3.0" is not an integer although its value is whole.
TEST(JsonRead, KeepsMembersInOrderWithRepeatsAndNumberText) {
    const auto n = json::parse(R"({"b":3.0,"a":1,"b":"x"})");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->keys, (std::vector<std::string>{"b", "a", "b"}));
    EXPECT_EQ(n->items[0].text, "3.0");
    EXPECT_FALSE(n->items[0].is_integer());
    EXPECT_TRUE(n->items[1].is_integer());
}

TEST(JsonRead, DecodesEscapes) {
    const auto n = json::parse(R"("q\"b\\s\/n\nt\tu\u00e9\ud83d\ude00")");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->text, "q\"b\\s/n\nt\tu\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(JsonRead, NestingIsLimited) {
    const std::string deep(200000, '[');
    const auto n = json::parse(deep);
    ASSERT_FALSE(n);
    // The input is also unclosed, so a plain syntax error would fail the parse as well. The
    // message shows that the depth limit stopped it, before recursion could use up the stack.
    EXPECT_NE(n.error().message.find("recursion limit"), std::string::npos);
    // Exactly max_depth levels must still parse, so the limit is inclusive.
    std::string ok(json::max_depth, '[');
    ok += std::string(json::max_depth, ']');
    EXPECT_TRUE(json::parse(ok));
}

TEST(JsonRead, ErrorsCarryLineAndColumn) {
    const auto n = json::parse("{\n  \"a\": 1,\n  \"b\" 2\n}");
    ASSERT_FALSE(n);
    EXPECT_EQ(n.error().at.line, 3u);
    // Both numbers count from one. On the third line, two spaces, the three characters of "b" and
    // a space fill columns 1 to 6, so the unexpected 2 stands at column 7.
    EXPECT_EQ(n.error().at.column, 7u);
    EXPECT_NE(n.error().text().find("at line 3 column 7"), std::string::npos);
}

struct F32Case {
    const char* text;
    bool ok;
    // Compared only when ok is true; refused cases carry a 0 that is not looked at.
    float value;
};

void PrintTo(const F32Case& c, std::ostream* os) { *os << c.text; }

class F32Read : public ::testing::TestWithParam<F32Case> {};

TEST_P(F32Read, RoundsOnceAndRefusesOverflow) {
    const auto& c = GetParam();
    const auto n = json::parse(c.text);
    ASSERT_TRUE(n);
    // Starts at a value no case expects, so a read that reports success without storing anything
    // is caught, even for 1e-60, which expects 0.
    float f = -1.0f;
    const auto s = json::read_json(*n, f);
    ASSERT_EQ(s.has_value(), c.ok) << c.text;
    if (c.ok) {
        EXPECT_EQ(f, c.value) << c.text;
    }
}

// 3.4028235e38 rounds to the largest float; 3.4028236e38 lies past the midpoint to 2^128 and would
// round to infinity, so it is refused. Underflow is treated differently: 1e-60 is accepted as 0.
// Strings, null, booleans and arrays are not converted.
INSTANTIATE_TEST_SUITE_P(Cases, F32Read,
                         ::testing::Values(F32Case{"2", true, 2.0f}, F32Case{"0.06", true, 0.06f},
                                           F32Case{"-1.5E2", true, -150.0f},
                                           F32Case{"3.4028235e38", true, 3.4028235e38f},
                                           F32Case{"3.4028236e38", false, 0}, F32Case{"1e39", false, 0},
                                           F32Case{"-1e300", false, 0},
                                           F32Case{"123456789012345678901234567890123456789012", false, 0},
                                           F32Case{"1e-60", true, 0.0f}, F32Case{"\"2\"", false, 0},
                                           F32Case{"null", false, 0}, F32Case{"true", false, 0},
                                           F32Case{"[1]", false, 0}));

struct UintCase {
    const char* text;
    bool ok;
};

void PrintTo(const UintCase& c, std::ostream* os) { *os << c.text; }

class U32Read : public ::testing::TestWithParam<UintCase> {};

TEST_P(U32Read, IntegerLiteralsInRangeOnly) {
    const auto n = json::parse(GetParam().text);
    ASSERT_TRUE(n);
    std::uint32_t v = 0;
    EXPECT_EQ(json::read_json(*n, v).has_value(), GetParam().ok) << GetParam().text;
}

// The form of the literal counts, not just its value: "3.0", "3e0" and "-0" are refused.
// 4294967295 is 2^32 - 1, the largest value that fits.
INSTANTIATE_TEST_SUITE_P(Cases, U32Read,
                         ::testing::Values(UintCase{"0", true}, UintCase{"4294967295", true},
                                           UintCase{"4294967296", false}, UintCase{"3.0", false},
                                           UintCase{"3e0", false}, UintCase{"-1", false}, UintCase{"-0", false},
                                           UintCase{"99999999999999999999999", false},
                                           UintCase{"\"3\"", false}, UintCase{"null", false}));

}  // namespace
