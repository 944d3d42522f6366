/*
 * Checks that ICC profiles open from bytes, join into a transform and run over float samples, and
 * that bad input comes back as an error value. The linear profile is built with lcms2 directly, so
 * from_icc parses real serialised bytes, while srgb_to_linear gives the expected numbers without
 * the library. Transform::create joins two profiles under a layout; the result is run on spans or
 * handed to transform_blocks.
 */
#include "raw/cms.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "raw/pixels.hpp"
#include "support/testdata.hpp"

namespace cms = corvel_engine::cms;
namespace px = corvel_engine::pixels;

namespace {

// sRGB primaries with a linear tone curve, serialised as ICC bytes.
std::vector<std::uint8_t> linear_srgb_icc() {
    cmsCIExyY white{0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {linear, linear, linear};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile holds its own copy of the curve, and the three array entries are one object, so
    // it is freed exactly once.
    cmsFreeToneCurve(linear);
    cmsUInt32Number size = 0;
    // With a null buffer lcms2 only reports the size needed; the second call writes the bytes.
    cmsSaveProfileToMem(p, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

float srgb_to_linear(float v) {
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

TEST(ColorTransform, LinearisesSrgbSamplesAcrossBlocks) {
    const auto linear = cms::Profile::from_icc(linear_srgb_icc());
    ASSERT_TRUE(linear.has_value()) << linear.error().message;
    const auto t = cms::Transform::create(cms::Profile::srgb(), *linear, cms::Layout::Rgb);
    ASSERT_TRUE(t.has_value()) << t.error().message;

    corvel_engine::core::Samples samples(2 * px::transform_block_samples + 300);
    // Values step 0.0, 0.1 up to 1.0; a cycle of 11 over 3 channels brings every value to every
    // channel.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(i % 11) / 10.0f;
    const auto out = px::transform_blocks(samples, *t);
    ASSERT_TRUE(out.has_value()) << out.error().message;
    ASSERT_EQ(out->size(), samples.size());
    // 1009 is not a multiple of 3, so successive checks move from channel to channel.
    for (std::size_t i = 0; i < samples.size(); i += 1009) {
        EXPECT_NEAR((*out)[i], srgb_to_linear(samples[i]), 2e-3f) << i;
    }
}

TEST(ColorTransform, RunRefusesPartialPixels) {
    const auto t =
        cms::Transform::create(cms::Profile::srgb(), cms::Profile::srgb(), cms::Layout::Rgb);
    ASSERT_TRUE(t.has_value());
    // Seven samples are two RGB pixels and one sample over.
    corvel_engine::core::Samples in(7, 0.5f), out(7);
    EXPECT_FALSE(t->run(in, out).has_value());
    corvel_engine::core::Samples shorter(6);
    // Whole pixels this time, but the output has room for one pixel and the input holds two.
    EXPECT_FALSE(t->run(std::span<const float>(in).first(6), std::span<float>(shorter).first(3))
                     .has_value());
}

TEST(ColorTransform, ALayoutThatDoesNotMatchTheProfilesIsRefusedWithTheLibrarysText) {
    const auto t =
        cms::Transform::create(cms::Profile::srgb(), cms::Profile::srgb(), cms::Layout::Gray);
    ASSERT_FALSE(t.has_value());
    EXPECT_FALSE(t.error().message.empty());
}

TEST(Profile, UnreadableBytesAreAnError) {
    EXPECT_FALSE(cms::Profile::from_icc({}).has_value());
    // Longer than the 128-byte ICC header, so length alone doesn't give it away.
    const std::vector<std::uint8_t> junk(300, 0x41);
    const auto p = cms::Profile::from_icc(junk);
    ASSERT_FALSE(p.has_value());
    EXPECT_FALSE(p.error().message.empty());
}

TEST(Profile, ReadsARealProfileFile) {
    const std::filesystem::path path =
        std::filesystem::path(ORVANE_TESTDATA_DIR) / "icc/argyll/Rec2020.icm";
    if (!std::filesystem::exists(path)) ORVANE_SKIP_WITHOUT_TESTDATA("test data not found: " << path);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto p = cms::Profile::from_icc(bytes);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    EXPECT_EQ(cmsGetColorSpace(p->handle()), cmsSigRgbData);
}

}  // namespace
