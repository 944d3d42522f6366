// Conversions between bridge records and the engine's types.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalog/error.hpp"
#include "ffi/convert/analysis.hpp"
#include "ffi/convert/catalog.hpp"
#include "ffi/convert/settings.hpp"

namespace ffi = corvel_engine::ffi;
namespace convert = corvel_engine::ffi::convert;
namespace engine = corvel_engine;

namespace {

// Engine settings compare by their JSON text, which holds every field.
std::string json(const engine::settings::ConversionSettings& s) {
    // A failed comparison prints both texts, so the field that differs can be read from the
    // output.
    return engine::settings::settings_to_json(s);
}

}  // namespace

TEST(ConvertSettings, DefaultsSurviveBothWays) {
    const auto defaults = engine::settings::default_settings();
    // The trip starts and ends with the engine's type, so a loss in either direction shows as a
    // difference.
    EXPECT_EQ(json(convert::to_engine(convert::to_bridge(defaults))), json(defaults));
}

TEST(ConvertSettings, EveryFieldSurvivesBothWays) {
    // A field that a conversion forgets comes back with its default, so a new field is tested here
    // only if it is given some other value.
    engine::settings::ConversionSettings s;
    s.process_version = 2;
    s.film_type = engine::settings::FilmType::Slide;
    s.base.mode = engine::settings::BaseSetting::Rect{0.1f, 0.2f, 0.3f, 0.4f};
    s.balance = engine::settings::BalanceMode::AutoLevels;
    s.auto_exposure = 40.0f;
    s.neutral_point = engine::Point{0.4f, 0.6f};
    s.slopes = engine::Rgb{1.1f, 0.9f, 1.0f};
    s.roll_range = 2.5f;
    s.film_stock = "Portra 400";
    // Nine different numbers, so a swapped or transposed entry changes the text.
    s.density_matrix = engine::Mat3f{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    s.profile = {true, engine::spectral::Light::Tungsten, engine::spectral::DyeSet::GenericC41};
    s.crop = engine::settings::CropRect{0.1f, 0.1f, 0.9f, 0.9f};
    s.crop_ratio = 0.8f;
    s.straighten = -1.5f;
    engine::dust::Spot spot;
    spot.source = engine::Point{0.2f, 0.2f};
    // The mask has to fit its size or it would be dropped: 3 x 3 is 9 cells, which take two bytes,
    // or four hex digits.
    spot.mask = engine::dust::SpotMask{{0, 0, 1, 1}, 3, 3, "ff01"};
    spot.path = {{0.1f, 0.1f}, {0.2f, 0.2f}};
    spot.feather = 0.3f;
    s.spots = {spot};
    engine::looks::Look look;
    look.name = "Warm";
    look.curve_rgb = {{0, 0.1f}, {1, 0.9f}};
    look.matrix = engine::Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    s.look = look;
    // Index 7 is the last of the eight bands, so a copy that stopped one short would lose it.
    s.adjustments.hsl.hue[7] = 12.0f;
    s.adjustments.curves.red = {{0.5f, 0.6f}};
    s.lens.flat_field = "calibration-id";
    s.orientation = {3, true, false};
    EXPECT_EQ(json(convert::to_engine(convert::to_bridge(s))), json(s));
}

TEST(ConvertSettings, MatrixOfNineIsRowMajor) {
    ffi::ConversionSettings s = convert::to_bridge(engine::settings::default_settings());
    // Each value equals its place in the list, so a wrong index shows at once.
    s.density_matrix = std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto e = convert::to_engine(s);
    ASSERT_TRUE(e.density_matrix);
    // Row r, column c is read from place 3r + c, so [1][0] holds 3. Read by columns it would hold
    // 1.
    EXPECT_EQ((*e.density_matrix)[1][0], 3.0f);
    EXPECT_EQ(convert::to_bridge(e).density_matrix, s.density_matrix);
}

TEST(ConvertSettings, MatrixOfAnotherCountIsDropped) {
    // Empty, one short and one over: a matrix of the wrong count is neither filled up nor cut, but
    // left out.
    for (const std::size_t n : {0u, 8u, 10u}) {
        ffi::ConversionSettings s = convert::to_bridge(engine::settings::default_settings());
        s.density_matrix = std::vector<float>(n, 1.0f);
        const auto e = convert::to_engine(s);
        EXPECT_FALSE(e.density_matrix) << n;
        EXPECT_FALSE(convert::to_bridge(e).density_matrix) << n;
    }
    ffi::Look look;
    // The matrix of a look follows the same rule as the density matrix.
    look.matrix = std::vector<float>(6, 1.0f);
    EXPECT_FALSE(convert::to_engine(look).matrix);
}

TEST(ConvertSettings, HslBandsAreEight) {
    ffi::Adjustments a = convert::to_bridge(engine::adjust::Adjustments{});
    // Unlike a matrix, a band list of the wrong length is kept: a short one is filled with zeros
    // and a long one is cut.
    a.hsl.hue = {1, 2, 3};
    a.hsl.saturation = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const auto e = convert::to_engine(a);
    // Three values were given, so the other five are 0.
    EXPECT_EQ(e.hsl.hue, (std::array<float, 8>{1, 2, 3, 0, 0, 0, 0, 0}));
    // The ninth and tenth values are dropped.
    EXPECT_EQ(e.hsl.saturation, (std::array<float, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    const auto back = convert::to_bridge(e);
    // The filled list is what comes back, so a list of three does not survive the trip as three.
    EXPECT_EQ(back.hsl.hue, (std::vector<float>{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(back.hsl.saturation.size(), 8u);
    EXPECT_TRUE(back.curves.rgb.empty());
}

TEST(ConvertSettings, SpotKeepsWhatItCarries) {
    // The empty optionals are source, mask and feather, in that order. What is absent must stay
    // absent and not turn into a default, or the comparison at the end would fail.
    ffi::Spot spot{0.5f, 0.5f, 0.02f, std::nullopt, true, std::nullopt, {}, true, std::nullopt, 0.4f, true};
    const auto e = convert::to_engine(spot);
    EXPECT_FALSE(e.source);
    EXPECT_FALSE(e.mask);
    EXPECT_FALSE(e.feather);
    EXPECT_TRUE(e.path.empty());
    EXPECT_EQ(convert::to_bridge(e), spot);
}

TEST(ConvertSettings, SpotMaskThatDoesNotFitIsDropped) {
    struct Case {
        std::uint16_t width, height;
        const char* bits;
        bool kept;
    };
    // The bits must be exactly width x height / 8 bytes, rounded up, with two hex digits to a
    // byte. 3 x 3 needs 2 bytes, so 4 digits; 100 x 100 needs 1250 bytes, so 2500 digits.
    const Case cases[] = {
        {3, 3, "ff01", true},     // 9 cells: two bytes
        {8, 1, "A5", true},       // upper-case hex
        {0, 0, "", true},         // no cells, no bits
        {3, 3, "ff", false},      // too short
        {3, 3, "ff0100", false},  // too long
        {3, 3, "ff0", false},     // half a byte
        {3, 3, "fg01", false},    // not hex
        {100, 100, "00", false},  // far too short for its size
    };
    for (const Case& c : cases) {
        const ffi::Spot spot{0.5f,         0.5f,  0.01f,
                             std::nullopt, true,  ffi::SpotMask{0.4f, 0.4f, 0.6f, 0.6f, c.width, c.height, c.bits},
                             {},           false, std::nullopt,
                             1.0f,         false};
        // A bad mask is the only thing lost: the conversion still returns a spot and reports no
        // error.
        EXPECT_EQ(convert::to_engine(spot).mask.has_value(), c.kept) << c.bits;
    }
}

TEST(ConvertSettings, ValuesPassUnchecked) {
    ffi::ConversionSettings s = convert::to_bridge(engine::settings::default_settings());
    // Four quarter turns make a full one, yet 7 is not reduced to 3.
    s.orientation.quarter_turns = 7;
    s.look_amount = -5.0f;
    // Black lies above white here. The conversion neither swaps nor limits them, so code that uses
    // the settings can't count on their order or range after it.
    s.black_percentile = 99.0f;
    s.white_percentile = 1.0f;
    const auto e = convert::to_engine(s);
    EXPECT_EQ(e.orientation.quarter_turns, 7);
    EXPECT_EQ(e.look_amount, -5.0f);
    EXPECT_EQ(e.black_percentile, 99.0f);
    EXPECT_EQ(e.white_percentile, 1.0f);
}

TEST(ConvertSettings, PresetGroupsMatchTheEngineOrder) {
    // Covers the values 0 to 10. A group added after them is tested only once this bound is
    // raised.
    for (std::size_t i = 0; i < 11; ++i) {
        const auto g = static_cast<ffi::PresetGroup>(i);
        // Two groups that were mapped to the same engine value could not both come back as
        // themselves.
        EXPECT_EQ(convert::to_bridge(convert::to_engine(g)), g);
    }
    // The engine's Unknown has no counterpart in the bridge, so the result is an empty optional
    // and callers have to allow for that.
    EXPECT_FALSE(convert::to_bridge(engine::presets::PresetGroup::Unknown));
}

TEST(ConvertAnalysis, EngineToBridgeToEngineIsUnchanged) {
    engine::analysis::Analysis a;
    a.base = {0.8f, 0.5f, 0.3f};
    a.frame = engine::settings::CropRect{0.05f, 0.05f, 0.95f, 0.95f};
    // The entries off the diagonal are not symmetric, so a transposed matrix would not compare
    // equal.
    a.density_matrix = engine::Mat3f{{{1, 0.1f, 0}, {0, 1, 0.2f}, {0.3f, 0, 1}}};
    a.warnings = {engine::analysis::AnalysisWarning::NoFilmBorder,
                  engine::analysis::AnalysisWarning::BareLightDominant};
    engine::analysis::SlopeStats stats;
    stats.n = 2000;
    stats.sum_d = {1, 2, 3};
    stats.sum_dm = {4, 5, 6};
    a.slope_stats = stats;
    a.picture = engine::settings::CropRect{0.1f, 0.1f, 0.9f, 0.9f};
    // Analysis has its own comparison, so no JSON text is needed here.
    EXPECT_EQ(convert::to_engine(convert::to_bridge(a)), a);
}

TEST(ConvertAnalysis, ListsOfTheWrongLengthAreReplaced) {
    ffi::Analysis a = convert::to_bridge(engine::analysis::Analysis{});
    // Eight values instead of nine. This matrix is not optional in the engine, so the identity
    // takes its place, where the settings would have none.
    a.density_matrix = std::vector<float>(8, 2.0f);
    // The last list has two numbers where three belong, which drops the whole record of statistics
    // and not just that list.
    a.slope_stats = ffi::SlopeStats{2000, 1, 1, {1, 2, 3}, {1, 2}};
    a.auto_exposure = 0.25f;
    const auto e = convert::to_engine(a);
    EXPECT_EQ(e.density_matrix, engine::analysis::identity3);
    EXPECT_FALSE(e.slope_stats);
    // The faulty lists do not affect the other fields.
    EXPECT_EQ(e.auto_exposure, 0.25f);
}

TEST(ConvertCatalog, RollFilmTypeIsReadExactly) {
    struct Case {
        std::optional<std::string> name;
        std::optional<ffi::FilmType> type;
    };
    // The stored name must match letter for letter: a capital or a trailing space gives no film
    // type, the same result as a row without a name, and no error.
    const Case cases[] = {
        {"slide", ffi::FilmType::Slide},
        {"color_negative", ffi::FilmType::ColorNegative},
        {"black_and_white", ffi::FilmType::BlackAndWhite},
        {"positive", ffi::FilmType::Positive},
        {"Slide", std::nullopt},
        {"slide ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        engine::catalog::RollRecord row;
        row.film_type = c.name;
        EXPECT_EQ(convert::roll_record(row).film_type, c.type) << c.name.value_or("(none)");
    }
}

TEST(ConvertCatalog, RowsCarryTheirFields) {
    // The bridge record has one field fewer: the 123 is not carried over. The bytes become
    // unsigned numbers, so 0xFF arrives as 255.
    engine::catalog::RollRecord roll{
        "r", "/f", std::vector<std::byte>{std::byte{1}, std::byte{0xFF}}, "T", "S", 123, 4, "{}", std::nullopt};
    EXPECT_EQ(convert::roll_record(roll),
              (ffi::RollRecord{"r", "/f", std::vector<std::uint8_t>{1, 0xFF}, "T", "S", 4, "{}", std::nullopt}));

    engine::catalog::FoundImage hit{"i", "r", "/f", "a.nef", "{}", 3, "Red", "n", true};
    EXPECT_EQ(convert::found_image(hit), (ffi::FoundImage{"i", "r", "/f", "a.nef", "{}", 3, "Red", "n", true}));

    // The "hash" stays in the engine; the bridge record goes from the file name straight to the
    // JSON.
    engine::catalog::ImageRecord image{"i", "a.nef", "hash", "{}", 2, std::nullopt, "n", false};
    EXPECT_EQ(convert::image_record(image), (ffi::ImageRecord{"i", "a.nef", "{}", 2, std::nullopt, "n", false}));

    // The "device" is left out in the same way.
    engine::catalog::HistoryEntry entry{"h", 99, "device", "{}", 1, "Blue", "v"};
    EXPECT_EQ(convert::history_entry(entry), (ffi::HistoryEntry{"h", 99, "{}", 1, "Blue", "v"}));

    // One bridge record becomes a pair: the file name apart, and the edits in an engine type that
    // has no name in it.
    const auto [name, edits] = convert::imported_edits(ffi::ImportedEdits{"a.nef", "{}", 4, "Red"});
    EXPECT_EQ(name, "a.nef");
    EXPECT_EQ(edits, (engine::catalog::ImportedEdits{"{}", 4, "Red"}));

    EXPECT_EQ(convert::edit_mark(ffi::EditMark::Keep), engine::catalog::EditMark::Keep);
    EXPECT_EQ(convert::edit_mark(ffi::EditMark::Edited), engine::catalog::EditMark::Edited);
    EXPECT_EQ(convert::edit_mark(ffi::EditMark::Unedited), engine::catalog::EditMark::Unedited);

    // The conversion itself puts "catalog: " in front, so engine messages must not already begin
    // with it.
    const auto error = convert::catalog_error(engine::catalog::Error::message("the disk is full"));
    EXPECT_EQ(error.kind, ffi::CorvelError::Kind::Catalog);
    EXPECT_EQ(error.message, "catalog: the disk is full");

    // Another connection's lock: its own kind, with the same text.
    const auto held = convert::catalog_error(engine::catalog::Error::busy(5, "another program is using the catalog"));
    EXPECT_EQ(held.kind, ffi::CorvelError::Kind::CatalogBusy);
    EXPECT_EQ(held.message, "catalog: another program is using the catalog");
    // Both this error and the one above carry the number 5, yet only the one made with busy()
    // becomes CatalogBusy. The kind follows how the error was made, not its number.
    const auto locked = convert::catalog_error(engine::catalog::Error::database(5, "database is locked"));
    EXPECT_EQ(locked.kind, ffi::CorvelError::Kind::Catalog);
}
