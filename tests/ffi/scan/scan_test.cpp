// The Scan object behind the bridge: flat-field registry and correction,
// the analysis proxy, measuring, previews, regions, histograms, geometry,
// dust, close-ups, clip probes, export and decoding again.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <numeric>
#include <thread>

#include "catalog/calibrations.hpp"
#include "engine/analysis/guess.hpp"
#include "engine/analysis/measure.hpp"
#include "engine/convert/chain.hpp"
#include "engine/flat_field/flat_field.hpp"
#include "engine/looks/builtin.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/scan/clip_probe.hpp"
#include "ffi/scan/closeup.hpp"
#include "ffi/scan/export.hpp"
#include "ffi/scan/histogram.hpp"
#include "ffi/scan/methods.hpp"
#include "ffi/scan/registry.hpp"
#include "ffi/scan/render.hpp"
#include "ffi/scan/scan.hpp"
#include "gpu/geometry.hpp"
#include "raw/decode_budget.hpp"
#include "scan_support.hpp"
#include "support/testdata.hpp"

namespace ffi = corvel_engine::ffi;
namespace st = corvel_engine::settings;
namespace img = corvel_engine::image;
namespace ff = corvel_engine::flat_field;
using scan_test::scan_of;

namespace {

// The field keeps the default 600 x 400 source, a 3:2 shape that fits the 300 x 200 and 1500 x
// 1000 pictures it is used with.
std::shared_ptr<const ff::FlatField> shared_field(float tilt) {
    return std::make_shared<const ff::FlatField>(scan_test::tilted_flat_field(tilt));
}

st::ConversionSettings with_flat_field(std::optional<std::string> id) {
    st::ConversionSettings s;
    s.lens.flat_field = std::move(id);
    return s;
}

// Takes the worst single channel value instead of a mean, so one wrong pixel in a large picture
// cannot be averaged away.
float max_difference(const img::Image& a, const img::Image& b) {
    EXPECT_EQ(a.data.size(), b.data.size());
    float most = 0.0f;
    for (std::size_t i = 0; i < a.data.size(); ++i) most = std::max(most, std::abs(a.data[i] - b.data[i]));
    return most;
}

}  // namespace

// ---- Registry -----------------------------------------------------------------

TEST(ScanRegistry, RegistersLoadsAndForgets) {
    // An id that was not registered gives a null pointer, not an exception; the checks after a
    // refused record and after `forget` rely on the same answer.
    EXPECT_EQ(ffi::registry::registered_flat_field("never-registered"), nullptr);

    corvel_engine::catalog::CalibrationRecord record;
    record.id = "reg-1";
    record.kind = "flat_field";
    record.name = "Light table";
    record.added_at = 1700000000000;
    const auto bytes = scan_test::tilted_flat_field(2.0f).to_bytes();
    // The serialised field and the record use different byte types, so the bytes are converted one
    // at a time.
    for (const auto b : bytes) record.data.push_back(static_cast<std::byte>(b));
    const auto described = ffi::registry::register_calibration(record);
    ASSERT_TRUE(described);
    EXPECT_EQ(described->id, "reg-1");
    EXPECT_EQ(described->name, "Light table");
    EXPECT_EQ(described->width, 600u);
    EXPECT_EQ(described->height, 400u);
    // A tilt of 2 makes the largest gain 2, and log2(2) is one stop.
    EXPECT_NEAR(described->max_correction_stops, 1.0f, 1e-5f);
    EXPECT_NE(ffi::registry::registered_flat_field("reg-1"), nullptr);

    // Cutting the same record to its first ten bytes leaves a field that cannot be read whole.
    // Registering it must fail and must also leave nothing behind under its id.
    record.id = "reg-damaged";
    record.data.resize(10);
    EXPECT_FALSE(ffi::registry::register_calibration(record));
    EXPECT_EQ(ffi::registry::registered_flat_field("reg-damaged"), nullptr);

    ffi::registry::forget("reg-1");
    EXPECT_EQ(ffi::registry::registered_flat_field("reg-1"), nullptr);
}

// ---- Flat-field correction ---------------------------------------------------------

TEST(ScanCorrection, SwitchingCalibrationsRestoresThePixels) {
    // The registry is reached through free functions and nothing in this test takes its entries
    // out again, so each test registers under ids of its own. For the same reason "corr-unknown"
    // below must stay an id that no test registers.
    ffi::registry::put("corr-a", shared_field(2.0f));
    ffi::registry::put("corr-b", shared_field(3.0f));
    const img::Image original = scan_test::negative(300, 200);
    auto scan = scan_of(original);
    (void)ffi::value_or_throw(ffi::current_proxy(*scan));  // the proxy follows the image

    // Switches the scan to the given calibration and returns the corrected image and its proxy.
    // `held` goes when the lambda returns; the leased image and the proxy pointer are what the
    // test keeps across the next switch.
    auto image_for = [&](std::optional<std::string> id) {
        auto held = ffi::value_or_throw(ffi::corrected_for(*scan, with_flat_field(std::move(id))));
        return std::pair{ffi::lease_image(*held), held->proxy};
    };
    const auto [with_a, proxy_a] = image_for("corr-a");
    EXPECT_GT(max_difference(*with_a, original), 0.01f);
    EXPECT_EQ(with_a->flat_field, ffi::registry::registered_flat_field("corr-a"));
    // A copy of the values, because `with_a` points at the shared image: if a later switch changed
    // those pixels in place, comparing the pointer's image with itself would show nothing.
    const img::Image a_pixels = *with_a;

    const auto [with_b, proxy_b] = image_for("corr-b");
    // The earlier holder keeps the pixels it took.
    EXPECT_EQ(max_difference(*with_a, a_pixels), 0.0f);
    // The step from a to b must show as well, or the return to a below would pass with a
    // correction that is applied once and then left alone.
    EXPECT_GT(max_difference(*with_b, a_pixels), 0.01f);

    const auto [back_to_a, proxy_back] = image_for("corr-a");
    // Compared within 1e-5 and not for equality, which leaves room for float rounding on the way
    // from b back to a. The proxy is checked too, since it has to follow the image.
    EXPECT_LT(max_difference(*back_to_a, a_pixels), 1e-5f);
    EXPECT_LT(max_difference(*proxy_back, *proxy_a), 1e-5f);

    // An id the registry does not have removes the correction.
    const auto [plain, proxy_plain] = image_for("corr-unknown");
    // Three things have to go back together: the pixels, the image's pointer to its flat field and
    // the scan's own note of the calibration.
    EXPECT_LT(max_difference(*plain, original), 1e-5f);
    EXPECT_EQ(plain->flat_field, nullptr);
    EXPECT_FALSE(scan->corrected.calibration);
}

TEST(ScanCorrection, CalibrationOfAnotherShapeIsIgnored) {
    // A 400 x 400 field is square while the scan is 3:2, so its gains do not belong to this frame.
    // The id is found in the registry, yet the correction is left out, as with an unknown id. The
    // difference below must be exactly 0: the pixels are not touched at all.
    ffi::registry::put("corr-square", std::make_shared<const ff::FlatField>(scan_test::tilted_flat_field(2.0f, 400, 400)));
    const img::Image original = scan_test::negative(300, 200);
    auto scan = scan_of(original);
    auto held = ffi::value_or_throw(ffi::corrected_for(*scan, with_flat_field("corr-square")));
    EXPECT_FALSE(held->calibration);
    EXPECT_EQ(max_difference(*held->image, original), 0.0f);
}

// ---- Analysis proxy -----------------------------------------------------------------

TEST(ScanProxy, SizesFollowTheLongEdge) {
    struct Case {
        std::uint32_t width, height, proxy_width, proxy_height, small_width, small_height;
    };
    // Both reductions divide by a whole factor and drop the remainder. 6000 x 4000 by 3 is 2000 x
    // 1333, and that by 5 is 400 x 266; 2048 x 1365 stays as it is for the proxy, and by 6 it is
    // 341 x 227. A picture that is small enough keeps its size in both.
    const Case cases[] = {
        {6000, 4000, 2000, 1333, 400, 266},
        {2048, 1365, 2048, 1365, 341, 227},
        {300, 200, 300, 200, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The picture is left unfilled, because only sizes are compared here.
        auto scan = scan_of(img::Image(c.width, c.height));
        const auto proxy = ffi::value_or_throw(ffi::current_proxy(*scan));
        EXPECT_EQ(proxy->width, c.proxy_width);
        EXPECT_EQ(proxy->height, c.proxy_height);
        const ffi::SmallCopy small = ffi::small_copy(*scan, st::ConversionSettings{});
        EXPECT_EQ(small.image.width, c.small_width);
        EXPECT_EQ(small.image.height, c.small_height);
        // The scale relates the small copy to the scan and not to the proxy it comes after: for
        // the first case it is 400 / 6000, not 400 / 2000.
        EXPECT_FLOAT_EQ(small.scale, static_cast<float>(c.small_width) / static_cast<float>(c.width));
    }
}

TEST(ScanProxy, RealRawScan) {
    ORVANE_REQUIRE_TESTDATA("raw/IMG_5952.CR2");
    const auto scan = ffi::value_or_throw(ffi::open_scan(orvane_test::testdata("raw/IMG_5952.CR2").string(), false));
    EXPECT_TRUE(scan->info.is_camera_raw);
    EXPECT_EQ(scan->info.make, "Canon");
    const std::uint32_t long_edge = std::max(scan->info.width, scan->info.height);
    // Division rounded up: the smallest whole factor that brings the long edge to 2048 or less.
    // 2048 gives 4095 / 2048 = 1, while 2049 gives 4096 / 2048 = 2. The proxy's sides then come
    // from plain integer division.
    const std::uint32_t factor = (long_edge + 2047) / 2048;
    const auto proxy = ffi::value_or_throw(ffi::current_proxy(*scan));
    EXPECT_EQ(proxy->width, scan->info.width / factor);
    EXPECT_EQ(proxy->height, scan->info.height / factor);
}

namespace {

// A grey negative: a clear border of film base round a picture of
// rising and falling density.
img::Image grey_negative(std::uint32_t width, std::uint32_t height) {
    img::Image im(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The border is a twentieth of each side: for 1500 x 1000 it is 75 pixels left and
            // right and 50 at the top and bottom.
            const bool picture =
                x >= width / 20 && x < width - width / 20 && y >= height / 20 && y < height - height / 20;
            // The density stays between 0.2 and 0.8, so picture values lie between about 0.13 and
            // 0.5. All of them are darker than the border's 0.8, which keeps the edge of the
            // picture distinct.
            const float d =
                0.5f + 0.3f * std::sin(0.05f * static_cast<float>(x)) * std::cos(0.07f * static_cast<float>(y));
            const float v = picture ? 0.8f * std::pow(10.0f, -d) : 0.8f;
            float* p = im.data.data() + (std::size_t{y} * width + x) * 3;
            p[0] = p[1] = p[2] = v;
        }
    }
    return im;
}

}  // namespace

// The analysis and the film-type guess read the frame and the pictures the
// other found on the proxy, and find what each would find alone; a new
// correction makes a new proxy, whose findings start again.
TEST(ScanProxy, AnalysisAndGuessShareWhatTheyFoundOnTheProxy) {
    ffi::registry::put("findings-tilt", shared_field(2.0f));
    // At 1500 pixels the long edge is below 2048, so the proxy has the full size of the scan, and
    // the 3:2 shape accepts the calibration registered above.
    const img::Image original = grey_negative(1500, 1000);
    auto scan = scan_of(original);
    st::ConversionSettings s;
    s.film_type = st::FilmType::BlackAndWhite;
    const auto proxy = ffi::value_or_throw(ffi::current_proxy(*scan));
    // The reference result is computed straight from the proxy, past the scan, so it neither fills
    // the scan's findings nor counts as a reuse.
    const corvel_engine::analysis::Analysis alone =
        corvel_engine::analysis::analyze(corvel_engine::convert::prepare(*proxy, s), s);
    const corvel_engine::analysis::FilmGuess guessed_alone = corvel_engine::analysis::guess_film(*proxy, false);
    ASSERT_TRUE(alone.picture);
    // Alone, the guess looks for one picture and reads one grey base.
    corvel_engine::analysis::Findings its_own(*proxy);
    // The overload with a third argument collects what it finds there, which lets the test count
    // the searches as well as compare the guess.
    EXPECT_EQ(corvel_engine::analysis::guess_film(*proxy, false, its_own), guessed_alone);
    EXPECT_EQ(its_own.pictures.count(), 1u);
    EXPECT_EQ(its_own.grey_bases.size(), 1u);

    EXPECT_EQ(ffi::analyze(*scan, s), alone);
    // The first analysis has nothing to read yet, so it fills the findings without counting as a
    // reuse.
    EXPECT_EQ(scan->findings_reused.load(), 0u);
    ASSERT_TRUE(scan->findings);
    ASSERT_TRUE(scan->findings->found->negative_frame);
    const std::size_t pictures = scan->findings->found->pictures.count();
    EXPECT_EQ(pictures, 1u);
    EXPECT_EQ(scan->findings->found->grey_bases.size(), 1u);

    EXPECT_EQ(ffi::guess_film(*scan), guessed_alone);
    EXPECT_EQ(scan->findings_reused.load(), 1u);
    // The guess read the grey base over the same frame, and looked for the
    // picture against it: it read those the analysis found.
    EXPECT_EQ(scan->findings->found->pictures.count(), pictures);
    EXPECT_EQ(scan->findings->found->grey_bases.size(), 1u);
    // Asking for the film type alone goes through the same findings and counts as a reuse of its
    // own.
    EXPECT_EQ(ffi::guess_film_type(*scan), guessed_alone.film_type);
    EXPECT_EQ(ffi::analyze(*scan, s), alone);
    // Three reuses so far: the guess, the film type and the second analysis.
    EXPECT_EQ(scan->findings_reused.load(), 3u);

    // Another correction: another proxy, found on afresh.
    const st::ConversionSettings corrected = [&] {
        // Only the flat field differs from `s`, so a new proxy can come from nothing but the
        // correction.
        st::ConversionSettings c = s;
        c.lens.flat_field = "findings-tilt";
        return c;
    }();
    const corvel_engine::analysis::Analysis measured = ffi::analyze(*scan, corrected);
    // The count stays at 3 because the analysis under the new correction found everything afresh;
    // the guess after it reads those new findings and brings the count to 4.
    EXPECT_EQ(scan->findings_reused.load(), 3u);
    const auto new_proxy = ffi::value_or_throw(ffi::current_proxy(*scan));
    // The pointers are compared, not the pixels. The test still holds the old proxy, so the new
    // one cannot have been given the same address.
    EXPECT_NE(new_proxy, proxy);
    EXPECT_EQ(measured,
              corvel_engine::analysis::analyze(corvel_engine::convert::prepare(*new_proxy, corrected), corrected));
    EXPECT_EQ(ffi::guess_film(*scan), corvel_engine::analysis::guess_film(*new_proxy, false));
    EXPECT_EQ(scan->findings_reused.load(), 4u);
}

// Measuring a scan whose proxy carries a camera matrix measures the proxy
// prepared for the settings: the matrix taken out for slides and positives,
// kept with a negative's pixels.
TEST(ScanProxy, MeasuresTheProxyAsPreparedWithACameraMatrix) {
    img::Image original = scan_test::negative(600, 400);
    // The terms off the diagonal mix the channels, so pixels with the matrix taken out differ from
    // those with it kept, and measuring the wrong ones would show in the comparison.
    original.matrix = corvel_engine::Mat3f{{{0.9f, 0.08f, 0.02f}, {0.05f, 0.9f, 0.05f}, {0.02f, 0.1f, 0.88f}}};
    const st::FilmType types[] = {st::FilmType::ColorNegative, st::FilmType::BlackAndWhite, st::FilmType::Slide,
                                  st::FilmType::Positive};
    for (const st::FilmType type : types) {
        SCOPED_TRACE(static_cast<int>(type));
        // A new scan for each film type. Findings kept from one of the negative types would
        // otherwise still be there for the slide and positive cases, which expect none.
        auto scan = scan_of(original);
        st::ConversionSettings s;
        s.film_type = type;
        const auto proxy = ffi::value_or_throw(ffi::current_proxy(*scan));
        // The matrix has to reach the proxy from the image; without it all four cases would
        // prepare the proxy alike and the test would prove nothing.
        ASSERT_TRUE(proxy->matrix);
        EXPECT_EQ(ffi::analyze(*scan, s),
                  corvel_engine::analysis::analyze(corvel_engine::convert::prepare(*proxy, s), s));
        // Only a negative's analysis reads the proxy's own pixels, and keeps
        // what it found on them.
        const bool negative = type == st::FilmType::ColorNegative || type == st::FilmType::BlackAndWhite;
        EXPECT_EQ(scan->findings.has_value(), negative);
    }
}

// ---- Histogram ---------------------------------------------------------------

TEST(ScanHistogram, CountsEachChannel) {
    // No pixels still give the full 768 bins, all zero, so a caller can index the result without
    // checking for an empty one.
    EXPECT_EQ(ffi::histogram({}), std::vector<std::uint32_t>(768, 0));

    // Two RGBA pixels. Red counts in bins 0 to 255, green from 256 and blue from 512, so the blues
    // 10 and 20 land in 522 and 532. The alphas, 255 and 0, count nowhere, and a transparent pixel
    // is counted like an opaque one.
    const std::vector<std::uint8_t> two{255, 0, 10, 255, 255, 0, 20, 0};
    std::vector<std::uint32_t> expected(768, 0);
    expected[255] = 2;
    expected[256] = 2;
    expected[522] = 1;
    expected[532] = 1;
    EXPECT_EQ(ffi::histogram(two), expected);

    // Many chunks: the same counts as one pass, each channel summing to the
    // pixel count.
    std::vector<std::uint8_t> many(4 * 10007);
    // The values run from 0 to 250 and differ between neighbouring bytes, so a chunk that started
    // on the wrong channel would change the counts. The odd number of pixels leaves a remainder
    // for chunks of any even size.
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint8_t>((i * 37u) % 251u);
    std::vector<std::uint32_t> one_pass(768, 0);
    for (std::size_t i = 0; i < many.size(); i += 4) {
        ++one_pass[many[i]];
        ++one_pass[256 + many[i + 1]];
        ++one_pass[512 + many[i + 2]];
    }
    const auto counted = ffi::histogram(many);
    EXPECT_EQ(counted, one_pass);
    // The last 256 bins are the blue ones, and each pixel adds exactly one to them.
    EXPECT_EQ(std::accumulate(counted.begin() + 512, counted.end(), 0u), 10007u);
}

// ---- Regions --------------------------------------------------------------------------

TEST(ScanRegion, CropsTheStoredRender) {
    // A picture of 4 x 2 that is its own full size. Its histogram is left empty, so the counts
    // checked below must be made from the cropped pixels.
    ffi::PreviewImage whole{4, 2, 4, 2, {}, {}};
    // Each pixel's grey level is its index: 0 to 3 in the top row, 4 to 7 in the bottom one. The
    // first byte of a crop therefore tells which pixel it starts at.
    for (std::uint8_t i = 0; i < 8; ++i) whole.rgba.insert(whole.rgba.end(), {i, i, i, 255});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        st::CropRect region;
        std::uint32_t width, height;
        std::uint8_t first;
    };
    // The edges are fractions of the render. In the second case x starts at 0.5 * 4 = 2 and y at
    // 0.5 * 2 = 1, so the first pixel is 1 * 4 + 2 = 6 and two columns of one row remain. In the
    // inverted case 0.9 * 4 = 3.6 starts at column 3. Empty, inverted and NaN regions still give
    // at least one pixel.
    const Case cases[] = {
        {{0, 0, 1, 1}, 4, 2, 0},
        {{0.5f, 0.5f, 1, 1}, 2, 1, 6},
        {{0.5f, 0, 0.5f, 1}, 1, 2, 2},     // x0 = x1: one column
        {{nan, nan, nan, nan}, 1, 1, 0},   // the top-left pixel
        {{0.9f, 0, 0.1f, 1}, 1, 2, 3},     // inverted: one column
    };
    for (const Case& c : cases) {
        const ffi::PreviewImage part = ffi::crop_region(whole, c.region);
        EXPECT_EQ(part.width, c.width);
        EXPECT_EQ(part.height, c.height);
        // The full size remains that of the render the part was cut from, so the part can be
        // placed in it.
        EXPECT_EQ(part.full_width, 4u);
        EXPECT_EQ(part.full_height, 2u);
        ASSERT_EQ(part.rgba.size(), std::size_t{c.width} * c.height * 4);
        EXPECT_EQ(part.rgba[0], c.first);
        // The red bins add up to the part's own area.
        EXPECT_EQ(std::accumulate(part.histogram.begin(), part.histogram.begin() + 256, 0u), c.width * c.height);
    }
}

TEST(ScanRegion, KeysTellRequestsApart) {
    const corvel_engine::analysis::Analysis analysis;
    st::ConversionSettings absent;
    st::ConversionSettings nan = absent;
    // NaN is a value that was set, and the key has to tell it from an exposure that was left
    // unset. Comparing settings with == could not settle this, as NaN is not equal to itself.
    nan.auto_exposure = std::numeric_limits<float>::quiet_NaN();
    st::ConversionSettings brighter = absent;
    brighter.exposure = 0.5f;
    // Holds the analysis fixed, so two keys can differ only through the settings, the edge or the
    // output space.
    const auto key = [&](const st::ConversionSettings& s, std::uint32_t edge, st::OutputSpace space) {
        return ffi::region_key(s, analysis, edge, space);
    };
    const std::string base = key(absent, 1000, st::OutputSpace::Srgb);
    // Building the key twice from equal input must give the same string, or a kept render would
    // not be found again.
    EXPECT_EQ(base, key(absent, 1000, st::OutputSpace::Srgb));
    EXPECT_NE(base, key(nan, 1000, st::OutputSpace::Srgb));
    EXPECT_NE(base, key(brighter, 1000, st::OutputSpace::Srgb));
    // One pixel of edge is enough to make another request.
    EXPECT_NE(base, key(absent, 1001, st::OutputSpace::Srgb));
    EXPECT_NE(base, key(absent, 1000, st::OutputSpace::DisplayP3));
}

// The two halves are asked for one after the other from one scan, with the settings, edge and
// output space unchanged, so the second can be cut from the render the first one left.
TEST(ScanRegion, RegionsOfOneRenderAreCutFromIt) {
    auto scan = scan_of(scan_test::negative(240, 160));
    const st::ConversionSettings s;
    const auto analysis = ffi::analyze(*scan, s);
    const ffi::PreviewImage whole = ffi::render_preview(*scan, s, analysis, 240, st::OutputSpace::Srgb);
    scan->gpu_failed = true;  // the CPU path
    const ffi::PreviewImage left =
        ffi::render_view_as(*scan, s, analysis, 240, st::CropRect{0, 0, 0.5f, 1}, st::OutputSpace::Srgb, true);
    const ffi::PreviewImage right =
        ffi::render_view_as(*scan, s, analysis, 240, st::CropRect{0.5f, 0, 1, 1}, st::OutputSpace::Srgb, true);
    // One render served both halves.
    EXPECT_EQ(scan->region_renders.load(), 1u);
    EXPECT_EQ(left.full_width, whole.width);
    // The halves share the edge 0.5, and their widths must add up: no column is lost between them
    // and none is in both.
    EXPECT_EQ(left.width + right.width, whole.width);
    EXPECT_EQ(left, ffi::crop_region(whole, {0, 0, 0.5f, 1}));
}

// A region converted alone gives the bytes and histogram of the same part
// of the whole render, for an edited frame: crop, straighten and lens
// warps, lens vignetting, a Look, sharpening, the finishing vignette and
// grain, turns and mirrors, healed spots; at full size and reduced; at
// regions inside, along the edges and in the corners.
TEST(ScanRegion, ARegionAloneIsThatPartOfTheWholeRender) {
    // The settings below are chosen for steps that depend on more than one pixel's own value.
    // Sharpening reads neighbours, warps read from elsewhere in the scan, and the vignette and the
    // grain depend on the place in the whole picture. A region rendered as if it were a picture of
    // its own would get these wrong.
    auto scan = scan_of(scan_test::negative(480, 360));
    st::ConversionSettings edited;
    edited.crop = st::CropRect{0.05f, 0.08f, 0.93f, 0.9f};
    edited.straighten = 1.7f;
    edited.look = corvel_engine::looks::builtin_looks().front();
    edited.look_amount = 80.0f;
    edited.sharpening = {90.0f, 1.5f, 20.0f};
    edited.vignette.amount = -40.0f;
    edited.grain = {40.0f, 30.0f, 60.0f};
    edited.lens.vignetting = 30.0f;
    edited.orientation = {1, true, false};
    st::ConversionSettings bent = edited;
    // Straightening is taken out, so the bending in this case comes from the lens settings; the
    // crop, the Look and the finishing steps stay as in `edited`.
    bent.straighten = 0.0f;
    bent.lens.distortion = 60.0f;
    bent.lens.red_cyan = 40.0f;
    bent.lens.blue_yellow = -30.0f;
    bent.orientation = {2, false, true};
    st::ConversionSettings healed;
    // A spot's position is in fractions of the scan and its radius in fractions of the long edge,
    // so this one reaches 0.02 * 480 = 9.6 pixels from its centre.
    corvel_engine::dust::Spot speck;
    speck.x = 0.3f;
    speck.y = 0.4f;
    speck.radius = 0.02f;
    healed.spots.push_back(speck);
    healed.lens.vignetting = -20.0f;
    healed.sharpening = {60.0f, 2.5f, 0.0f};
    healed.orientation = {3, false, false};
    const st::ConversionSettings plain;
    const std::pair<const char*, st::ConversionSettings> frames[] = {
        {"edited", edited}, {"bent", bent}, {"healed", healed}, {"plain", plain}};
    // Two opposite corners, a tall strip inside, a flat strip from side to side, a sliver at the
    // right edge, the whole picture and its centre. Between them they have sides on the picture's
    // edge and sides where neighbouring pixels lie outside the region.
    const st::CropRect regions[] = {{0, 0, 0.3f, 0.3f},       {0.7f, 0.65f, 1, 1},  {0.4f, 0.1f, 0.55f, 0.95f},
                                    {0, 0.45f, 1, 0.5f},       {0.97f, 0, 1, 1},     {0, 0, 1, 1},
                                    {0.25f, 0.25f, 0.75f, 0.75f}};
    scan->gpu_failed = true;  // the CPU path
    for (const auto& [name, s] : frames) {
        // Analysed for each set of settings and then passed unchanged to both renders, so they
        // cannot differ through what was measured.
        const auto analysis = ffi::analyze(*scan, s);
        // Full size, a reduction by a whole factor and one by a fraction.
        for (const std::uint32_t edge : {4294967295u, 200u, 300u}) {
            const ffi::PreviewImage whole =
                ffi::render_view_as(*scan, s, analysis, edge, std::nullopt, st::OutputSpace::DisplayP3, true);
            for (const st::CropRect& region : regions) {
                SCOPED_TRACE(testing::Message() << name << " at " << edge << ": " << region.x0 << "," << region.y0
                                                << "," << region.x1 << "," << region.y1);
                const ffi::PreviewImage expected = ffi::crop_region(whole, region);
                const ffi::PreviewImage part =
                    ffi::render_region(*scan, s, analysis, edge, region, st::OutputSpace::DisplayP3);
                // These checks are fatal because the loop below indexes both buffers by the length
                // of one of them.
                ASSERT_EQ(part.width, expected.width);
                ASSERT_EQ(part.height, expected.height);
                EXPECT_EQ(part.full_width, whole.width);
                EXPECT_EQ(part.full_height, whole.height);
                ASSERT_EQ(part.rgba.size(), expected.rgba.size());
                // The same arithmetic on the same pixels: not one level apart.
                int most = 0;
                // The bytes are widened to int so that the difference can be negative before its
                // absolute value is taken. Keeping the largest one makes a failure show how far
                // apart the renders are.
                for (std::size_t i = 0; i < part.rgba.size(); ++i)
                    most = std::max(most, std::abs(int{part.rgba[i]} - int{expected.rgba[i]}));
                EXPECT_EQ(most, 0);
                EXPECT_EQ(part.histogram, expected.histogram);
            }
        }
    }
}

// Above the proxy's size a region renders alone and is kept: requests
// inside it only crop it, others render again.
TEST(ScanRegion, LargePicturesRenderTheRegionAndKeepIt) {
    // The long edge of 2400 is above 2048, so the proxy is reduced by 2 to 1200 x 900 and a view
    // at full size asks for more than the proxy has.
    auto scan = scan_of(scan_test::negative(2400, 1800));
    scan->gpu_failed = true;  // the CPU path
    const st::ConversionSettings s;
    const auto analysis = ffi::analyze(*scan, s);
    // The edge is the largest 32-bit value, which is beyond any picture here and so asks for full
    // size.
    const auto view = [&](st::CropRect region) {
        return ffi::render_view_as(*scan, s, analysis, 4294967295u, region, st::OutputSpace::Srgb, true);
    };
    const ffi::PreviewImage first = view({0.2f, 0.2f, 0.5f, 0.5f});
    EXPECT_EQ(scan->region_renders.load(), 1u);
    ASSERT_TRUE(scan->region_cache);
    // The region covers 0.3 * 0.3 = 0.09 of the picture. Staying below a quarter leaves room for a
    // margin round it, but not for a render of the whole frame.
    EXPECT_LT(std::size_t{scan->region_cache->render->width} * scan->region_cache->render->height,
              std::size_t{first.full_width} * first.full_height / 4);
    // The direct call renders the region afresh for comparison. It does not go into the count,
    // which is still 1 below.
    EXPECT_EQ(first, ffi::render_region(*scan, s, analysis, 4294967295u, {0.2f, 0.2f, 0.5f, 0.5f},
                                        st::OutputSpace::Srgb));
    EXPECT_EQ(view({0.2f, 0.2f, 0.5f, 0.5f}), first);
    // 0.25 to 0.45 and 0.3 to 0.4 lie within the kept 0.2 to 0.5 on both axes, so this is cut from
    // the kept render. It must still equal a render of its own.
    const ffi::PreviewImage inside = view({0.25f, 0.3f, 0.45f, 0.4f});
    EXPECT_EQ(scan->region_renders.load(), 1u);
    EXPECT_EQ(inside, ffi::render_region(*scan, s, analysis, 4294967295u, {0.25f, 0.3f, 0.45f, 0.4f},
                                         st::OutputSpace::Srgb));
    // Starts at 0.6, past the kept region's right edge at 0.5, so nothing kept can serve it.
    view({0.6f, 0.2f, 0.9f, 0.5f});
    EXPECT_EQ(scan->region_renders.load(), 2u);
}

// ---- Previews ----------------------------------------------------------------

TEST(ScanPreview, EdgeZeroIsOnePixelAndDustViewsHaveNoHistogram) {
    auto scan = scan_of(scan_test::negative(90, 60));
    const st::ConversionSettings s;
    // An edge of 0 is raised to one pixel, so there is no empty picture, and the histogram keeps
    // its 768 bins. The analysis is left out here, which both calls in this test accept.
    const ffi::PreviewImage tiny = ffi::render_preview(*scan, s, std::nullopt, 0, st::OutputSpace::Srgb);
    EXPECT_EQ(std::max(tiny.width, tiny.height), 1u);
    EXPECT_EQ(tiny.histogram.size(), 768u);
    const ffi::PreviewImage dust = ffi::render_dust_view(*scan, s, std::nullopt, 64, 50.0f);
    EXPECT_TRUE(dust.histogram.empty());
    // Steps through the RGBA pixels, comparing red with green and checking that alpha is opaque.
    // The assertion is fatal, so a wrong view stops at its first bad pixel instead of reporting
    // thousands.
    for (std::size_t i = 0; i < dust.rgba.size(); i += 4) {
        ASSERT_EQ(dust.rgba[i], dust.rgba[i + 1]);
        ASSERT_EQ(dust.rgba[i + 3], 255);
    }
}

// The last argument of `render_view_as` is what turns the healing off: with false, the spot in `s`
// must leave no trace, although the settings still hold it.
TEST(ScanPreview, BeforeViewOnTheCpuIsThePreviewWithoutSpots) {
    auto scan = scan_of(scan_test::negative(120, 80));
    st::ConversionSettings s;
    corvel_engine::dust::Spot spot;
    spot.x = 0.5f;
    spot.y = 0.5f;
    spot.radius = 0.05f;
    s.spots.push_back(spot);
    scan->gpu_failed = true;  // the CPU path
    // Measured once with the spot in place and used on both sides, so the spots are the only thing
    // that differs between the compared renders.
    const auto analysis = ffi::analyze(*scan, s);
    st::ConversionSettings clean = s;
    clean.spots.clear();
    // 120 is the scan's own long edge, so this first comparison is made without reducing the
    // picture.
    EXPECT_EQ(ffi::render_view_as(*scan, s, analysis, 120, std::nullopt, st::OutputSpace::Srgb, false),
              ffi::render_preview(*scan, clean, analysis, 120, st::OutputSpace::Srgb));
    // Reduced, it is the view of the frame without its spots.
    EXPECT_EQ(ffi::render_view_as(*scan, s, analysis, 70, std::nullopt, st::OutputSpace::Srgb, false),
              ffi::render_view_as(*scan, clean, analysis, 70, std::nullopt, st::OutputSpace::Srgb, true));
}

// ---- Geometry ------------------------------------------------------------------

TEST(ScanGeometry, DisplayAndScanRoundTripInEveryOrientation) {
    // A blank picture is enough, since the mapping depends on the size and the settings and not on
    // pixels.
    auto scan = scan_of(img::Image(60, 40));
    const corvel_engine::analysis::Analysis analysis;
    for (std::uint8_t turns = 0; turns < 4; ++turns) {
        for (const bool flip : {false, true}) {
            st::ConversionSettings s;
            // With the automatic crop off, the crop set on the next line is the one in force and
            // the default analysis has no say in it.
            s.auto_crop = false;
            s.crop = st::CropRect{0.1f, 0.2f, 0.8f, 0.9f};
            s.orientation = {turns, flip, false};
            // Two of the points lie off the centre on both axes, so a missing mirror or swapped
            // axes would move them; the centre alone would hide that.
            for (const auto& [x, y] : {std::pair{0.25f, 0.1f}, {0.5f, 0.5f}, {0.9f, 0.7f}}) {
                const auto p = ffi::display_to_scan(*scan, s, analysis, x, y);
                const auto back = ffi::scan_to_display(*scan, s, analysis, p.x, p.y);
                // The result is optional, being empty for a point outside the crop, so it is
                // checked before it is read.
                ASSERT_TRUE(back) << int{turns} << flip;
                EXPECT_NEAR(back->x, x, 1e-5f);
                EXPECT_NEAR(back->y, y, 1e-5f);
            }
        }
    }
    // A round trip would also pass if both directions were wrong in the same way, so one mapping
    // is pinned by its numbers. After one quarter turn the display's y becomes the scan's x, 0.1,
    // and the display's x counts backwards along the scan's y: 1 - 0.25 = 0.75.
    st::ConversionSettings turned;
    turned.auto_crop = false;
    turned.orientation.quarter_turns = 1;
    const auto p = ffi::display_to_scan(*scan, turned, analysis, 0.25f, 0.1f);
    EXPECT_NEAR(p.x, 0.1f, 1e-6f);
    EXPECT_NEAR(p.y, 0.75f, 1e-6f);
    turned.crop = st::CropRect{0.5f, 0.5f, 1, 1};
    // The point 0.1, 0.1 lies outside a crop that starts at 0.5, so it has no place on the
    // display.
    EXPECT_FALSE(ffi::scan_to_display(*scan, turned, analysis, 0.1f, 0.1f));
    // An edge of 0 gives one pixel by one, matching the smallest preview above.
    EXPECT_EQ(ffi::view_size(*scan, turned, analysis, 0), std::pair(1u, 1u));
}

// `view_size` answers without rendering, so a caller can lay out a view before it exists; that
// holds only if it agrees with the rendered size to the pixel.
TEST(ScanGeometry, ViewSizeIsTheSizeTheCpuRenders) {
    auto scan = scan_of(scan_test::negative(300, 200));
    scan->gpu_failed = true;  // the CPU path
    // The first case keeps the default settings. The others crop, turn, and then do both with a
    // mirror added.
    std::vector<st::ConversionSettings> cases(4);
    cases[1].auto_crop = false;
    cases[1].crop = st::CropRect{0.1f, 0.2f, 0.6f, 0.9f};
    cases[2].orientation.quarter_turns = 1;
    cases[3] = cases[1];
    cases[3].orientation = {3, true, false};
    for (const st::ConversionSettings& s : cases) {
        const auto analysis = ffi::analyze(*scan, s);
        // The edges go from a single pixel, past sizes that do not divide the scan evenly, to one
        // below its long edge of 300 and finally to full size.
        for (const std::uint32_t edge : {1u, 37u, 64u, 100u, 200u, 299u, 4294967295u}) {
            const ffi::PreviewImage view =
                ffi::render_view_as(*scan, s, analysis, edge, std::nullopt, st::OutputSpace::Srgb, true);
            EXPECT_EQ(ffi::view_size(*scan, s, analysis, edge), std::pair(view.width, view.height)) << edge;
        }
    }
}

// A view's long edge is the edge asked for, or the picture's own when that
// is smaller, on the CPU as the GPU's geometry gives it: not the reduction
// of the whole scan by a whole factor, with the crop cut from that.
TEST(ScanGeometry, CpuViewsHaveThePicturesLongEdgeAtTheEdgeAsked) {
    auto scan = scan_of(scan_test::negative(900, 640));
    scan->gpu_failed = true;  // the CPU path
    std::vector<st::ConversionSettings> cases(4);
    cases[1].auto_crop = false;
    cases[1].crop = st::CropRect{0.05f, 0.06f, 0.93f, 0.9f};
    cases[2] = cases[1];
    cases[2].orientation.quarter_turns = 1;
    cases[3].auto_crop = false;
    // Before straightening this is about 0.3 * 900 = 270 wide and 0.85 * 640 = 544 high, so the
    // long edge of the view is its height although the scan's is its width.
    cases[3].crop = st::CropRect{0.3f, 0.1f, 0.6f, 0.95f};  // a tall picture of a wide scan
    cases[3].straighten = 2.5f;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const st::ConversionSettings& s = cases[i];
        const auto analysis = ffi::analyze(*scan, s);
        // Asking with the largest edge gives the picture's own size after crop and turn, which is
        // the limit a view cannot exceed.
        const auto [own_width, own_height] = ffi::view_size(*scan, s, analysis, 4294967295u);
        const std::uint32_t own = std::max(own_width, own_height);
        // 449 and 451 lie on either side of 450, half of the 900-pixel scan, where a reduction by
        // whole factors would jump. 2400 is larger than any of the pictures and must not enlarge
        // them.
        for (const std::uint32_t edge : {120u, 449u, 451u, 600u, 852u, 2400u}) {
            SCOPED_TRACE(testing::Message() << "case " << i << " at " << edge);
            const ffi::PreviewImage view =
                ffi::render_view_as(*scan, s, analysis, edge, std::nullopt, st::OutputSpace::Srgb, true);
            // In the second case the crop is 0.88 * 900 = 792 wide, so an edge of 600 gives 600
            // while 852 gives 792.
            EXPECT_EQ(std::max(view.width, view.height), std::min(edge, own));
            // The other side within the rounding of the crop's edges to
            // whole pixels of the resized scan.
            const auto [gpu_width, gpu_height] = corvel_engine::gpu::output_size(900, 640, s, analysis, edge);
            EXPECT_NEAR(double(view.width), double(gpu_width), 2.0);
            EXPECT_NEAR(double(view.height), double(gpu_height), 2.0);
        }
    }
}

// Edits that leave a CPU view's size alone convert the resized scan kept
// from the view before; another size, or another correction, resizes again.
TEST(ScanGeometry, CpuViewsOfOneSizeShareTheResizedScan) {
    auto scan = scan_of(scan_test::negative(900, 640));
    scan->gpu_failed = true;  // the CPU path
    st::ConversionSettings s;
    const auto analysis = ffi::analyze(*scan, s);
    const auto view = [&](std::uint32_t edge) {
        return ffi::render_view_as(*scan, s, analysis, edge, std::nullopt, st::OutputSpace::Srgb, true);
    };
    const ffi::PreviewImage first = view(500);
    ASSERT_TRUE(scan->view_cache);
    // Holding this pointer keeps the resized image alive, so a new one cannot turn up at the same
    // address and pass for it in the comparison at the end.
    const std::shared_ptr<const img::Image> kept = scan->view_cache->resized;
    s.exposure = 0.7f;
    const ffi::PreviewImage brighter = view(500);
    // The same object, not just equal pixels: a change of exposure must not resize the scan again.
    EXPECT_EQ(scan->view_cache->resized, kept);
    // Shows that the edit did reach the picture. Without this, a cache that returned the finished
    // view would pass too.
    EXPECT_NE(brighter.rgba, first.rgba);
    s.exposure = 0.0f;
    // Going back to the first exposure gives the first view byte for byte, so converting did not
    // alter the kept image.
    EXPECT_EQ(view(500), first);
    view(700);
    EXPECT_NE(scan->view_cache->resized, kept);
}

// ---- Dust ------------------------------------------------------------------------

TEST(ScanDust, SearchRectangle) {
    // Each side moves in by 0.025, measured on the scan and not on the frame: 0.1 becomes 0.125
    // and 0.9 becomes 0.875. Without a frame the whole scan, 0 to 1, is inset in the same way.
    const auto inside = ffi::dust_search_rect(st::CropRect{0.1f, 0.1f, 0.9f, 0.9f});
    EXPECT_NEAR(inside.x0, 0.125f, 1e-6f);
    EXPECT_NEAR(inside.y1, 0.875f, 1e-6f);
    const auto whole = ffi::dust_search_rect(std::nullopt);
    EXPECT_NEAR(whole.x0, 0.025f, 1e-6f);
    EXPECT_NEAR(whole.x1, 0.975f, 1e-6f);
}

TEST(ScanDust, InvertedFrameGivesNoCandidates) {
    img::Image image = scan_test::negative(200, 200);
    // A mark of 4 x 4 pixels at the centre, with green at about a tenth of its surroundings. It
    // lies inside the narrow frame below, so an empty result is not owed to a clean picture.
    for (std::uint32_t y = 98; y < 102; ++y) {
        for (std::uint32_t x = 98; x < 102; ++x) image.data[(std::size_t{y} * 200 + x) * 3 + 1] = 0.02f;
    }
    auto scan = scan_of(std::move(image));
    const st::ConversionSettings s;
    corvel_engine::analysis::Analysis narrow;
    // The frame is 0.04 wide. Moving both sides in by 0.025 puts the left one at 0.505 and the
    // right one at 0.495, so the rectangle is inverted and the search must end with no candidates.
    narrow.frame = st::CropRect{0.48f, 0.1f, 0.52f, 0.9f};  // narrower than the inset
    EXPECT_TRUE(ffi::find_dust(*scan, s, narrow, 100.0f, 50).empty());
}

// ---- Close-ups -------------------------------------------------------------------

TEST(ScanCloseups, SquareAroundEachSpot) {
    corvel_engine::dust::Spot spot;
    spot.x = 0.5f;
    spot.y = 0.5f;
    spot.radius = 0.001f;  // 6 px of a 6000-pixel long edge
    const st::CropRect rect = ffi::closeup_rect(spot, 6000, 4000);
    // The side is six times the 6-pixel radius. The square is one of pixels and not of fractions:
    // 36 pixels are 0.006 of the width but 0.009 of the height.
    EXPECT_NEAR((rect.x1 - rect.x0) * 6000.0f, 36.0f, 1e-2f);
    EXPECT_NEAR((rect.y1 - rect.y0) * 4000.0f, 36.0f, 1e-2f);

    spot.radius = 0.0f;  // r = 2: a half side of 16
    const st::CropRect least = ffi::closeup_rect(spot, 6000, 4000);
    EXPECT_NEAR((least.x1 - least.x0) * 6000.0f, 32.0f, 1e-2f);

    // The rectangle is not cut at the edge of the scan: with the centre at 0 its left side lies 16
    // pixels outside, at a negative fraction. Cutting it is left to the rendering of the close-up.
    spot.x = std::numeric_limits<float>::quiet_NaN();  // counts as 0
    const st::CropRect corner = ffi::closeup_rect(spot, 6000, 4000);
    EXPECT_NEAR(corner.x0 * 6000.0f, -16.0f, 1e-2f);
}

TEST(ScanCloseups, PicturesInOrderAndSizeLimits) {
    auto scan = scan_of(scan_test::negative(600, 400));
    const st::ConversionSettings s;
    const auto analysis = ffi::analyze(*scan, s);
    corvel_engine::dust::Spot spot;
    spot.x = 0.5f;
    spot.y = 0.5f;
    spot.radius = 0.01f;  // 6 px
    corvel_engine::dust::Spot corner = spot;
    corner.x = 0.0f;
    corner.y = 0.0f;
    // The same spot is listed twice and must still give two pictures, so that results match the
    // list by index.
    const std::vector spots{spot, corner, spot};
    const auto pictures = ffi::spot_closeups(*scan, s, analysis, spots, 64, st::OutputSpace::Srgb);
    // Fatal, because the pictures are indexed below.
    ASSERT_EQ(pictures.size(), 3u);
    // Six times the radius of 6 pixels is 36, which is under the limit of 64 and so is not
    // reduced.
    EXPECT_EQ(pictures[0].width, 36u);
    EXPECT_EQ(pictures[0].height, 36u);
    EXPECT_TRUE(pictures[0].histogram.empty());
    EXPECT_LT(pictures[1].width, 36u);  // cut at the corner
    // A limit of 0 is raised and not taken literally: the picture is at most 8 pixels on its long
    // side.
    const auto small = ffi::spot_closeups(*scan, s, analysis, spots, 0, st::OutputSpace::Srgb);
    EXPECT_LE(std::max(small[0].width, small[0].height), 8u);
    EXPECT_TRUE(ffi::spot_closeups(*scan, s, analysis, {}, 64, st::OutputSpace::Srgb).empty());
}

// ---- Clip probe -------------------------------------------------------------------

TEST(ScanClipProbe, OutlivesItsScan) {
    auto scan = scan_of(scan_test::negative(900, 600));
    st::ConversionSettings s;
    // The probe keeps a small copy of the scan: 900 x 600 by 3 is 300 x 200, which gives the scale
    // of 300 / 900.
    const auto probe = ffi::make_clip_probe(*scan, s);
    EXPECT_EQ(probe->image.width, 300u);
    EXPECT_FLOAT_EQ(probe->scale, 300.0f / 900.0f);
    // Changed after the probe was made; the settings to judge are passed with each call, so one
    // probe can try many of them.
    s.contrast = 80.0f;
    const float before = ffi::white_share(*probe, s);
    // Drops the test's only reference to the scan. The probe has to own or share all that it
    // reads, and the share must come out exactly the same.
    scan.reset();
    EXPECT_EQ(ffi::white_share(*probe, s), before);
    EXPECT_GE(before, 0.0f);
    EXPECT_LE(before, 1.0f);
}

// ---- Decode memory ---------------------------------------------------------------------

namespace budget_test {

namespace raw = corvel_engine::raw;

// One way of opening the scan, with the share of the decode budget it should hold afterwards.
struct Opening {
    const char* name;
    raw::DecodePriority priority;
    bool converts;
    std::uint64_t images;  // how many images' worth the scan holds
};

// Opens the file under the given priority and returns null if that fails, so the caller must
// check. With `converts` set, the open also takes room for a converted picture. The address in
// `stop` doubles as the name by which the budget can be asked whether this open is waiting.
std::shared_ptr<ffi::Scan> open_as(const std::string& path, raw::DecodePriority priority, bool converts,
                                   const std::int32_t* stop = nullptr) {
    // Named so that it lives until the function returns; an unnamed temporary would end before the
    // file is opened. What the scan holds in the budget outlasts this scope.
    const raw::DecodePriorityScope watch(priority, stop, converts);
    auto scan = ffi::open_scan(path, false);
    return scan ? *scan : nullptr;
}

// A small scan on disk and the process's decode budget, whose total is put
// back after the test.
class ScanMemory : public ::testing::Test {
  protected:
    // The members below are initialised before this body runs, so the folder and the path already
    // exist when the file is written.
    ScanMemory() { scan_test::write_tiff(source, scan_test::negative(120, 80)); }
    // The budget is one for the whole process, so a total changed by one test would otherwise
    // limit those that follow.
    ~ScanMemory() override { budget.set_total(total); }

    // The order of these members matters, since they are initialised as declared: `source` is
    // built from `dir`, and `total` is read through `budget`.
    scan_test::TempDir dir;
    const std::string source = dir.file("scan.tif");
    raw::DecodeBudget& budget = raw::DecodeBudget::process();
    const std::uint64_t total = budget.total();
    // One image of the scan as float RGB.
    const std::uint64_t image_bytes = std::uint64_t{120} * 80 * 3 * sizeof(float);
};

}  // namespace budget_test

using budget_test::ScanMemory;

// Every scan keeps its image's part of the decode budget for as long as the
// image is held, so decodes started meanwhile count it: the frame on
// screen's as kept, background work's as working; an export's open holds
// its converted picture's part as well.
TEST_F(ScanMemory, EveryScanHoldsItsImagesShareWhileItLives) {
    using namespace budget_test;
    const Opening openings[] = {
        {"background", raw::DecodePriority::Background, false, 1},
        {"export", raw::DecodePriority::Background, true, 2},
        {"on screen", raw::DecodePriority::Foreground, false, 1},
    };
    for (const Opening& o : openings) {
        // Measured afresh for each opening, so the checks concern only what this scan adds: 120 *
        // 80 * 3 * 4 = 115200 bytes for one image and 230400 for the export.
        const std::uint64_t before = budget.held();
        auto scan = open_as(source, o.priority, o.converts);
        ASSERT_TRUE(scan) << o.name;
        EXPECT_EQ(budget.held(), before + o.images * image_bytes) << o.name;
        // Only the scan opened in the foreground counts as kept; the share of the other two is
        // part of what is held but not of this figure.
        EXPECT_EQ(budget.kept(), o.priority == raw::DecodePriority::Foreground ? image_bytes : 0u) << o.name;
        scan.reset();
        EXPECT_EQ(budget.held(), before) << o.name;
    }
}

// An export gives back the images it holds when they go, on every path: the
// scan's image it took over and its converted picture as the export ends,
// written or not; an image it shares with the scan's other users goes with
// the scan.
TEST_F(ScanMemory, AnExportGivesBackItsImagesOnceTheyGo) {
    using namespace budget_test;
    // One ending of an export: where it writes, whether its image is shared and whether the file
    // should come out.
    struct Case {
        const char* name;
        const char* target;
        bool shared;  // someone else holds the scan's image
        bool written;
    };
    const Case cases[] = {
        {"taken over", "out.tif", false, true},
        {"not written", "missing-folder/out.tif", false, false},
        {"shared", "shared.tif", true, true},
    };
    const st::ConversionSettings s;
    for (const Case& c : cases) {
        const std::uint64_t before = budget.held();
        auto scan = open_as(source, raw::DecodePriority::Background, true);
        ASSERT_TRUE(scan) << c.name;
        const auto analysis = ffi::analyze(*scan, s);
        // Two images before the export begins: the scan's own and the room taken in advance for
        // the converted picture.
        EXPECT_EQ(budget.held(), before + 2 * image_bytes) << c.name;
        ffi::SharedImage other;
        if (c.shared) {
            // The lock guards `corrected` while the lease is taken. It ends with this block, so it
            // is not held during the export.
            const std::lock_guard guard(scan->corrected_lock);
            other = ffi::lease_image(scan->corrected);
        }
        ffi::ExportRequest request;
        request.path = dir.file(c.target);
        EXPECT_EQ(ffi::export_scan(*scan, s, analysis, request).has_value(), c.written) << c.name;
        // Checked while the scan is still alive: unless the image is shared, the export alone has
        // already given back both parts, and a failed write makes no difference.
        EXPECT_EQ(budget.held(), before + (c.shared ? image_bytes : 0u)) << c.name;
        // The extra holder goes first and then the scan, after which the budget must be back where
        // this case began.
        other.reset();
        scan.reset();
        EXPECT_EQ(budget.held(), before) << c.name;
    }
}

// An export's open waits while another export's images leave no room for
// its image and converted picture together, and goes once they are freed,
// so the images held never exceed the budget.
TEST_F(ScanMemory, AnExportsOpenWaitsForTheImagesOfTheExportBefore) {
    using namespace budget_test;
    // Room for three images. The first open takes two, which leaves one, and the second needs two
    // at once, so it has to wait until the first export gives its images back.
    budget.set_total(3 * image_bytes);
    const st::ConversionSettings s;

    auto first = open_as(source, raw::DecodePriority::Background, true);
    ASSERT_TRUE(first);
    const auto analysis = ffi::analyze(*first, s);
    std::int32_t stop = 0;
    // Atomic because the second thread writes it while this one polls it. It stays 0 for as long
    // as the second open has not returned.
    std::atomic<int> outcome{0};  // 1 opened within the budget, 2 otherwise
    std::thread second([&] {
        auto scan = open_as(source, raw::DecodePriority::Background, true, &stop);
        // Read while the second scan is still alive, so its images are part of what is compared
        // with the total.
        outcome = scan && budget.held() <= budget.total() ? 1 : 2;
    });
    while (outcome == 0 && !budget.waiting_for(&stop)) std::this_thread::yield();
    // The loop ends in one of two ways. If the outcome is still 0, it ended because the budget
    // reported the second open as waiting.
    const bool waited = outcome == 0;
    ffi::ExportRequest request;
    request.path = dir.file("first.tif");
    // Not a fatal check: returning here would destroy a thread that has not been joined, which
    // ends the whole program.
    EXPECT_TRUE(ffi::export_scan(*first, s, analysis, request));
    second.join();
    EXPECT_TRUE(waited);
    EXPECT_EQ(outcome, 1);
    first.reset();
}

// ---- Export and decoding again ---------------------------------------------------------

TEST(ScanExport, TakesOverTheImageAndDecodesAgain) {
    scan_test::TempDir dir;
    const std::string source = dir.file("scan.tif");
    scan_test::write_tiff(source, scan_test::negative(120, 80));
    const auto scan = ffi::value_or_throw(ffi::open_scan(source, false));
    const st::ConversionSettings s;
    const auto analysis = ffi::analyze(*scan, s);
    // Rendered from the first decode, to be compared with a render made after the image has been
    // given up.
    const auto before = ffi::render_preview(*scan, s, analysis, 120, st::OutputSpace::Srgb);

    ffi::ExportRequest request;
    request.path = dir.file("out.tif");
    ASSERT_TRUE(ffi::export_scan(*scan, s, analysis, request));
    // The export used the scan's image itself instead of a copy, so the scan no longer has one.
    EXPECT_TRUE(scan->corrected.released);
    EXPECT_TRUE(std::filesystem::exists(request.path));
    // Asking for a preview now decodes the file again without being told to. The result must match
    // the earlier one exactly, and afterwards the scan holds an image once more.
    EXPECT_EQ(ffi::render_preview(*scan, s, analysis, 120, st::OutputSpace::Srgb), before);
    EXPECT_FALSE(scan->corrected.released);

    // The source can still be decoded here and only the target's folder is missing, so the error
    // is one of writing and carries the "io: " prefix.
    request.path = dir.file("missing-folder/out.tif");
    const auto failed = ffi::export_scan(*scan, s, analysis, request);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ffi::CorvelError::Kind::Export);
    EXPECT_TRUE(failed.error().message.starts_with("io: ")) << failed.error().message;
}

TEST(ScanExport, FileGoneOrChangedIsAnErrorNotABlackPicture) {
    scan_test::TempDir dir;
    const std::string source = dir.file("scan.tif");
    scan_test::write_tiff(source, scan_test::negative(120, 80));
    const auto scan = ffi::value_or_throw(ffi::open_scan(source, false));
    const st::ConversionSettings s;
    const auto analysis = ffi::analyze(*scan, s);
    ffi::ExportRequest request;
    request.path = dir.file("first.tif");
    // This export releases the image, so what follows has to go back to the file. With the image
    // still in memory, the changes to the file would not be noticed.
    ASSERT_TRUE(ffi::export_scan(*scan, s, analysis, request));

    // Replaced by a file of another size: a failure too.
    scan_test::write_tiff(source, scan_test::negative(60, 40));
    // The new file decodes well, but it is 60 x 40 where the scan was opened at 120 x 80, and
    // settings and measurements made for one picture must not be applied to another.
    EXPECT_THROW(ffi::render_preview(*scan, s, analysis, 2400, st::OutputSpace::Srgb), ffi::ScanFault);

    std::filesystem::remove(source);
    request.path = dir.file("second.tif");
    // An export reports the lost source as an error value, where a preview throws. The kind is
    // Decode and not Export, and no target file is left, because the failure comes before anything
    // is written.
    const auto failed = ffi::export_scan(*scan, s, analysis, request);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ffi::CorvelError::Kind::Decode);
    EXPECT_FALSE(std::filesystem::exists(request.path));
    EXPECT_THROW(ffi::render_preview(*scan, s, analysis, 2400, st::OutputSpace::Srgb), ffi::ScanFault);
    // The proxy made before the export still serves.
    EXPECT_NO_THROW(ffi::guess_film(*scan));

    // Back in place: the scan works again.
    scan_test::write_tiff(source, scan_test::negative(120, 80));
    // The same size gives the same pixels as the first file. The earlier failures must not stick
    // to the scan: it tries the file again on the next request.
    EXPECT_NO_THROW(ffi::render_preview(*scan, s, analysis, 2400, st::OutputSpace::Srgb));
}
