/*
 * Matches single images against single rules in memory, without a catalogue: a test builds an
 * image with entry(), changes the fields it is about and asks for a yes or no. Film types are
 * tested in layers. stock_type() finds one from the roll's stock, title or folder name,
 * film_type_of() prefers saved settings, the guess and the roll's majority to that, and matches()
 * holds the outcome against the types a rule asks for. The current time is passed in as a fixed
 * number, so no result depends on the clock.
 */
#include "ffi/library/rule_matching.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "catalog/search.hpp"

namespace cat = corvel_engine::catalog;
namespace lib = corvel_engine::ffi::library;
using corvel_engine::settings::FilmType;

namespace {

using Text = std::optional<std::string>;

// In milliseconds, like added_at and the day below.
constexpr std::int64_t now = 1'700'000'000'000;
constexpr std::int64_t day = 86'400'000;

// A RAW scan in a roll whose folder names no film stock, with nothing known
// about its film type.
cat::LibraryImage entry(std::string file_name = "DSC_0001.NEF") {
    cat::LibraryImage e;
    // The id that the word hits in these tests must contain for this image to pass.
    e.image.image_id = "image";
    e.image.roll_id = "roll";
    e.image.folder_path = "/scans/Summer";
    e.image.file_name = std::move(file_name);
    e.added_at = now - day;
    return e;
}

lib::SmartRule of_types(std::vector<FilmType> types) {
    lib::SmartRule rule;
    rule.film_types = std::move(types);
    return rule;
}

// Fixes the time at now. Leaving out the hits passes an empty optional, which means no word search
// was made, not that a search found nothing.
bool matches(const lib::SmartRule& rule, const cat::LibraryImage& e, const lib::WordHits& hits = {}) {
    return lib::matches(rule, e, hits, now);
}

}  // namespace

TEST(RuleMatching, TheDefaultRuleMatchesEveryPhoto) {
    auto e = entry();
    // Both values would fail a real test: -3 is below the default minimum of 0, and the time is
    // the earliest there is. They pass because a minimum of 0 and an unset day count test nothing.
    e.image.rating = -3;
    e.added_at = std::numeric_limits<std::int64_t>::min();
    EXPECT_TRUE(matches({}, e));
}

TEST(RuleMatching, WordHitsKeepOnlyThePhotosFound) {
    const auto e = entry();
    EXPECT_TRUE(matches({}, e, lib::WordHits{}));
    EXPECT_TRUE(matches({}, e, lib::WordHits{{"other", "image"}}));
    EXPECT_FALSE(matches({}, e, lib::WordHits{{"other"}}));
    // The set is spelled out because WordHits{} alone is "no search" and lets every image through;
    // a search with an empty result must refuse them all.
    EXPECT_FALSE(matches({}, e, lib::WordHits{std::unordered_set<std::string>{}}));
}

TEST(RuleMatching, RatingLabelAndEditedMark) {
    struct Case {
        std::int32_t min_rating;
        Text rule_label;
        std::optional<bool> rule_edited;
        std::int32_t rating;
        Text label;
        bool edited;
        bool matched;
    };
    // In this table {} leaves an optional unset. A minimum of 0 or less lets any rating pass, even
    // -5 against -1; a higher one includes its own value, so 3 passes for 3. Labels must be equal
    // to the letter, with case and trailing space, and an empty label differs from none. The
    // edited test has three states: unset takes both kinds, true only edited images, false only
    // unedited ones.
    const std::vector<Case> cases = {
        {0, {}, {}, 0, {}, false, true},          {-1, {}, {}, -5, {}, false, true},
        {1, {}, {}, 0, {}, false, false},         {3, {}, {}, 2, {}, false, false},
        {3, {}, {}, 3, {}, false, true},          {3, {}, {}, 5, {}, false, true},
        {5, {}, {}, 4, {}, false, false},         {0, "Red", {}, 0, "red", false, false},
        {0, "Red", {}, 0, {}, false, false},      {0, "Red", {}, 0, "Red ", false, false},
        {0, "Red", {}, 0, "Red", false, true},    {0, "", {}, 0, {}, false, false},
        {0, "", {}, 0, "", false, true},          {0, {}, {}, 0, "blue", true, true},
        {0, {}, true, 0, {}, false, false},       {0, {}, true, 0, {}, true, true},
        {0, {}, false, 0, {}, true, false},       {0, {}, false, 0, {}, false, true},
        {4, "Red", false, 4, "Red", false, true},
    };
    for (const auto& c : cases) {
        lib::SmartRule rule;
        rule.min_rating = c.min_rating;
        rule.label = c.rule_label;
        rule.edited = c.rule_edited;
        auto e = entry();
        e.image.rating = c.rating;
        e.image.label = c.label;
        e.image.edited = c.edited;
        EXPECT_EQ(matches(rule, e), c.matched) << c.min_rating << " " << c.rule_label.value_or("-") << " " << c.rating
                                               << " " << c.label.value_or("-") << " " << c.edited;
    }
}

TEST(RuleMatching, AddedWithinDaysCountsBackFromNow) {
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // As milliseconds this is about 3.7e17, which fits in 64 bits but not in 32, so the days must
    // be widened before they are multiplied.
    constexpr std::uint32_t most_days = std::numeric_limits<std::uint32_t>::max();
    struct Case {
        std::uint32_t days;
        std::int64_t added_at;
        bool matched;
    };
    // The oldest time that passes is now - days * day, itself included: for 30 days that moment
    // matches and one millisecond earlier doesn't. There is no upper bound, so times after now
    // pass too. In the last row, now minus the added time would exceed the 64-bit maximum.
    const std::vector<Case> cases = {
        {0, now, true},
        {0, now + 1, true},  // added "in the future"
        {0, max, true},
        {0, now - 1, false},
        {30, now - 30 * day, true},
        {30, now - 30 * day - 1, false},
        {1, 0, false},
        {most_days, now - std::int64_t{most_days} * day, true},
        {most_days, min, false},  // no overflow on a nonsense time
    };
    for (const auto& c : cases) {
        lib::SmartRule rule;
        rule.added_within_days = c.days;
        auto e = entry();
        e.added_at = c.added_at;
        EXPECT_EQ(matches(rule, e), c.matched) << c.days << " " << c.added_at;
    }
    // Calls the library directly, since the helper above always passes the fixed now.
    lib::SmartRule rule;
    rule.added_within_days = 0;
    auto e = entry();
    e.added_at = 0;
    EXPECT_TRUE(lib::matches(rule, e, {}, 0));  // a clock before 1970 reads as 0
}

TEST(RuleMatching, FilmTypeComesFromTheFirstSourceThatGivesOne) {
    struct Case {
        Text settings;
        Text guessed;
        Text majority;
        std::string file_name;
        Text stock;
        std::optional<FilmType> type;
    };
    // The sources are asked in order: settings, guess, majority, then stock. In the first row all
    // four have an answer and the settings' slide wins. Settings are taken whole or not at all: a
    // bad exposure or trailing text also discards a good film_type beside it. The file extension,
    // in any case, decides whether the stock may be used, so HP5 gives a type to ".png", which has
    // no extension, but none to "a.TIFF".
    const std::vector<Case> cases = {
        {R"({"film_type":"slide"})", "black_and_white", "positive", "a.tif", "HP5", FilmType::Slide},
        {R"({"film_type":"positive","exposure":1.5})", {}, {}, "a.nef", {}, FilmType::Positive},
        // Settings without a film type are a colour negative, whatever was guessed.
        {"{}", "slide", {}, "a.tif", {}, FilmType::ColorNegative},
        {R"({"exposure":0.5})", "slide", {}, "a.tif", {}, FilmType::ColorNegative},
        // Settings the reader refuses give nothing: the guess is next.
        {"{not json", "black_and_white", "slide", "a.tif", {}, FilmType::BlackAndWhite},
        {R"({"film_type":"sepia"})", "slide", {}, "a.tif", {}, FilmType::Slide},
        {R"({"film_type":"slide","exposure":"x"})", "black_and_white", {}, "a.tif", {}, FilmType::BlackAndWhite},
        {R"({"film_type":"slide"} x)", "black_and_white", {}, "a.tif", {}, FilmType::BlackAndWhite},
        // A guess or majority that is no film type's name gives nothing.
        {{}, "Slide", "black_and_white", "a.tif", {}, FilmType::BlackAndWhite},
        {{}, "slide ", "black_and_white", "a.tif", {}, FilmType::BlackAndWhite},
        {{}, {}, "slide", "a.tif", "HP5", FilmType::Slide},
        // A raster scan's type is known only from its settings, guess or
        // roll: any film may be scanned to TIFF, JPEG or PNG.
        {{}, {}, "mixed", "a.tif", "HP5", std::nullopt},
        {{}, {}, {}, "a.TIFF", "HP5", std::nullopt},
        {{}, {}, {}, "scan.JPeG", {}, std::nullopt},
        {{}, {}, {}, "scan.jpg", {}, std::nullopt},
        {{}, {}, {}, "x.y.png", {}, std::nullopt},
        // A camera RAW file's is the roll's film stock's.
        {{}, {}, {}, ".png", "HP5", FilmType::BlackAndWhite},  // no extension
        {{}, {}, {}, "a.dng", "Ektachrome", FilmType::Slide},
        // Otherwise it is not known yet.
        {{}, {}, {}, "png", {}, std::nullopt},
        {{}, {}, {}, "a.png.cr2", {}, std::nullopt},
        {{}, {}, {}, "a.tif ", {}, std::nullopt},
        {{}, {}, {}, "a.dng", "Unknown film", std::nullopt},
        {{}, {}, {}, "a.dng", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The folder set by entry() names no stock, so a row without one has nothing further to
        // fall back on.
        auto e = entry(c.file_name);
        e.image.settings_json = c.settings;
        e.guessed_film_type = c.guessed;
        e.roll_film_type = c.majority;
        e.stock = c.stock;
        EXPECT_EQ(lib::film_type_of(e), c.type) << c.settings.value_or("-") << " " << c.guessed.value_or("-") << " "
                                                << c.majority.value_or("-") << " " << c.file_name;
    }
}

TEST(RuleMatching, StockTypeFromStockElseTitleElseFolderName) {
    struct Case {
        Text stock;
        Text title;
        std::string folder;
        std::optional<FilmType> type;
    };
    // A text that names no known stock doesn't end the search: "my film" passes on to the title
    // "HP5 day", and "my trip" to the folder Provia. Trailing slashes and "." are skipped to reach
    // the folder's name, but ".." is not resolved, so "/Provia/HP5/.." gives nothing. A byte that
    // isn't valid UTF-8 doesn't hide the stock beside it.
    const std::vector<Case> cases = {
        {"Velvia 50", "HP5 day", "/s/Portra 400", FilmType::Slide},
        {"my film", "HP5 day", "/s/Provia", FilmType::BlackAndWhite},
        {"", "my trip", "/s/Provia", FilmType::Slide},
        {{}, {}, "/s/2021-05 Tri-X", FilmType::BlackAndWhite},
        {{}, {}, "/s/HP5//", FilmType::BlackAndWhite},
        {{}, {}, "/s/HP5/./", FilmType::BlackAndWhite},
        {{}, {}, "HP5", FilmType::BlackAndWhite},
        {{}, {}, "/s/HP5 \xff", FilmType::BlackAndWhite},
        {{}, {}, "/Provia/HP5/..", std::nullopt},
        {{}, {}, "/Provia/", FilmType::Slide},
        {{}, {}, "/", std::nullopt},
        {{}, {}, "", std::nullopt},
        {{}, {}, "/HP5 scans/Summer", std::nullopt},  // only the roll's own folder counts
    };
    for (const auto& c : cases) {
        auto e = entry();
        e.stock = c.stock;
        e.title = c.title;
        e.image.folder_path = c.folder;
        EXPECT_EQ(lib::stock_type(e), c.type)
            << c.stock.value_or("-") << " " << c.title.value_or("-") << " " << c.folder;
    }
}

TEST(RuleMatching, FilmTypesSelectByTheFilmType) {
    const auto slides = of_types({FilmType::Slide, FilmType::Positive});
    // Not even a RAW file gets a default type: without settings, guess, majority or stock it
    // matches no film type.
    EXPECT_FALSE(matches(slides, entry("scan.nef")));
    auto provia = entry("scan.nef");
    // The title alone is enough here: Provia is a slide film, and the roll has no stock of its own
    // set.
    provia.title = "Provia trip";
    EXPECT_TRUE(matches(slides, provia));
    EXPECT_FALSE(matches(of_types({FilmType::ColorNegative}), provia));

    // A positive of black-and-white film is black and white too.
    auto positive = entry("scan.nef");
    // The film type is positive and the stock black and white, so the image belongs to both
    // groups. It takes both facts: with Portra 400 below, the same settings no longer match black
    // and white.
    positive.image.settings_json = R"({"film_type":"positive"})";
    positive.stock = "Ilford HP5";
    EXPECT_TRUE(matches(of_types({FilmType::BlackAndWhite}), positive));
    EXPECT_FALSE(matches(of_types({FilmType::ColorNegative}), positive));
    EXPECT_TRUE(matches(of_types({FilmType::Positive}), positive));
    positive.stock = "Portra 400";
    EXPECT_FALSE(matches(of_types({FilmType::BlackAndWhite}), positive));

    // Saved settings without a film type are a colour negative.
    auto unset = entry("scan.nef");
    // Empty settings still count as saved ones and outrank the guess, so the slide guess has no
    // effect.
    unset.image.settings_json = "{}";
    unset.guessed_film_type = "slide";
    EXPECT_TRUE(matches(of_types({FilmType::ColorNegative}), unset));
    EXPECT_FALSE(matches(slides, unset));
}

// A scan whose film type is not known yet (just added, its guess still to
// come) is in no folder of film types, and in each one once its type is.
TEST(RuleMatching, AScanOfUnknownTypeIsInNoFolderOfFilmTypes) {
    const std::vector<lib::SmartRule> rules = {
        of_types({FilmType::ColorNegative}), of_types({FilmType::BlackAndWhite}),
        of_types({FilmType::Slide, FilmType::Positive})};
    for (const char* name : {"scan.tif", "scan.PNG", "scan.jpg", "scan.nef"}) {
        auto e = entry(name);
        for (const auto& rule : rules) EXPECT_FALSE(matches(rule, e)) << name;
        // A rule that lists no film types doesn't ask for one, so the unknown scan still shows
        // there.
        EXPECT_TRUE(matches(lib::SmartRule{}, e)) << name;
        e.guessed_film_type = "black_and_white";
        // The three answers are compared together: the guess must put the scan in the
        // black-and-white folder and keep it out of the other two.
        EXPECT_EQ((std::vector<bool>{matches(rules[0], e), matches(rules[1], e), matches(rules[2], e)}),
                  (std::vector<bool>{false, true, false}))
            << name;
    }
}

TEST(RuleMatching, EveryTestMustPass) {
    lib::SmartRule rule = of_types({FilmType::Slide});
    rule.min_rating = 2;
    rule.label = "green";
    rule.edited = true;
    rule.added_within_days = 10;
    // This image passes every test of the rule, some just barely: its rating equals the minimum,
    // and it was added one day ago with ten allowed.
    auto e = entry("a.nef");
    e.image.settings_json = R"({"film_type":"slide"})";
    e.image.rating = 2;
    e.image.label = "green";
    e.image.edited = true;
    const lib::WordHits hits{{"image"}};
    EXPECT_TRUE(matches(rule, e, hits));
    EXPECT_FALSE(matches(rule, e, lib::WordHits{{"x"}}));
    // Spoils one field at a time in a fresh copy, so each refusal can come only from that field's
    // test. The loop bound has to match the switch: a further case needs a higher bound, and
    // default stands for the last round.
    for (int broken = 0; broken < 5; ++broken) {
        auto other = e;
        switch (broken) {
            case 0:
                other.image.rating = 1;
                break;
            case 1:
                other.image.label.reset();
                break;
            case 2:
                other.image.edited = false;
                break;
            case 3:
                // Eleven days ago is one day past the rule's ten.
                other.added_at = now - 11 * day;
                break;
            default:
                other.image.settings_json = R"({"film_type":"black_and_white"})";
                break;
        }
        EXPECT_FALSE(matches(rule, other, hits)) << broken;
    }
}
