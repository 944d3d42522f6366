// Without a Vulkan driver there is no context, nothing is printed, and a
// view comes from the CPU chain.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gpu_support.hpp"

namespace {

using namespace gpu_test;

// Set by the ctest run that points the Vulkan loader at no driver at all.
bool loader_has_no_driver() {
    const char* files = std::getenv("VK_DRIVER_FILES");
    return files && std::strstr(files, "no-driver");
}

TEST(GpuFallback, NoDriverMeansNoContextSilentlyAndTheCpuView) {
    cg::Options options = test_options();
    // With a real driver around, the missing driver is injected instead.
    options.inject_no_driver = !loader_has_no_driver();
    testing::internal::CaptureStderr();
    const auto gpu = cg::Gpu::create(options);
    const cg::Gpu* shared = cg::Gpu::shared(options);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gpu, nullptr);
    EXPECT_EQ(shared, nullptr);
    EXPECT_EQ(cg::Gpu::shared(options), nullptr);  // the failed set-up is kept, not retried
    EXPECT_EQ(printed.find("GPU"), std::string::npos) << printed;

    st::ConversionSettings s;
    s.grain.amount = 40.0f;
    const an::Analysis a = analysis_for(st::FilmType::ColorNegative);
    const img::Image scan = scan_for(st::FilmType::ColorNegative, 24, 16, false);
    const cg::RenderedView view = view_or_cpu(gpu.get(), scan, s, a, {});
    const cg::RenderedView cpu = cpu_view(scan, s, a, {});
    EXPECT_EQ(view.rgba, cpu.rgba);
    EXPECT_EQ(view.width, 24u);
    EXPECT_EQ(view.full_height, 16u);
}

}  // namespace
