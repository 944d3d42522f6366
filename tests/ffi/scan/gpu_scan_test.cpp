// The scan's views on a Vulkan device (lavapipe in CI): the GPU view against
// the CPU view, the upload following the spots, and the fallback to the CPU
// for good after a GPU failure.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../gpu/gpu_support.hpp"
#include "ffi/scan/render.hpp"
#include "ffi/scan/scan.hpp"
#include "gpu/gpu.hpp"
#include "scan_support.hpp"

namespace ffi = corvel_engine::ffi;
namespace st = corvel_engine::settings;
namespace cg = corvel_engine::gpu;

namespace {

// The engine's context, here made with software devices allowed (and
// validation on) for the whole program.
const cg::Gpu* device() {
    static const cg::EngineOptions test_device(gpu_test::test_options());
    return cg::Gpu::shared();
}

int max_level_difference(const ffi::PreviewImage& a, const ffi::PreviewImage& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    int most = 0;
    for (std::size_t i = 0; i < std::min(a.rgba.size(), b.rgba.size()); ++i) {
        most = std::max(most, std::abs(int{a.rgba[i]} - int{b.rgba[i]}));
    }
    return most;
}

st::ConversionSettings plain_settings() {
    st::ConversionSettings s;
    s.auto_crop = false;
    return s;
}

}  // namespace

TEST(ScanGpu, ViewMatchesTheCpuAndFollowsTheSpots) {
    if (device() == nullptr) GTEST_SKIP() << "no Vulkan device";
    const auto film = st::FilmType::ColorNegative;
    auto scan = scan_test::scan_of(gpu_test::scan_for(film, 192, 128, false));
    const auto analysis = gpu_test::analysis_for(film);
    st::ConversionSettings s = plain_settings();

    const auto gpu_view = ffi::render_view_as(*scan, s, analysis, 192, std::nullopt, st::OutputSpace::Srgb, true);
    ASSERT_NE(scan->gpu, nullptr);
    EXPECT_FALSE(scan->gpu_failed.load());
    const auto cpu_view = ffi::render_preview(*scan, s, analysis, 192, st::OutputSpace::Srgb);
    EXPECT_LE(max_level_difference(gpu_view, cpu_view), 1);
    EXPECT_EQ(gpu_view.histogram.size(), 768u);

    // A region of the whole view.
    const auto part =
        ffi::render_view_as(*scan, s, analysis, 192, st::CropRect{0, 0, 0.5f, 0.5f}, st::OutputSpace::Srgb, true);
    EXPECT_EQ(part.full_width, 192u);
    EXPECT_LE(part.width, 97u);

    // Spots: added at the end re-use the upload; a removed one rebuilds it.
    corvel_engine::dust::Spot spot;
    spot.x = 0.3f;
    spot.y = 0.4f;
    spot.radius = 0.03f;
    s.spots = {spot};
    (void)ffi::render_view_as(*scan, s, analysis, 192, std::nullopt, st::OutputSpace::Srgb, true);
    const auto* healed = scan->gpu->healed.get();
    ASSERT_NE(healed, nullptr);
    spot.x = 0.7f;
    s.spots.push_back(spot);
    const auto two = ffi::render_view_as(*scan, s, analysis, 192, std::nullopt, st::OutputSpace::Srgb, true);
    EXPECT_EQ(scan->gpu->healed.get(), healed);
    EXPECT_EQ(scan->gpu->spots.size(), 2u);
    EXPECT_LE(max_level_difference(two, ffi::render_preview(*scan, s, analysis, 192, st::OutputSpace::Srgb)), 1);

    // The Before view shows the scan unhealed, and leaves the upload healed.
    st::ConversionSettings clean = s;
    clean.spots.clear();
    const auto before = ffi::render_view_as(*scan, s, analysis, 192, std::nullopt, st::OutputSpace::Srgb, false);
    EXPECT_LE(max_level_difference(before, cpu_view), 1);
    const auto again = ffi::render_view_as(*scan, s, analysis, 192, std::nullopt, st::OutputSpace::Srgb, true);
    EXPECT_EQ(max_level_difference(again, two), 0);

    s.spots.pop_back();
    (void)ffi::render_view_as(*scan, s, analysis, 192, std::nullopt, st::OutputSpace::Srgb, true);
    EXPECT_EQ(scan->gpu->spots.size(), 1u);
}

TEST(ScanGpu, AFailedUploadFallsBackToTheCpuForGood) {
    const cg::Gpu* gpu = device();
    if (gpu == nullptr) GTEST_SKIP() << "no Vulkan device";
    const auto film = st::FilmType::Slide;
    auto scan = scan_test::scan_of(gpu_test::scan_for(film, 160, 96, false));
    const auto analysis = gpu_test::analysis_for(film);
    const st::ConversionSettings s = plain_settings();
    const auto cpu_view = ffi::render_preview(*scan, s, analysis, 160, st::OutputSpace::Srgb);

    gpu->faults().fail_uploads = true;
    const auto fallback = ffi::render_view_as(*scan, s, analysis, 160, std::nullopt, st::OutputSpace::Srgb, true);
    gpu->faults().fail_uploads = false;
    EXPECT_TRUE(scan->gpu_failed.load());
    EXPECT_EQ(scan->gpu, nullptr);
    EXPECT_EQ(fallback, cpu_view);

    // Later views of this scan stay on the CPU; another scan still uses the GPU.
    const auto later = ffi::render_view_as(*scan, s, analysis, 160, std::nullopt, st::OutputSpace::Srgb, true);
    EXPECT_EQ(scan->gpu, nullptr);
    EXPECT_EQ(later, cpu_view);
    auto other = scan_test::scan_of(gpu_test::scan_for(film, 160, 96, false));
    (void)ffi::render_view_as(*other, s, analysis, 160, std::nullopt, st::OutputSpace::Srgb, true);
    EXPECT_NE(other->gpu, nullptr);
}
