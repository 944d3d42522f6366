// Many threads on one scan at once: renders, regions, calibration switches,
// measuring, dust, close-ups, clip probes and exports. Also built with
// -fsanitize=thread by hand to check the locking.
#include <gtest/gtest.h>

#include <barrier>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/settings/settings.hpp"
#include "ffi/scan/clip_probe.hpp"
#include "ffi/scan/closeup.hpp"
#include "ffi/scan/export.hpp"
#include "ffi/scan/methods.hpp"
#include "ffi/scan/registry.hpp"
#include "ffi/scan/render.hpp"
#include "ffi/scan/scan.hpp"
#include "scan_support.hpp"

namespace ffi = corvel_engine::ffi;
namespace st = corvel_engine::settings;

// Two threads ask for the left and right half of the same view. Settings, analysis and size are
// equal, so one render has to serve both requests, whichever comes first.
TEST(ScanConcurrency, RegionRendersOfOneKeyRenderOnce) {
    auto scan = scan_test::scan_of(scan_test::negative(200, 150));
    scan->gpu_failed = true;  // the CPU path
    const st::ConversionSettings s;
    const auto analysis = ffi::analyze(*scan, s);
    // Releases both threads together, so that the second request can arrive while the first is
    // still rendering.
    std::barrier start(2);
    ffi::PreviewImage parts[2];
    std::vector<std::jthread> threads;
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value because the loop changes it while the threads run. Each
        // thread writes its own element of the array, which needs no lock.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            const float x0 = i == 0 ? 0.0f : 0.5f;
            const st::CropRect region{x0, 0, x0 + 0.5f, 1};
            parts[i] = ffi::render_view_as(*scan, s, analysis, 200, region, st::OutputSpace::Srgb, true);
        });
    }
    // Destroying a jthread joins it, so both results are complete before they are read.
    threads.clear();
    EXPECT_EQ(scan->region_renders.load(), 1u);
    EXPECT_EQ(parts[0].full_width, parts[1].full_width);
    // The halves meet at 0.5 without a gap or a shared column: a full width of 200 would have to
    // split into widths that add up to exactly 200.
    EXPECT_EQ(parts[0].width + parts[1].width, parts[0].full_width);
}

TEST(ScanConcurrency, EverythingAtOnceOnOneScan) {
    // Two calibrations of different strength are registered, so that a render using the wrong one
    // would differ in its pixels.
    ffi::registry::put("conc-a", std::make_shared<const corvel_engine::flat_field::FlatField>(
                                     scan_test::tilted_flat_field(2.0f)));
    ffi::registry::put("conc-b", std::make_shared<const corvel_engine::flat_field::FlatField>(
                                     scan_test::tilted_flat_field(3.0f)));
    scan_test::TempDir dir;
    // The scan comes from a file rather than from memory because the same source is opened a
    // second time at the end, for comparison.
    const std::string source = dir.file("scan.tif");
    scan_test::write_tiff(source, scan_test::negative(150, 100));
    const auto scan = ffi::value_or_throw(ffi::open_scan(source, false));

    // Calibration repeats every 3 and exposure every 4: 0 gives conc-a at 0.0, 1 conc-b at 0.1, 2
    // none at 0.2, 4 conc-b at 0.0.
    const auto settings_for = [](int i) {
        st::ConversionSettings s;
        s.lens.flat_field = i % 3 == 0 ? "conc-a" : i % 3 == 1 ? "conc-b" : std::optional<std::string>{};
        s.exposure = 0.1f * static_cast<float>(i % 4);
        return s;
    };
    constexpr int workers = 8;
    std::barrier start(workers);
    std::vector<std::jthread> threads;
    // Eight workers share six kinds of work, so workers 6 and 7 repeat cases 0 and 1 and two
    // threads do the same thing at once.
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            start.arrive_and_wait();
            for (int round = 0; round < 3; ++round) {
                // Worker 0 goes through conc-a, conc-b and none in its three rounds while its
                // neighbours are one step ahead, so the shared scan keeps being asked for
                // different calibrations at the same time.
                const st::ConversionSettings s = settings_for(w + round);
                const auto analysis = ffi::analyze(*scan, s);
                switch (w % 6) {
                    case 0:
                        (void)ffi::render_preview(*scan, s, analysis, 120, st::OutputSpace::Srgb);
                        break;
                    case 1:
                        (void)ffi::render_view_as(*scan, s, analysis, 150, st::CropRect{0, 0, 0.5f, 0.5f},
                                                  st::OutputSpace::Srgb, true);
                        break;
                    case 2: {
                        ffi::ExportRequest request;
                        // Worker and round are both in the name, so each export has a target of
                        // its own.
                        request.path = dir.file("out-" + std::to_string(w) + "-" + std::to_string(round) + ".png");
                        request.format = corvel_engine::export_::Format::Png16;
                        EXPECT_TRUE(ffi::export_scan(*scan, s, analysis, request));
                        break;
                    }
                    case 3:
                        (void)ffi::find_dust(*scan, s, std::nullopt, 50.0f, 10);
                        (void)ffi::suggest_spot_source(*scan, 0.5f, 0.5f, 0.01f);
                        break;
                    case 4: {
                        corvel_engine::dust::Spot spot;
                        spot.x = 0.4f;
                        spot.y = 0.6f;
                        spot.radius = 0.02f;
                        (void)ffi::spot_closeups(*scan, s, analysis, std::vector{spot}, 32, st::OutputSpace::Srgb);
                        break;
                    }
                    default: {
                        const auto probe = ffi::make_clip_probe(*scan, s);
                        (void)ffi::white_share(*probe, s);
                        (void)ffi::guess_film(*scan);
                        (void)ffi::render_dust_view(*scan, s, std::nullopt, 80, 50.0f);
                    }
                }
            }
        });
    }
    // Waits for the workers, so the comparison below runs alone on the scan.
    threads.clear();
    // Whatever ran in between, the scan renders as a fresh one does.
    const st::ConversionSettings s = settings_for(0);
    const auto analysis = ffi::analyze(*scan, s);
    // This scan has never switched calibration or shared its state, which makes it the reference
    // for the used one. Both are rendered with the same settings and analysis.
    const auto fresh = ffi::value_or_throw(ffi::open_scan(source, false));
    const auto now = ffi::render_preview(*scan, s, analysis, 150, st::OutputSpace::Srgb);
    const auto then = ffi::render_preview(*fresh, s, analysis, 150, st::OutputSpace::Srgb);
    // Sizes are asserted first because the loop indexes both buffers with one counter.
    ASSERT_EQ(now.rgba.size(), then.rgba.size());
    for (std::size_t i = 0; i < now.rgba.size(); ++i) {
        // A difference of one level out of 255 is tolerated; the first larger one ends the test
        // and prints its index.
        ASSERT_LE(std::abs(int{now.rgba[i]} - int{then.rgba[i]}), 1) << i;
    }
}
