/*
 * Pins down the JSON form of smart rules by writing rules, reading them back and offering text
 * that must be refused. The writer puts out every key in a fixed order, while the reader takes
 * keys in any order and fills in those left out. read_rule_json() returns nothing for unreadable
 * text, and rule_from_json() turns that into the default rule. The last test fixes the ids, names,
 * order and rules of the built-in folders.
 */
#include "ffi/library/smart_rules.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace lib = corvel_engine::ffi::library;
using corvel_engine::settings::FilmType;

namespace {

lib::SmartRule full_rule() {
    lib::SmartRule rule;
    // Holds a quote, a backslash, a newline and a non-ASCII letter: the first three must be
    // escaped in JSON, the letter is written as it is.
    rule.query = "Tri-X \"Paris\" \\ é\n";
    // Out of order and with a repeat, so any sorting or removal of duplicates would show.
    rule.film_types = {FilmType::Positive, FilmType::Slide, FilmType::Positive, FilmType::BlackAndWhite,
                       FilmType::ColorNegative};
    rule.min_rating = -2;
    rule.label = "Red";
    rule.edited = true;
    rule.added_within_days = 30;
    return rule;
}

}  // namespace

TEST(SmartRuleJson, IsWrittenCompactlyWithEveryKeyInOrder) {
    EXPECT_EQ(lib::rule_to_json(lib::SmartRule{}),
              R"({"query":"","film_types":[],"min_rating":0,"label":null,"edited":null,"added_within_days":null})");
    EXPECT_EQ(lib::rule_to_json(full_rule()),
              "{\"query\":\"Tri-X \\\"Paris\\\" \\\\ é\\n\","
              "\"film_types\":[\"positive\",\"slide\",\"positive\",\"black_and_white\",\"color_negative\"],"
              "\"min_rating\":-2,\"label\":\"Red\",\"edited\":true,\"added_within_days\":30}");
}

TEST(SmartRuleJson, ReadsBackWhatItWrites) {
    // rules[0] stays the default rule, so that is read back as well.
    std::vector<lib::SmartRule> rules(6);
    rules[1] = full_rule();
    rules[2].label = "";  // an empty label is a label
    rules[2].edited = false;
    rules[3].min_rating = std::numeric_limits<std::int32_t>::min();
    rules[3].added_within_days = std::numeric_limits<std::uint32_t>::max();
    rules[4].min_rating = std::numeric_limits<std::int32_t>::max();
    rules[4].added_within_days = 0;
    // The zero byte is appended as a char because a string literal converted to std::string would
    // end at it.
    rules[5].query = std::string("tab\tnul") + '\0' + "\x7f end";
    for (const auto& rule : rules) {
        const auto text = lib::rule_to_json(rule);
        EXPECT_EQ(lib::read_rule_json(text), rule) << text;
    }
}

TEST(SmartRuleJson, TextThatIsNotUtf8IsStoredReadably) {
    lib::SmartRule rule;
    // Such text doesn't survive unchanged: each invalid byte becomes U+FFFD. The label is a lone
    // first byte of a two-byte character, cut off before its second.
    rule.query = "bad \xff byte";
    rule.label = "\xc3";
    const auto read = lib::read_rule_json(lib::rule_to_json(rule));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->query, "bad \uFFFD byte");
    EXPECT_EQ(read->label, "\uFFFD");
}

TEST(SmartRuleJson, ReadingAcceptsAnyOrderMissingAndUnknownKeys) {
    lib::SmartRule labelled;
    labelled.label = "red";
    labelled.min_rating = 4;
    lib::SmartRule slides;
    slides.film_types = {FilmType::Slide, FilmType::Slide};
    slides.query = "x";
    lib::SmartRule recent;
    recent.added_within_days = 7;
    recent.edited = false;

    struct Case {
        std::string text;
        lib::SmartRule rule;
    };
    // Keys left out keep their defaults, and null counts as unset for the three optional fields.
    // Unknown keys are skipped whatever they hold and may even repeat; a repeated known key is
    // refused, as the next test shows.
    const std::vector<Case> cases = {
        {"{}", {}},
        {" \t\r\n{ }\n ", {}},
        {R"({"label":null,"edited":null,"added_within_days":null})", {}},
        {R"({"min_rating":4,"label":"red"})", labelled},
        {R"({"other":{"deep":[1,2,{"x":null}]},"label":"red","min_rating":4,"more":"?"})", labelled},
        {R"({"other":1,"other":2,"label":"red","min_rating":4})", labelled},
        {R"({ "film_types" : [ "slide","slide" ] , "query" : "x" })", slides},
        {R"({"edited":false,"added_within_days":7})", recent},
    };
    for (const auto& c : cases) EXPECT_EQ(lib::read_rule_json(c.text), c.rule) << c.text;
}

TEST(SmartRuleJson, UnreadableTextReadsAsTheDefaultRule) {
    // One bad field spoils the whole text; nothing is kept from the rest. Numbers must be written
    // as plain integers, so 3.0, 1e1 and -0 fail, and they must fit their field: 2147483648 and
    // 4294967296 are each one too large. Film type names must match exactly, so "Slide" fails.
    const std::vector<std::string> unreadable = {
        "",
        "null",
        "[]",
        R"(["x",[],1])",  // a rule is an object, never an array of its fields
        "\"query\"",
        "{} {}",
        "{} x",
        R"({"query":"a")",
        R"({"query":"a","query":"b"})",
        R"({"min_rating":1,"min_rating":1})",
        R"({"query":null})",
        R"({"query":3})",
        R"({"film_types":null})",
        R"({"film_types":"slide"})",
        R"({"film_types":["slides"]})",
        R"({"film_types":["Slide"]})",
        R"({"film_types":[{"slide":null}]})",
        R"({"film_types":[1]})",
        R"({"min_rating":null})",
        R"({"min_rating":3.0})",
        R"({"min_rating":1e1})",
        R"({"min_rating":"3"})",
        R"({"min_rating":2147483648})",
        R"({"min_rating":-2147483649})",
        R"({"min_rating":-0})",
        R"({"label":5})",
        R"({"label":["red"]})",
        R"({"edited":"true"})",
        R"({"edited":0})",
        R"({"added_within_days":-1})",
        R"({"added_within_days":4294967296})",
        R"({"added_within_days":1.5})",
        "{\"query\":\"\xff\"}",
    };
    for (const auto& text : unreadable) {
        // The two readers differ only in how they report this: the first gives no value, the
        // second a default rule that can't be told from a stored one.
        EXPECT_FALSE(lib::read_rule_json(text)) << text;
        EXPECT_EQ(lib::rule_from_json(text), lib::SmartRule{}) << text;
    }
    // The limits themselves are readable.
    EXPECT_TRUE(lib::read_rule_json(R"({"min_rating":-2147483648,"added_within_days":4294967295})"));
}

TEST(BuiltinSmartFolders, AreTheFiveInOrderEveryTime) {
    const auto folders = lib::builtin_smart_folders();
    lib::SmartRule color, bw, slides, unedited, three;
    color.film_types = {FilmType::ColorNegative};
    bw.film_types = {FilmType::BlackAndWhite};
    slides.film_types = {FilmType::Slide, FilmType::Positive};
    unedited.edited = false;
    three.min_rating = 3;
    const std::vector<lib::SmartFolder> expected = {
        {"builtin.color", "Color Negatives", color, true},      {"builtin.bw", "Black & White", bw, true},
        {"builtin.slides", "Slides & Positives", slides, true}, {"builtin.unedited", "Not Yet Edited", unedited, true},
        {"builtin.three", "3 Stars and Up", three, true},
    };
    EXPECT_EQ(folders, expected);
    // A second call must give the same list, because callers pick these folders by position.
    EXPECT_EQ(lib::builtin_smart_folders(), folders);
}
