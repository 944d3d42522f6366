/*
 * Checks the LibRaw side of RAW decoding at two levels: the small helpers for matrices, size
 * limits, text and dates on hand-picked values, and whole files developed through lr::decode or
 * raw::decode. For several whole files a second LibRaw handle, opened by the test itself, is the
 * reference: it supplies the multipliers and camera matrix, and for the Kodak file the developed
 * pixels too. The expected matrix passes through lr::camera_matrix itself, so those comparisons
 * test the inputs it was given, while its arithmetic is checked by the CameraMatrix tests. Tests
 * on real files depend on the test data, whereas the synthetic DNGs are first written to a scratch
 * directory.
 */
#include "raw/libraw.hpp"

#include <gtest/gtest.h>
#include <libraw/libraw.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>

#include "engine/color/color.hpp"
#include "fixtures.hpp"
#include "raw/decode.hpp"
#include "support/testdata.hpp"

namespace lr = corvel_engine::libraw;
namespace raw = corvel_engine::raw;
namespace color = corvel_engine::color;
namespace fs = std::filesystem;
using corvel_engine::Mat3f;

namespace {

// Three output rows by four camera colours. With the fourth column zero and the rest an identity,
// camera RGB counts as sRGB, so a result holds nothing but the balance and srgb_to_working.
constexpr std::array<std::array<float, 4>, 3> identity_cam{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// srgb_to_working x diag(d), in single precision.
Mat3f working_times_diag(const std::array<double, 3>& d) {
    const color::Mat3 s = color::srgb_to_working();
    Mat3f m{};
    // Scaling column j is the same as multiplying camera channel j before the matrix. The product
    // is formed in double and rounded to float once; the tests compare with EXPECT_EQ, so a
    // different rounding order could fail them.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) m[i][j] = static_cast<float>(s[i][j] * d[j]);
    return m;
}

// Local time depends on TZ, and tzset makes the C library take up the new value. The change holds
// for the whole process and is not undone, so tests that run later in it see UTC as well.
void use_utc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// Lets a unique_ptr own the C handle, so a test that leaves early through a failed ASSERT still
// closes it.
struct LibRawCloser {
    void operator()(libraw_data_t* h) const { libraw_close(h); }
};
using LibRaw = std::unique_ptr<libraw_data_t, LibRawCloser>;

// What LibRaw itself says about a file after opening it.
LibRaw open_with_libraw(const fs::path& path) {
    // ASSERT macros need a function returning void, so a failed open is recorded as an EXPECT
    // failure and the handle is returned all the same.
    LibRaw h(libraw_init(0));
    EXPECT_EQ(libraw_open_file(h.get(), path.c_str()), 0);
    return h;
}

// Builds the expected matrix from the handle's current rgb_cam and the first three pre_mul values,
// so the result depends on when it is called: processing the image can change pre_mul.
Mat3f matrix_libraw_reports(const libraw_data_t& d) {
    std::array<std::array<float, 4>, 3> cam{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 4; ++j) cam[i][j] = d.color.rgb_cam[i][j];
    return lr::camera_matrix(cam, {d.color.pre_mul[0], d.color.pre_mul[1], d.color.pre_mul[2]});
}

// Compares exactly, and a NaN element makes the answer false. The tests use it to show that a real
// camera matrix arrived and not a placeholder.
bool is_identity(const Mat3f& m) {
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
    return true;
}

TEST(CameraMatrix, BalancesByTheNormalisedMultipliersThenGoesToWorking) {
    EXPECT_EQ(lr::camera_matrix(identity_cam, {2.0f, 1.0f, 1.5f}), working_times_diag({2.0, 1.0, 1.5}));
    // Only the ratios count: 4, 2, 3 divided by 2 gives 2, 1, 1.5, the same balance as the line
    // above.
    EXPECT_EQ(lr::camera_matrix(identity_cam, {4.0f, 2.0f, 3.0f}), working_times_diag({2.0, 1.0, 1.5}));
    // The camera's matrix to sRGB comes first, the balance acts on camera RGB.
    std::array<std::array<float, 4>, 3> cam = identity_cam;
    // Camera green now adds half its value to sRGB red, so the order of matrix and balance becomes
    // visible in element [0][1].
    cam[0][1] = 0.5f;
    const Mat3f m = lr::camera_matrix(cam, {2.0f, 1.0f, 1.0f});
    const color::Mat3 s = color::srgb_to_working();
    // Green's multiplier is 1, which leaves s[0][0] * 0.5 + s[0][1]. Were the balance applied
    // after the camera matrix, red's 2 would enter here and give s[0][0] * 1.0 + s[0][1]. The sum
    // is rounded differently from the code under test, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(m[0][1], static_cast<float>(s[0][0] * 0.5 + s[0][1]));
}

TEST(CameraMatrix, UnusableMultipliersApplyNoBalance) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One zero, negative, NaN or infinite multiplier switches off the balance for the three
    // channels together, even where the other two are usable.
    const std::array<std::array<float, 3>, 5> cases{
        {{2.0f, 0.0f, 1.5f}, {-1.0f, 1.0f, 1.0f}, {nan, 1.0f, 2.0f}, {1.0f, inf, 2.0f}, {0.0f, 0.0f, 0.0f}}};
    const Mat3f plain = working_times_diag({1.0, 1.0, 1.0});
    for (const auto& p : cases) {
        const Mat3f m = lr::camera_matrix(identity_cam, p);
        EXPECT_EQ(m, plain) << p[0] << ", " << p[1] << ", " << p[2];
    }
}

TEST(SizeGuard, CountsTheWiderSideOfAnAnamorphicPixel) {
    // 30000 x 20000 is 600 M pixels and still passes; one more column in the next line goes over.
    // The first width and height can trip the guard alone, however small the second pair is.
    EXPECT_FALSE(lr::exceeds_size_guard(30000, 20000, 30000, 20000, 1.0));
    EXPECT_TRUE(lr::exceeds_size_guard(30001, 20000, 100, 100, 1.0));
    // 20000 x 20000 = 400 M pixels: twice over with an aspect of 0.5 or 2.
    EXPECT_TRUE(lr::exceeds_size_guard(100, 100, 20000, 20000, 0.5));
    EXPECT_TRUE(lr::exceeds_size_guard(100, 100, 20000, 20000, 2.0));
    // An aspect that is zero, negative, infinite or NaN is ignored, so the 400 M pixels count once
    // and stay under the limit.
    for (const double odd : {0.0, -2.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(lr::exceeds_size_guard(100, 100, 20000, 20000, odd)) << odd;
}

TEST(CStr, TakesTheFieldUpToItsZeroTrimmedAndValid) {
    const char spaced[64] = "Canon   ";
    EXPECT_EQ(lr::c_str(spaced, sizeof spaced), "Canon");
    // A field filled to its last byte has no terminating zero, so the length passed in is what
    // ends the read.
    char full[64];
    std::fill(std::begin(full), std::end(full), 'A');
    EXPECT_EQ(lr::c_str(full, sizeof full), std::string(64, 'A'));
    // 0xFF cannot occur in UTF-8 and becomes U+FFFD, the bytes EF BF BD. The x behind the zero is
    // leftover field content and must not appear.
    const char bad[8] = {'N', '\xFF', 'k', 0, 'x', 0, 0, 0};
    EXPECT_EQ(lr::c_str(bad, sizeof bad), "N\xEF\xBF\xBDk");
}

TEST(Check, TurnsCodesIntoLibRawsText) {
    EXPECT_TRUE(lr::check(0).has_value());
    const auto e = lr::check(LIBRAW_FILE_UNSUPPORTED);
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(e.error(), raw::Error::libraw("Unsupported file format or not RAW file"));
}

TEST(LocalDate, WritesTheLocalTimeInNineteenCharacters) {
    use_utc();
    EXPECT_EQ(lr::local_date(1248181400), "2009-07-21 13:03:20");
    EXPECT_EQ(lr::local_date(1), "1970-01-01 00:00:01");
    // Zero and negative times mean that there is no date; 1 is the smallest value that gives one.
    EXPECT_FALSE(lr::local_date(0).has_value());
    EXPECT_FALSE(lr::local_date(-5).has_value());
}

TEST(RawData, AFileTooSmallForItsSensorHoldsNoImage) {
    // 12,344 bytes for 3724 x 2754, over ten million pixels, cannot hold the image. The next case
    // has less than one byte per pixel (7,523,286 for 8,486,560) and must pass, as compressed data
    // can be that small; so must 1000 bytes for 64 x 48.
    EXPECT_TRUE(lr::too_small_for_raw_data(12344, 3724, 2754));
    EXPECT_FALSE(lr::too_small_for_raw_data(7523286, 3596, 2360));
    EXPECT_FALSE(lr::too_small_for_raw_data(1000, 64, 48));
}

// The real Canon file, developed once at half size.
TEST(RealRaw, CanonCr2DevelopsAsLibRawReportsIt) {
    ORVANE_REQUIRE_TESTDATA("raw/IMG_5952.CR2");
    const fs::path path = orvane_test::testdata("raw/IMG_5952.CR2");
    const LibRaw h = open_with_libraw(path);
    h->params.half_size = 1;
    // Recomputes iwidth and iheight for the half-size setting without unpacking pixels; the handle
    // serves here for its reported sizes and matrix.
    ASSERT_EQ(libraw_adjust_sizes_info_only(h.get()), 0);

    const auto d = lr::decode(path.string(), true);
    ASSERT_TRUE(d.has_value()) << d.error().text();
    EXPECT_EQ(d->image.width, h->sizes.iwidth);
    EXPECT_EQ(d->image.height, h->sizes.iheight);
    EXPECT_EQ(d->image.width, 1761u);
    EXPECT_EQ(d->image.height, 1174u);
    EXPECT_EQ(d->make, "Canon");
    EXPECT_EQ(d->model, "EOS 30D");
    ASSERT_TRUE(d->image.matrix.has_value());
    EXPECT_FALSE(d->image.profile_matrix);
    EXPECT_FALSE(is_identity(*d->image.matrix));
    EXPECT_EQ(*d->image.matrix, matrix_libraw_reports(*h));
    const auto [lo, hi] = std::minmax_element(d->image.data.begin(), d->image.data.end());
    EXPECT_GE(*lo, 0.0f);
    EXPECT_LE(*hi, 1.0f);
    EXPECT_LT(*lo, *hi);
}

TEST(RealRaw, KodakRawMatchesLibRawsOwnDevelopment) {
    ORVANE_REQUIRE_TESTDATA("raw/RAW_KODAK_C330_FORMAT_NONE_YRGB.raw");
    const fs::path path = orvane_test::testdata("raw/RAW_KODAK_C330_FORMAT_NONE_YRGB.raw");
    // Goes through raw::decode, so from_raster also shows that the file took the RAW route.
    const auto d = raw::decode(path.string(), false);
    ASSERT_TRUE(d.has_value()) << d.error().text();
    EXPECT_FALSE(d->from_raster);
    EXPECT_EQ(d->make, "Kodak");
    EXPECT_EQ(d->model, "C330");

    // LibRaw with the same parameters, its image read directly.
    const LibRaw h = open_with_libraw(path);
    // Must be read before the handle is processed below: dcraw_process can overwrite pre_mul with
    // the unit multipliers set in user_mul.
    const Mat3f expected_matrix = matrix_libraw_reports(*h);
    libraw_output_params_t& p = h->params;
    // These settings have to match the decoder's own, since the comparison below is exact. Linear
    // gamma, unit multipliers and no automatic brightening keep the white balance out of the
    // pixels; it is carried by the matrix.
    p.gamm[0] = p.gamm[1] = 1.0;
    for (float& m : p.user_mul) m = 1.0f;
    p.use_auto_wb = p.use_camera_wb = p.half_size = p.highlight = p.output_color = p.user_flip = 0;
    p.output_bps = 16;
    p.user_qual = 3;
    p.adjust_maximum_thr = 0.0f;
    p.no_auto_bright = 1;
    // LibRaw needs this order: unpack the sensor data, process it, then make the memory image.
    ASSERT_EQ(libraw_unpack(h.get()), 0);
    ASSERT_EQ(libraw_dcraw_process(h.get()), 0);
    int err = 0;
    libraw_processed_image_t* img = libraw_dcraw_make_mem_image(h.get(), &err);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(d->image.width, img->width);
    ASSERT_EQ(d->image.height, img->height);
    // With output_bps at 16 the bytes are native 16-bit samples. The sizes were asserted first
    // because the loop indexes s by the length of the decoded image.
    const auto* s = reinterpret_cast<const std::uint16_t*>(img->data);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < d->image.data.size(); ++i)
        if (d->image.data[i] != static_cast<float>(s[i]) / 65535.0f) ++differing;
    // The image belongs to the caller and is released after the last read through s.
    libraw_dcraw_clear_mem(img);
    EXPECT_EQ(differing, 0u);
    ASSERT_TRUE(d->image.matrix.has_value());
    EXPECT_EQ(*d->image.matrix, expected_matrix);
    EXPECT_FALSE(is_identity(expected_matrix));
}

TEST(RealRaw, HeaderOfTheCanonFile) {
    ORVANE_REQUIRE_TESTDATA("raw/IMG_5952.CR2");
    use_utc();
    const auto h = lr::read_header(orvane_test::testdata("raw/IMG_5952.CR2").string());
    ASSERT_TRUE(h.has_value()) << h.error().text();
    EXPECT_EQ(h->make, "Canon");
    EXPECT_EQ(h->model, "EOS 30D");
    EXPECT_EQ(h->date, "2009-07-21 13:03:20");
    EXPECT_FLOAT_EQ(h->iso, 640.0f);
    EXPECT_FLOAT_EQ(h->shutter, 0.0025f);
    EXPECT_FLOAT_EQ(h->aperture, 22.0f);
    EXPECT_FLOAT_EQ(h->focal_length, 22.0f);
}

TEST(SyntheticDng, DevelopsThroughTheWholeLibRawPath) {
    const fs::path path = raw_fixtures::scratch_dir() / "cfa.dng";
    raw_fixtures::write_cfa_dng(path, {});
    const LibRaw h = open_with_libraw(path);
    const auto d = raw::decode(path.string(), false);
    ASSERT_TRUE(d.has_value()) << d.error().text();
    EXPECT_EQ(d->image.width, 64u);
    EXPECT_EQ(d->image.height, 48u);
    EXPECT_EQ(d->make, "Orvane");
    EXPECT_EQ(d->model, "Test Cam");
    ASSERT_TRUE(d->image.matrix.has_value());
    EXPECT_FALSE(is_identity(*d->image.matrix));
    EXPECT_EQ(*d->image.matrix, matrix_libraw_reports(*h));
    // The scene: red rises to the right, blue downwards.
    const auto px = [&](std::size_t x, std::size_t y, std::size_t c) { return d->image.data[(y * 64 + x) * 3 + c]; };
    // Compares only the direction of each gradient, at points well inside the 64 x 48 image,
    // because exact values depend on demosaicing.
    EXPECT_GT(px(60, 24, 0), px(4, 24, 0));
    EXPECT_GT(px(32, 44, 2), px(32, 4, 2));
}

TEST(SyntheticDng, HalfSizeHalvesIt) {
    const fs::path path = raw_fixtures::scratch_dir() / "cfa.dng";
    raw_fixtures::write_cfa_dng(path, {});
    const auto d = raw::decode(path.string(), true);
    ASSERT_TRUE(d.has_value()) << d.error().text();
    EXPECT_EQ(d->image.width, 32u);
    EXPECT_EQ(d->image.height, 24u);
}

TEST(SyntheticDng, RawDataWithoutSignalIsRefused) {
    const fs::path path = raw_fixtures::scratch_dir() / "black.dng";
    raw_fixtures::DngSpec spec;
    spec.constant = 0;
    raw_fixtures::write_cfa_dng(path, spec);
    const auto d = raw::decode(path.string(), false);
    // A file that parses but has no signal is reported as damaged, not returned as a black
    // picture.
    ASSERT_FALSE(d.has_value());
    EXPECT_EQ(d.error().plain(path.string()),
              "The file looks incomplete or damaged. Try copying it from the card or scanner again.");
}

TEST(StrippedSamples, NeverComeBackAsAGoodScan) {
    ORVANE_REQUIRE_TESTDATA("raw/metadata-only");
    std::size_t seen = 0;
    for (const auto& entry : fs::directory_iterator(orvane_test::testdata("raw/metadata-only"))) {
        const std::string path = entry.path().string();
        const auto d = raw::decode(path, true);
        // The message reads d->image only when the expectation fails, which is when d holds a
        // value.
        EXPECT_FALSE(d.has_value()) << path << " decoded as " << d->image.width << " x " << d->image.height;
        if (!d) {
            const std::string s = d.error().plain(path);
            EXPECT_TRUE(s == "The file looks incomplete or damaged. Try copying it from the card or scanner again." ||
                        s == "This isn't a camera RAW file Orvane can read.")
                << path << ": " << s;
        }
        ++seen;
    }
    // Without this count an empty directory would pass the loop unnoticed. It has to change
    // whenever a sample is added or removed.
    EXPECT_EQ(seen, 12u);
}

}  // namespace
