/*
 * Checks the steps on pixel buffers around RAW decoding and colour transforms: native 16-bit bytes
 * become floats from 0 to 1, matching bytes become an image, and a float buffer is cut into blocks
 * that a callback transforms. Wrong sizes and failing blocks must come back as errors. Blocks may
 * run at the same time and finish in any order, so the callbacks lock a mutex around what they
 * share and the recorded lengths are sorted before they are compared.
 */
#include "raw/pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace px = corvel_engine::pixels;
namespace cms = corvel_engine::cms;

namespace {

// LibRaw's memory image bytes for these samples, in the machine's byte order.
std::vector<std::uint8_t> native_bytes(const std::vector<std::uint16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    // Copying the bytes keeps the machine's own order, which is how LibRaw delivers 16-bit
    // samples.
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

TEST(Raw16, SamplesBecomeFractionsOfFullScale) {
    const auto f = px::raw16_to_f32(native_bytes({0, 65535, 32768, 1}));
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(f[1], 1.0f);
    // 32768 / 65535 is a little more than one half, because full scale is 65535 and not 65536.
    EXPECT_EQ(f[2], 0.50000763f);
    EXPECT_EQ(f[3], 1.0f / 65535.0f);
}

TEST(Raw16, KeepsInputOrderOverManyRanges) {
    std::vector<std::uint16_t> samples(300'001);
    // The cast wraps every 65,536 samples, so values depend on their position and most misplaced
    // ranges show up. The odd total cannot be divided into ranges of equal even length.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(i);
    const auto f = px::raw16_to_f32(native_bytes(samples));
    ASSERT_EQ(f.size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // ASSERT stops at the first wrong sample instead of printing up to 300,001 failures.
        ASSERT_EQ(f[i], static_cast<float>(samples[i]) / 65535.0f) << i;
    }
}

TEST(Raw16, AnOddTrailingByteIsNotASample) {
    // Three bytes give one sample and the spare byte is ignored. raw16_image is stricter and
    // refuses a byte count that does not match.
    auto bytes = native_bytes({65535});
    bytes.push_back(0xff);
    EXPECT_EQ(px::raw16_to_f32(bytes).size(), 1u);
}

TEST(Raw16Image, BuildsTheImageFromAMatchingMemoryImage) {
    const auto im = px::raw16_image(2, 1, native_bytes({0, 32768, 65535, 65535, 0, 0}));
    ASSERT_TRUE(im.has_value()) << im.error().message;
    EXPECT_EQ(im->width, 2u);
    EXPECT_EQ(im->height, 1u);
    EXPECT_EQ(im->data, (corvel_engine::core::Samples{0.0f, 0.50000763f, 1.0f, 1.0f, 0.0f, 0.0f}));
    // The matrix is left unset: the bytes say nothing about the camera's colours.
    EXPECT_FALSE(im->matrix);
}

struct BadRaw {
    const char* name;
    std::uint32_t width, height;
    // A 2 x 2 image needs 2 * 2 * 3 * 2 = 24 bytes, so 23 and 30 are both wrong.
    std::size_t byte_count;
};
// GoogleTest finds this overload through the type's namespace and prints the name instead of the
// struct's raw bytes.
void PrintTo(const BadRaw& c, std::ostream* os) {
    *os << c.name;
}

class Raw16ImageRefuses : public ::testing::TestWithParam<BadRaw> {};

TEST_P(Raw16ImageRefuses, WithAnErrorInsteadOfStopping) {
    const auto& c = GetParam();
    const std::vector<std::uint8_t> bytes(c.byte_count);
    const auto im = px::raw16_image(c.width, c.height, bytes);
    ASSERT_FALSE(im.has_value());
    EXPECT_FALSE(im.error().message.empty());
}

// With a zero side the expected length is 0 and matches the empty buffer, so such sizes need a
// refusal of their own. The first huge size exceeds 64 bits once multiplied by six. The second
// does not: 2^61 pixels take 3 * 2^62 bytes, but there is no data.
INSTANTIATE_TEST_SUITE_P(
    Cases, Raw16ImageRefuses,
    ::testing::Values(BadRaw{"short_by_a_byte", 2, 2, 23}, BadRaw{"too_long", 2, 2, 30},
                      BadRaw{"zero_width", 0, 2, 0}, BadRaw{"zero_height", 2, 0, 0},
                      BadRaw{"size_overflows", 0xFFFFFFFFu, 0xFFFFFFFFu, 6},
                      BadRaw{"huge_size_no_data", 0x80000000u, 0x40000000u, 0}));

// A block step that records the block lengths it saw and doubles every sample.
struct Recorder {
    // Guards lengths, which blocks on several threads may append to.
    std::mutex mutex;
    std::vector<std::size_t> lengths;

    // The callback captures this, so the Recorder must outlive the transform_blocks call it is
    // passed to.
    px::BlockStep step() {
        return [this](std::span<const float> in,
                      std::span<float> out) -> std::expected<void, cms::Error> {
            {
                const std::lock_guard lock(mutex);
                lengths.push_back(in.size());
            }
            // Runs outside the lock, since a block works on its own two spans.
            for (std::size_t i = 0; i < in.size(); ++i) out[i] = 2.0f * in[i];
            return {};
        };
    }
};

TEST(TransformBlocks, CutsTheBufferIntoWholeBlocksAndALastShortOne) {
    Recorder rec;
    corvel_engine::core::Samples samples(px::transform_block_samples + 1);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 1000);
    const auto out = px::transform_blocks(samples, 1, rec.step());
    ASSERT_TRUE(out.has_value()) << out.error().message;
    std::sort(rec.lengths.begin(), rec.lengths.end());
    // One sample over a full block gives exactly two calls, the second with a single sample.
    EXPECT_EQ(rec.lengths, (std::vector<std::size_t>{1, px::transform_block_samples}));
    ASSERT_EQ(out->size(), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_EQ((*out)[i], 2.0f * samples[i]) << i;
}

TEST(TransformBlocks, AnEmptyBufferRunsNoBlock) {
    Recorder rec;
    const auto out = px::transform_blocks({}, 3, rec.step());
    ASSERT_TRUE(out.has_value());
    EXPECT_TRUE(out->empty());
    EXPECT_TRUE(rec.lengths.empty());
}

TEST(TransformBlocks, RefusesALengthThatIsNotWholePixels) {
    // 196,609 samples of RGB would leave a third of a pixel in the last
    // block: the transform would read and write past it.
    Recorder rec;
    const auto out =
        px::transform_blocks(corvel_engine::core::Samples(px::transform_block_samples + 1), 3, rec.step());
    ASSERT_FALSE(out.has_value());
    EXPECT_NE(out.error().message.find("whole number"), std::string::npos);
    // The length is checked before any block starts.
    EXPECT_TRUE(rec.lengths.empty());
}

TEST(TransformBlocks, AFailingBlockFailsTheWholeLoop) {
    std::mutex mutex;
    std::size_t runs = 0;
    const std::size_t blocks = 40;
    const auto out = px::transform_blocks(
        corvel_engine::core::Samples(blocks * px::transform_block_samples), 3,
        [&](std::span<const float> in, std::span<float>) -> std::expected<void, cms::Error> {
            const std::lock_guard lock(mutex);
            ++runs;
            // The buffer is forty full blocks, so whichever runs first fails.
            if (in.size() == px::transform_block_samples)
                return std::unexpected(cms::Error{"bad block"});
            return {};
        });
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().message, "bad block");
    // Only an upper bound can be stated: how many blocks start before the failure is noticed
    // depends on scheduling.
    EXPECT_LE(runs, blocks);
}

}  // namespace
