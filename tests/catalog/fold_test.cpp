/*
 * Runs literal strings and small image lists through the text, ordering and year helpers and
 * compares whole results. Most tests walk a table of cases, and SCOPED_TRACE puts the case's input
 * in the failure text, so one bad row is named and the rest still run. Strings compare byte for
 * byte, so a composed letter and its decomposed spelling count as different results. The tests
 * share no state and may run in any order.
 */
#include "catalog/fold.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/found_image.hpp"

namespace cat = corvel_engine::catalog;

namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

// Turns an ordering into a word, so a table can hold it as text and a failure shows "less" rather
// than the raw bytes of a std::strong_ordering.
std::string order_text(std::strong_ordering o) {
    return o < 0 ? "less" : o > 0 ? "greater" : "equal";
}

}  // namespace

// The marks that go are those in U+0300 to U+036F. U+00C5 and A + U+030A therefore both end as
// "a", while U+304C splits into U+304B and U+3099, keeps that mark, and is composed back to the
// same character.
TEST(Fold, FoldsCaseAndLatinGreekCyrillicAccentsOnly) {
    const std::vector<TextCase> cases = {
        {"Portra 400", "portra 400"},
        {"", ""},
        {"  A  ", "  a  "},
        {"\u00C5", "a"},
        {"A\u030A", "a"},
        {"Cr\u00E8me Br\u00FBl\u00E9e", "creme brulee"},
        {"Ti\u1EBFng Vi\u1EC7t", "tieng viet"},
        {"\u0141\u00F3d\u017A", "\u0142odz"},                      // Ł has no decomposition
        {"\u00C6r\u00F8", "\u00E6r\u00F8"},                        // nor do Æ and ø
        {"Stra\u00DFe", "stra\u00DFe"},                            // no expansion to "ss"
        {"\u1E9E", "\u00DF"},                                      // capital sharp s
        {"\u0130stanbul", "istanbul"},                             // İ: i + U+0307, the dot dropped
        {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C3"},  // no final-sigma rule
        {"\u0419", "\u0438"},                                      // Й: the breve goes
        {"\u2126", "\u03C9"},                                      // OHM SIGN
        {"\u212A", "k"},                                           // KELVIN SIGN
        {"\uFB01lm", "\uFB01lm"},                                  // compatibility forms stay
        {"\uFF21\uFF22", "\uFF41\uFF42"},
        {"\u304C", "\u304C"},  // the voicing mark is outside the block and composes again
        {"\u05D1\u05B0\u05E9\u05B8\u05C1", "\u05D1\u05B0\u05E9\u05B8\u05C1"},  // Hebrew points stay
        {"\u0301\u0308\u036F", ""},                                            // only dropped marks
        {"e\u0301", "e"},
        {"\u00E9", "e"},
        {"A\u20DD", "a\u20DD"},               // a mark outside the block stays
        {"Caf\u00C9 \xFF X", "cafe \xFF x"},  // an invalid byte passes through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(cat::fold(c.input), c.expected);
    }
}

// Case and accents survive here, unlike in fold. One invalid byte leaves the whole string alone: A
// + U+0301 would become U+00C1, but the stray \xC3 after it keeps the pair decomposed.
TEST(Fold, NfcComposesAndChangesNothingElse) {
    const std::vector<TextCase> cases = {
        {"e\u0301", "\u00E9"},          {"Stra\u00DFe", "Stra\u00DFe"}, {"IMG_0001.TIF", "IMG_0001.TIF"},
        {"\u212B", "\u00C5"},            // ANGSTROM SIGN to its canonical form
        {"A\u0301\xC3", "A\u0301\xC3"},  // not valid UTF-8: unchanged, bytes and all
        {"\u0130", "\u0130"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(cat::nfc(c.input), c.expected);
    }
}

// Inner spaces stay, and a string of nothing but white space becomes empty. In the last row U+200B
// stands first, so it also shields the space behind it.
TEST(Fold, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
    const std::vector<TextCase> cases = {
        {"  Portra  ", "Portra"}, {"\t\n\u00A0\u3000Ilford HP5\u2003\r", "Ilford HP5"},
        {"a  b", "a  b"},         {" \u2028 ", ""},
        {"\u200B x", "\u200B x"},  // ZERO WIDTH SPACE is not white space
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(cat::trim(c.input), c.expected);
    }
}

// Digit runs compare by value and letters without case; only a full tie falls back to bytes. "x9"
// is less than "x010" because 9 < 10, and "file" is greater than "File" because they tie until 'f'
// (0x66) meets 'F' (0x46). The long digit runs don't fit a 64-bit integer, so a comparison that
// converted them would overflow.
TEST(NaturalOrder, ComparesNumbersAsNumbersAndCaseAsTieBreak) {
    struct Case {
        std::string a, b, expected;
    };
    const std::vector<Case> cases = {
        {"IMG_2.tif", "IMG_10.tif", "less"},
        {"x9", "x010", "less"},
        {"007", "7", "less"},  // equal numbers: bytes decide
        {"img_2", "IMG_2", "greater"},
        {"a", "a1", "less"},
        {"a000b", "a0b", "less"},
        {"f", "\u00E9", "less"},  // accents are not removed
        {"file", "File", "greater"},
        {"same", "same", "equal"},
        {"", "", "equal"},
        {"", "a", "less"},
        {"a99999999999999999999999", "a100000000000000000000000", "less"},
        {"IMG-1", "IMG_1", "less"},
        {"1a", "aa", "less"},
        {"\uFF11", "2", "greater"},          // full-width digits are ordinary characters
        {"\u0130x", "i\u0307y", "greater"},  // İ lower-cases to i + U+0307: a longer mapping
        {"B", "a", "greater"},
        {"roll 2 frame 10", "roll 2 frame 9", "greater"},
        {"a\xFF", "a\xFE", "greater"},  // invalid bytes order by their value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        EXPECT_EQ(order_text(cat::natural_cmp(c.a, c.b)), c.expected);
        // The order is antisymmetric.
        const std::string reversed = c.expected == "less" ? "greater" : c.expected == "greater" ? "less" : "equal";
        EXPECT_EQ(order_text(cat::natural_cmp(c.b, c.a)), reversed);
    }
}

// The year must open the name. Four digits count only without a fifth, and 1899 and 2187 are out
// of range. Two digits need a hyphen and another digit after them, so "87-5x" gives 1987 but
// "87-x" gives nothing. The century turns after 50: "50-01" is 2050, "51-01" is 1951.
TEST(FolderYear, ReadsFourDigitsOrTwoDigitYears) {
    struct Case {
        std::string name;
        std::optional<std::string> year;
    };
    const std::vector<Case> cases = {
        {"1987 Summer", "1987"},  {"2023-05-12 Portra", "2023"},
        {"1987", "1987"},         {"87-05 Kodak", "1987"},
        {"23-11", "2023"},        {"50-01", "2050"},
        {"51-01", "1951"},        {"00-12", "2000"},
        {"87-5x", "1987"},        {"19870", std::nullopt},
        {"2187 x", std::nullopt}, {"Roll 1987", std::nullopt},
        {"198", std::nullopt},    {"87-", std::nullopt},
        {"87-x", std::nullopt},   {"1899", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cat::folder_year(c.name), c.year);
    }
}

TEST(NewestRollsFirst, SortsByOpenedRollThenNaturalNameAndCuts) {
    const auto hit = [](std::int64_t opened, std::string roll, std::string name) {
        cat::FoundImage image;
        // The id has to be built first, because the next two lines move roll and name away.
        image.image_id = roll + "/" + name;
        image.roll_id = std::move(roll);
        image.file_name = std::move(name);
        return std::pair{opened, image};
    };
    const std::vector<std::pair<std::int64_t, cat::FoundImage>> hits = {
        hit(100, "r1", "IMG_10.tif"), hit(100, "r1", "IMG_9.tif"), hit(50, "r0", "a.tif"),
        hit(200, "r2", "z.tif"),      hit(100, "r0", "b.tif"),
    };
    const auto ids = [](const std::vector<cat::FoundImage>& found) {
        std::vector<std::string> out;
        for (const auto& f : found) out.push_back(f.image_id);
        return out;
    };
    // 200 comes first, then the three hits at 100, then 50. Among equals the roll id decides (r0
    // before r1), then the natural name order (IMG_9 before IMG_10). A limit above the number of
    // hits returns them all.
    EXPECT_EQ(ids(cat::newest_rolls_first(hits, 100)),
              (std::vector<std::string>{"r2/z.tif", "r0/b.tif", "r1/IMG_9.tif", "r1/IMG_10.tif", "r0/a.tif"}));
    // The cut comes after the sort: the first three hits as given don't include r2/z.tif, which
    // must lead the result.
    EXPECT_EQ(ids(cat::newest_rolls_first(hits, 3)),
              (std::vector<std::string>{"r2/z.tif", "r0/b.tif", "r1/IMG_9.tif"}));
    // A limit of 0 means no results, not "no limit".
    EXPECT_TRUE(cat::newest_rolls_first(hits, 0).empty());
}
