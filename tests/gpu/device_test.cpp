// The GPU context, the kept scan and its updates, region renders, the grain
// hash and every fault that must end in the CPU's view, on a real device.
#include "gpu/device.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/effects/effects_op.hpp"
#include "fixture.hpp"
#include "gpu/constants.hpp"
#include "gpu/pass.hpp"
#include "gpu/render.hpp"
#include "gpu/shader_texts.hpp"
#include "gpu/source.hpp"
#include "gpu/work.hpp"

namespace {

using namespace gpu_test;

// Checks GPU renders of uploaded scans against the CPU's view, and checks that failures end in
// that view. The usual path builds settings, an analysis and a scan, uploads the scan as a source,
// renders it with try_render and compares the result with cpu_view. Finished GPU views are
// compared within a small tolerance, while fallback views must equal the CPU's bytes exactly.
// Tests that inject faults do so on a context of their own or on the shared one, not on the
// fixture's gpu(), because a lost device does not come back. Captured stderr shows what was
// reported and how often.
std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Turns on grain, vignette, sharpening, orientation and straightening together, so one render has
// to combine them. Automatic cropping is off, so the frame does not hang on a detected crop.
st::ConversionSettings busy_settings() {
    st::ConversionSettings s;
    s.auto_crop = false;
    s.grain = {50.0f, 20.0f, 60.0f};
    s.vignette.amount = -40.0f;
    s.sharpening = {100.0f, 1.2f, 20.0f};
    s.orientation = {1, false, true};
    s.straighten = 2.0f;
    return s;
}

// Allows a difference of 2 at most, and more than 1 in no more than 0.5 % of what compare counts,
// since GPU and CPU arithmetic may round differently. A failed size assertion leaves this helper
// before compare runs, but the calling test goes on.
void expect_matches(const cg::RenderedView& gpu, const cg::RenderedView& cpu) {
    ASSERT_EQ(gpu.width, cpu.width);
    ASSERT_EQ(gpu.height, cpu.height);
    const Difference d = compare(gpu, cpu);
    EXPECT_TRUE(d.alpha_opaque);
    EXPECT_LE(d.max, 2) << d.first_far;
    EXPECT_GE(d.within_one, 0.995) << d.first_far;
}

using GpuDevice = GpuTest;

TEST_F(GpuDevice, ContextHasAllPassesAndANameWithoutValidationMessages) {
    EXPECT_FALSE(gpu().name().empty());
    // Vulkan requires a limit of at least 4096 for two-dimensional images, so a smaller value
    // would mean the limit was misread or lowered.
    EXPECT_GE(gpu().max_texture_dimension(), 4096u);
    EXPECT_FALSE(gpu().lost());
    EXPECT_EQ(gpu().validation_messages(), 0u);
}

TEST_F(GpuDevice, SoftwareDeviceIsDeclinedUnlessAllowed) {
    // rfind with position 0 can match only at the start, so this is a prefix test. On other
    // devices the default options have no reason to decline, and the test is skipped.
    if (gpu().name().rfind("llvmpipe", 0) != 0) GTEST_SKIP() << "not a software device: " << gpu().name();
    testing::internal::CaptureStderr();
    EXPECT_EQ(cg::Gpu::create({}), nullptr);
    // Declining is an ordinary outcome, not an error, so nothing may be printed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(GpuDevice, FitsUpToTheLargestTextureDimension) {
    const std::uint32_t m = gpu().max_texture_dimension();
    // The limit itself still fits, one more does not, and a side of zero is refused as well.
    EXPECT_TRUE(cg::Source::fits(gpu(), m, 1));
    EXPECT_FALSE(cg::Source::fits(gpu(), 1, m + 1));
    EXPECT_FALSE(cg::Source::fits(gpu(), 0, 10));
    EXPECT_FALSE(cg::Source::fits(gpu(), 10, 0));
}

TEST_F(GpuDevice, RegionEqualsTheSamePixelsOfTheWholeRender) {
    const st::ConversionSettings s = busy_settings();
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    const img::Image scan = scan_for(st::FilmType::ColorNegative, 61, 45, false);
    const auto source = cg::Source::upload(gpu(), scan);
    ASSERT_TRUE(source);
    const auto whole = cg::try_render(gpu(), *source, s, a, {});
    ASSERT_TRUE(whole);
    // The whole render is the reference for the offsets below. Orientation and straightening can
    // change the frame, so the sizes come from this view and not from the 61 by 45 scan.
    EXPECT_EQ(whole->width, whole->full_width);
    EXPECT_EQ(whole->height, whole->full_height);
    // One region starts at the origin, one lies inside, one reaches the far edges, and the last
    // has no extent at all.
    const st::CropRect regions[] = {
        {0.0f, 0.0f, 0.3f, 0.25f}, {0.4f, 0.35f, 0.8f, 0.6f}, {0.7f, 0.5f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    for (const st::CropRect& r : regions) {
        const cg::ViewRequest request{r, cg::full_resolution, st::OutputSpace::Srgb};
        const auto part = cg::try_render(gpu(), *source, s, a, request);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->full_width, whole->full_width);
        const auto x0 = static_cast<std::uint32_t>(r.x0 * static_cast<float>(whole->full_width));
        const auto y0 = static_cast<std::uint32_t>(r.y0 * static_cast<float>(whole->full_height));
        // A start of 1.0 falls one past the last pixel and is pulled back: at a full width of 50
        // it gives column 50, clamped to 49.
        const std::uint32_t left = std::min(x0, whole->full_width - 1), top = std::min(y0, whole->full_height - 1);
        for (std::uint32_t y = 0; y < part->height; ++y) {
            const std::uint8_t* got = part->rgba.data() + std::size_t{y} * part->width * 4;
            const std::uint8_t* want = whole->rgba.data() + (std::size_t{top + y} * whole->width + left) * 4;
            // Both renders come from the same source on the same device, so the bytes must be
            // equal, with no tolerance. A pass that used region coordinates where it needs
            // whole-frame ones would show here.
            ASSERT_EQ(std::memcmp(got, want, std::size_t{part->width} * 4), 0) << "region row " << y;
        }
    }
}

TEST_F(GpuDevice, GrainHashIsBitExact) {
    // A probe pass of the effects piece: per pixel, the lattice value and
    // the hash's upper bits at a scatter of corners (negative ones too).
    const std::string source = cg::constants() + std::string(cg::shader_piece("effects")) + R"glsl(
layout(set = 0, binding = 5, rgba32f) uniform writeonly image2D probe;
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
void main() {
    ivec2 id = ivec2(gl_GlobalInvocationID.xy);
    if (id.x >= 64 || id.y >= 32) return;
    uint ix = uint(id.x * 7919 - 250000);
    uint iy = uint(id.y) * 104729u + 3u;
    uint seed = uint(id.x + id.y) % 3u;
    uint h = fx_hash(ix, iy, seed);
    imageStore(probe, id, vec4(fx_lattice(ix, iy, seed), float(h >> 8), float(h & 255u), 0.0));
}
)glsl";
    // Binding 5 has to agree in three places: the probe's layout line, this slot and the bind
    // passed to run.
    const cg::Slot slots[] = {{5, cg::SlotKind::StorageTexture}};
    auto pass = cg::make_pass(gpu().impl().vk_device(), "probe", source, slots);
    ASSERT_TRUE(pass) << pass.error();
    cg::Work work(gpu().impl());
    // The format matches the rgba32f of the shader. Storage use is for the shader's writes,
    // transfer source for the copy that follows.
    const cg::ImageResource* image =
        work.image(64, 32, VK_FORMAT_R32G32B32A32_SFLOAT, VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
    // Each texel is four 4-byte floats, 16 bytes, so the buffer holds 64 * 32 * 16 = 32768 bytes.
    cg::BufferResource* out = work.host_buffer(64 * 32 * 16, VK_BUFFER_USAGE_TRANSFER_DST_BIT);
    ASSERT_TRUE(work.ok());
    const cg::Bind binds[] = {{5, image, nullptr}};
    work.run(*pass, 64, 32, binds);
    // The copy reads the image in the transfer source layout, and must wait until the shader's
    // writes are finished and visible.
    work.transition(image->image.get(), VK_IMAGE_LAYOUT_GENERAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                    VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT, VK_ACCESS_SHADER_WRITE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                    VK_ACCESS_TRANSFER_READ_BIT);
    // The zeroed row length and image height tell Vulkan that the buffer is tightly packed, which
    // the index y * 64 + x below relies on.
    VkBufferImageCopy copy{};
    copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    copy.imageExtent = {64, 32, 1};
    vkCmdCopyImageToBuffer(work.commands(), image->image.get(), VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, out->buffer.get(),
                           1, &copy);
    // Makes the copied bytes visible to the host; without it the mapped memory could still show
    // old contents.
    work.barrier(VK_PIPELINE_STAGE_TRANSFER_BIT, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_HOST_BIT,
                 VK_ACCESS_HOST_READ_BIT);
    // The mapped buffer is read straight after this, so submit has to return with the work
    // completed.
    ASSERT_TRUE(work.submit());

    const auto* texels = static_cast<const float*>(out->mapped);
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            // Computed as signed and then wrapped to unsigned, as in the shader. Columns 0 to 31
            // are negative (x = 31 gives -4511) and 32 to 63 positive (x = 32 gives 3408).
            const auto ix = static_cast<std::uint32_t>(static_cast<std::int32_t>(x) * 7919 - 250000);
            const std::uint32_t iy = y * 104729u + 3u;
            const std::uint32_t seed = (x + y) % 3u;
            const float* t = texels + (std::size_t{y} * 64 + x) * 4;
            // Exact equality on purpose: another lattice value would be different grain, not a
            // rounding error.
            ASSERT_EQ(t[0], corvel_engine::effects::lattice(ix, iy, seed)) << x << ", " << y;
            // The hash is worked out again here from the CPU's constants, because lattice returns
            // just the final value. Unsigned products wrap modulo 2^32, and the shifts and
            // multiplications must keep this order to give the same bits.
            std::uint32_t h = (ix * corvel_engine::effects::HASH_X) ^ (iy * corvel_engine::effects::HASH_Y) ^
                              (seed * corvel_engine::effects::HASH_SEED);
            h ^= h >> 16;
            h *= corvel_engine::effects::HASH_MIX1;
            h ^= h >> 15;
            h *= corvel_engine::effects::HASH_MIX2;
            h ^= h >> 16;
            // A float holds integers exactly up to 2^24, so a 32-bit hash would lose bits in one
            // channel. The probe splits it into the upper 24 bits, at most 16777215, and the lower
            // 8.
            ASSERT_EQ(t[1], static_cast<float>(h >> 8));
            ASSERT_EQ(t[2], static_cast<float>(h & 255u));
        }
    }
}

// Image b's rows first..end and area over image a.
img::Image patched(img::Image a, const img::Image& b, std::uint32_t first, std::uint32_t end, cg::PixelArea area) {
    for (std::uint32_t y = 0; y < a.height; ++y) {
        for (std::uint32_t x = 0; x < a.width; ++x) {
            // Rows and area are both half-open, so first == end selects no row. Pixels outside a
            // are not visited, so an area reaching past the edge is cut.
            const bool row = y >= first && y < end;
            const bool inside = x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
            if (!row && !inside) continue;
            const std::size_t i = (std::size_t{y} * a.width + x) * 3;
            for (std::size_t c = 0; c < 3; ++c) a.data[i + c] = b.data[i + c];
        }
    }
    return a;
}

TEST_F(GpuDevice, UpdatesSendRowsAndAreasAgain) {
    st::ConversionSettings s;
    s.auto_crop = false;
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    const img::Image first = scan_for(st::FilmType::ColorNegative, 40, 30, false);
    img::Image second = first;
    // Halving changes every nonzero sample, so a row that was missed, or sent without being asked
    // for, shows in the comparison.
    for (float& v : second.data) v *= 0.5f;  // still exact half floats
    auto source = cg::Source::upload(gpu(), first);
    ASSERT_TRUE(source);

    EXPECT_TRUE(source->update_rows(gpu(), second, 10, 14));
    EXPECT_TRUE(source->update_rows(gpu(), second, 20, 20));   // an empty range
    EXPECT_TRUE(source->update_rows(gpu(), second, 29, 400));  // cut at the height
    // On a 40 by 30 scan the first area lies inside, the second is cut to columns 35 to 39, the
    // third starts beyond the right edge and the fourth has no width.
    const cg::PixelArea areas[] = {{5, 20, 12, 26}, {35, 0, 90, 3}, {50, 0, 60, 5}, {3, 3, 3, 9}};
    EXPECT_TRUE(source->update_areas(gpu(), second, areas));
    // Another size changes nothing.
    const img::Image narrower = scan_for(st::FilmType::ColorNegative, 39, 30, false);
    // A size mismatch is reported as success, and the source stays usable for the render below.
    EXPECT_TRUE(source->update_rows(gpu(), narrower, 0, 30));
    EXPECT_TRUE(source->update_areas(gpu(), narrower, areas));

    // Just the pixels that should have arrived: rows 10 to 13 with the first area, then row 29
    // with the second area cut at column 40. patched takes one range and one area, hence two
    // calls.
    img::Image expected = patched(first, second, 10, 14, {5, 20, 12, 26});
    expected = patched(expected, second, 29, 30, {35, 0, 40, 3});
    const auto view = cg::try_render(gpu(), *source, s, a, {});
    ASSERT_TRUE(view);
    expect_matches(*view, cpu_view(expected, s, a, {}));
}

TEST_F(GpuDevice, TallScanIsSentInStripes) {
    st::ConversionSettings s;
    s.auto_crop = false;
    s.film_type = st::FilmType::Positive;
    const an::Analysis a = analysis_for(st::FilmType::Positive);
    // Makes two full stripes and a third of a single row, so both the stripe borders and a short
    // last stripe are covered. Three columns keep the scan small.
    const img::Image scan = scan_for(st::FilmType::Positive, 3, 2 * cg::stripe_rows + 1, false);
    const auto source = cg::Source::upload(gpu(), scan);
    ASSERT_TRUE(source);
    const auto view = cg::try_render(gpu(), *source, s, a, {});
    ASSERT_TRUE(view);
    expect_matches(*view, cpu_view(scan, s, a, {}));
}

TEST_F(GpuDevice, SeveralThreadsRenderAtOnce) {
    const st::ConversionSettings s = busy_settings();
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    const img::Image scan = scan_for(st::FilmType::ColorNegative, 32, 24, false);
    // Made once before the threads start and only read by them.
    const cg::RenderedView cpu = cpu_view(scan, s, a, {});
    std::vector<std::thread> threads;
    // int and not bool, because vector<bool> packs its elements into shared bits, and threads
    // writing neighbouring ones would race. Here each thread writes its own element.
    std::vector<int> ok(4, 0);
    for (std::size_t t = 0; t < ok.size(); ++t) {
        // t is captured by value, since the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            const auto source = cg::Source::upload(gpu(), scan);
            if (!source) return;
            for (int i = 0; i < 3; ++i) {
                const auto view = cg::try_render(gpu(), *source, s, a, {});
                if (!view) return;
                const Difference d = compare(*view, cpu);
                // The same limits as in expect_matches. An early return leaves this thread's entry
                // at 0, which the check after the joins reports.
                if (d.max > 2 || d.within_one < 0.995) return;
            }
            ok[t] = 1;
        });
    }
    for (auto& th : threads) th.join();
    for (const int o : ok) EXPECT_EQ(o, 1);
}

// The faults: each ends with the CPU's view, never a wrong GPU one.

TEST_F(GpuDevice, LostDeviceFallsBackToTheCpuForGood) {
    // The loss is permanent, so it is inflicted on a context that no other test uses.
    auto own = cg::Gpu::create(test_options());
    ASSERT_TRUE(own);
    const st::ConversionSettings s = busy_settings();
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    const img::Image scan = scan_for(st::FilmType::ColorNegative, 24, 20, false);
    const auto source = cg::Source::upload(*own, scan);
    ASSERT_TRUE(source);

    own->faults().lose_device = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cg::try_render(*own, *source, s, a, {}));
    own->faults().lose_device = false;  // the device stays lost all the same
    EXPECT_FALSE(cg::try_render(*own, *source, s, a, {}));
    EXPECT_FALSE(cg::render(*own, *source, s, a, {}).has_value());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(own->lost());
    // Three renders failed above, yet the loss may be announced just once.
    EXPECT_EQ(count_of(printed, "GPU lost (VK_ERROR_DEVICE_LOST): "), 1u) << printed;
    EXPECT_EQ(cg::render(*own, *source, s, a, {}).error(), "GPU render failed");
    EXPECT_FALSE(cg::Source::upload(*own, scan));
    // Byte equality is stricter than the tolerance for GPU views, as this one has to come from the
    // CPU chain.
    EXPECT_EQ(view_or_cpu(own.get(), scan, s, a, {}).rgba, cpu_view(scan, s, a, {}).rgba);
}

// Each set of options has its own shared context, made once; the engine's
// is the one of the engine's options, whoever asked first and with what.
TEST_F(GpuDevice, EachSetOfOptionsHasItsOwnSharedContext) {
    const cg::Gpu* test = cg::Gpu::shared(test_options());
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(cg::Gpu::shared(test_options()), test);
    cg::Options quiet = test_options();
    // One differing option is enough to call for a separate context.
    quiet.validation = false;
    const cg::Gpu* other = cg::Gpu::shared(quiet);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, test);
    EXPECT_FALSE(other->validation_enabled());
    EXPECT_EQ(cg::Gpu::shared(quiet), other);

    // This may be null, for instance on a software device that the default options decline. The
    // comparisons still hold, because test is known not to be null.
    const cg::Gpu* engine = cg::Gpu::shared();
    EXPECT_EQ(engine, cg::Gpu::shared(cg::Options{}));
    EXPECT_NE(engine, test);
    {
        // The override lasts as long as the object. The nested one hides it, and each end of scope
        // brings back the options that were in force before.
        const cg::EngineOptions on_test(test_options());
        EXPECT_EQ(cg::Gpu::shared(), test);
        {
            const cg::EngineOptions nested(quiet);
            EXPECT_EQ(cg::Gpu::shared(), other);
        }
        EXPECT_EQ(cg::Gpu::shared(), test);
    }
    EXPECT_EQ(cg::Gpu::shared(), engine);
}

TEST_F(GpuDevice, SharedContextIsNoneOnceLost) {
    // Makes the call without arguments mean the test options too, so both lookups at the end
    // concern the context that is lost here.
    const cg::EngineOptions on_test(test_options());
    const cg::Gpu* shared = cg::Gpu::shared(test_options());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(cg::Gpu::shared(), shared);
    const st::ConversionSettings s;
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    const auto source = cg::Source::upload(*shared, scan_for(st::FilmType::ColorNegative, 8, 8, false));
    ASSERT_TRUE(source);
    shared->faults().lose_device = true;
    testing::internal::CaptureStderr();
    // The render is what runs into the injected fault, so it has to come before the lookups that
    // expect null.
    EXPECT_FALSE(cg::try_render(*shared, *source, s, a, {}));
    // The text is dropped, but the capture must be ended, as GoogleTest allows one stderr capture
    // at a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(cg::Gpu::shared(), nullptr);
    EXPECT_EQ(cg::Gpu::shared(test_options()), nullptr);
}

TEST_F(GpuDevice, SmallTextureLimitRendersOnTheCpu) {
    cg::Options options = test_options();
    options.inject_max_texture_dimension = 48;
    const auto small = cg::Gpu::create(options);
    ASSERT_TRUE(small);
    EXPECT_TRUE(cg::Source::fits(*small, 48, 48));
    EXPECT_FALSE(cg::Source::fits(*small, 49, 10));
    const st::ConversionSettings s;
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    // The width of 64 exceeds the limit of 48 while the height of 20 does not: one side too long
    // is enough to refuse the upload.
    const img::Image scan = scan_for(st::FilmType::ColorNegative, 64, 20, false);
    EXPECT_FALSE(cg::Source::upload(*small, scan));
    EXPECT_EQ(view_or_cpu(small.get(), scan, s, a, {}).rgba, cpu_view(scan, s, a, {}).rgba);
}

TEST_F(GpuDevice, FailedUploadRendersOnTheCpu) {
    const st::ConversionSettings s;
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    const img::Image scan = scan_for(st::FilmType::ColorNegative, 20, 20, false);
    auto own = cg::Gpu::create(test_options());
    ASSERT_TRUE(own);
    own->faults().fail_uploads = true;
    EXPECT_FALSE(cg::Source::upload(*own, scan));
    // The fault stays set during this call, so a new upload attempt would fail as well.
    EXPECT_EQ(view_or_cpu(own.get(), scan, s, a, {}).rgba, cpu_view(scan, s, a, {}).rgba);
    // Cleared before the next fault is set, so that the second half tests failing writes alone.
    own->faults().fail_uploads = false;

    // Rows that cannot be sent leave no half-written scan behind.
    own->faults().fail_writes = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cg::Source::upload(*own, scan));
    // Capturing ends before the fallback view is made, so anything printed by that call is not
    // part of the count.
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(printed, "GPU error: sending scan rows"), 1u) << printed;
    EXPECT_EQ(view_or_cpu(own.get(), scan, s, a, {}).rgba, cpu_view(scan, s, a, {}).rgba);
}

TEST_F(GpuDevice, FailedUpdateDropsTheSource) {
    const st::ConversionSettings s;
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    const img::Image scan = scan_for(st::FilmType::ColorNegative, 20, 20, false);
    img::Image healed = scan;
    for (float& v : healed.data) v *= 0.5f;
    auto own = cg::Gpu::create(test_options());
    ASSERT_TRUE(own);
    // Both ways of updating are taken through the same failure. The context is reused, because a
    // failed write costs the source and not the device.
    for (const bool areas : {false, true}) {
        auto source = cg::Source::upload(*own, scan);
        ASSERT_TRUE(source);
        own->faults().fail_writes = true;
        testing::internal::CaptureStderr();
        // Covers the whole 20 by 20 scan, the same pixels as rows 0 to 20 in the other branch.
        const cg::PixelArea area[] = {{0, 0, 20, 20}};
        EXPECT_FALSE(areas ? source->update_areas(*own, healed, area) : source->update_rows(*own, healed, 0, 20));
        testing::internal::GetCapturedStderr();
        // Cleared before the checks, so the refusals below come from the state of the source and
        // not from the fault itself.
        own->faults().fail_writes = false;
        // The stale texture never renders as a success, and stays refused.
        EXPECT_FALSE(source->valid_on(*own));
        EXPECT_FALSE(cg::try_render(*own, *source, s, a, {}));
        EXPECT_FALSE(source->update_rows(*own, healed, 0, 20));
        // A new upload renders the new pixels.
        source = cg::Source::upload(*own, healed);
        ASSERT_TRUE(source);
        const auto view = cg::try_render(*own, *source, s, a, {});
        ASSERT_TRUE(view);
        expect_matches(*view, cpu_view(healed, s, a, {}));
    }
    EXPECT_FALSE(own->lost());
}

TEST_F(GpuDevice, BrokenShaderFailsTheSetUpAndSaysSoOnce) {
    cg::Options options = test_options();
    options.inject_broken_shader = true;
    testing::internal::CaptureStderr();
    const auto broken = cg::Gpu::create(options);
    const std::string printed = testing::internal::GetCapturedStderr();
    // One pass that cannot be built means no context at all, rather than one that lacks a pass.
    EXPECT_EQ(broken, nullptr);
    EXPECT_EQ(count_of(printed, "GPU error: "), 1u) << printed;
    // The message must name the pass that failed, so that the broken shader can be found.
    EXPECT_NE(printed.find("sharpen combine"), std::string::npos) << printed;
}

}  // namespace
