/*
 * Checks how free text, such as a roll title, is matched to a film stock, and what is derived from
 * that match: the film type, the description written on export and the starting slopes per
 * channel. The table of texts pins the matching rules, and the later tests rely on the same
 * recognition with a few texts each.
 */
#include <gtest/gtest.h>

#include "engine/stock/stock.hpp"

namespace sk = corvel_engine::stock;
using corvel_engine::settings::FilmType;

namespace {

// A null name marks text that must not match, which is why the test branches on it before
// comparing.
struct StockCase {
    const char* text;
    const char* name;  // nullptr: no stock
};
void PrintTo(const StockCase& c, std::ostream* os) { *os << c.text; }

class KnownStock : public ::testing::TestWithParam<StockCase> {};

TEST_P(KnownStock, RecognisesTheStock) {
    const auto& c = GetParam();
    const auto name = sk::film_stock_name(c.text);
    if (c.name) {
        ASSERT_TRUE(name) << c.text;
        EXPECT_EQ(*name, c.name);
    } else {
        EXPECT_FALSE(name) << c.text << " -> " << name.value_or("");
    }
}

// The cases pin the matching rules. A family name alone gives nothing when it does not settle the
// stock, a number may follow the name without a space, and a name buried in a longer word does not
// count. When two stocks appear, the result need not be the first one in the text. The last
// literal is split in two because the hex escape would otherwise swallow the digits 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, KnownStock,
    ::testing::Values(StockCase{"Portra 400 \xe2\x80\x93 Summer", "Kodak Portra 400"}, StockCase{"Portra", nullptr},
                      StockCase{"Portra 400 and Portra 160", "Kodak Portra 160"},
                      StockCase{"portra400nc", "Kodak Portra 400"}, StockCase{"Provia100F", "Fujifilm Provia 100F"},
                      StockCase{"ultramaxi", nullptr}, StockCase{"HP5+", "Ilford HP5 Plus"},
                      StockCase{"hp5plus", "Ilford HP5 Plus"}, StockCase{"xp2 super", "Ilford XP2 Super"},
                      StockCase{"Tri-X", "Kodak Tri-X 400"}, StockCase{"Ektachrome", "Kodak Ektachrome E100"},
                      StockCase{"Phoenix", nullptr}, StockCase{"Harman Phoenix", "Harman Phoenix 200"},
                      StockCase{"Phoenix 200", "Harman Phoenix 200"}, StockCase{"Lomo", nullptr},
                      StockCase{"Lomo 800", "Lomography 400"}, StockCase{"1987-06 CINESTILL 800T", "CineStill 800T"},
                      StockCase{"KODAK_PORTRA_160", "Kodak Portra 160"}, StockCase{"", nullptr},
                      StockCase{"\xff\xfe portra\xff" "400", "Kodak Portra 400"} /* bytes that are not UTF-8 separate words */));

TEST(Stock, FilmTypes) {
    // An empty optional never equals a value, so these comparisons also fail when the stock is not
    // recognised.
    EXPECT_EQ(sk::film_stock_type("Tri-X"), FilmType::BlackAndWhite);
    EXPECT_EQ(sk::film_stock_type("Velvia 50"), FilmType::Slide);
    EXPECT_EQ(sk::film_stock_type("Gold 200"), FilmType::ColorNegative);
    EXPECT_FALSE(sk::film_stock_type("holiday"));
}

TEST(Stock, ExportDescription) {
    // The recognised name goes in front and the original text stays as typed, so the stock can
    // appear twice.
    EXPECT_EQ(sk::export_description("Portra400 Beach", 12), "Kodak Portra 400 - Portra400 Beach - frame 12");
    EXPECT_EQ(sk::export_description("Beach", std::nullopt), "Beach");
    // Empty text still gets its separator, so the result begins with a space and a dash.
    EXPECT_EQ(sk::export_description("", 3), " - frame 3");
}

TEST(Stock, SlopePriorFollowsTheRecognisedName) {
    using corvel_engine::spectral::Light;
    // Compared exactly, so these must be the table's own literals and not rounded copies.
    const corvel_engine::Rgb portra{0.797f, 0.972f, 1.231f};
    EXPECT_EQ(sk::slope_prior("Portra 400", Light::WhiteLed), portra);
    EXPECT_EQ(sk::slope_prior("Kodak Portra 400", Light::Daylight), portra);
    // The narrowband light has slopes of its own, while the white LED and daylight share one set
    // above. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(sk::slope_prior("portra400", Light::RgbNarrowband), (corvel_engine::Rgb{0.878f, 0.997f, 1.128f}));
    EXPECT_EQ(sk::slope_prior("Kodak ColorPlus 200", Light::WhiteLed), (corvel_engine::Rgb{0.861f, 1.019f, 1.121f}));
    // No name at all gives the same general slopes as the stock on the line above.
    EXPECT_EQ(sk::slope_prior(std::nullopt, Light::Tungsten), (corvel_engine::Rgb{0.861f, 1.019f, 1.121f}));
    EXPECT_EQ(sk::slope_prior(std::nullopt, Light::RgbNarrowband), (corvel_engine::Rgb{0.9f, 1.039f, 1.061f}));
}

}  // namespace
