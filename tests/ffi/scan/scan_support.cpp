/*
 * Builds the inputs the scan tests share: synthetic pictures and flat fields made from arithmetic
 * alone, so a given size or tilt gives the same values on every run. A picture either goes
 * straight into a scan in memory, or is written as a TIFF into a temporary folder and opened from
 * there. The folder must outlive the scans that may decode its files again.
 */
#include "scan_support.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>

#include "export/writer.hpp"

namespace scan_test {

std::shared_ptr<ffi::Scan> scan_of(img::Image image) {
    auto scan = std::make_shared<ffi::Scan>();
    scan->path = "/nonexistent/orvane-scan-test.tif";
    scan->info.width = image.width;
    scan->info.height = image.height;
    scan->camera_matrix = image.matrix;
    scan->image_flag = image.profile_matrix;
    // Moved in last, because the size and the matrices above are read from `image` first.
    scan->corrected.image = std::make_shared<img::Image>(std::move(image));
    return scan;
}

img::Image negative(std::uint32_t width, std::uint32_t height) {
    img::Image im(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            const float grain = static_cast<float>((x * 7919u + y * 104729u) % 101u) / 101.0f;
            const float scene = 0.1f + 0.6f * (u + v) * 0.5f + 0.05f * grain;
            // `y` is widened before the multiplication, so the index is not computed in 32 bits.
            float* p = im.data.data() + (std::size_t{y} * width + x) * 3;
            p[0] = 0.6f * (1.0f - 0.7f * scene);
            p[1] = 0.3f * (1.0f - 0.8f * scene);
            p[2] = 0.15f * (1.0f - 0.85f * scene);
        }
    }
    return im;
}

corvel_engine::flat_field::FlatField tilted_flat_field(float tilt, std::uint32_t width, std::uint32_t height) {
    corvel_engine::flat_field::FlatField f;
    f.source_width = width;
    f.source_height = height;
    f.grid_width = 4;
    f.grid_height = 3;
    for (std::uint32_t j = 0; j < f.grid_height; ++j) {
        for (std::uint32_t i = 0; i < f.grid_width; ++i) {
            // `i + j` runs from 0 to 5, so the gain goes from 1 to `tilt` at the far corner.
            const float g = 1.0f + (tilt - 1.0f) * static_cast<float>(i + j) / 5.0f;
            f.gains.insert(f.gains.end(), {g, g * 0.9f + 0.1f, g});
        }
    }
    return f;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("orvane-scan-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_tiff(const std::string& path, const img::Image& image) {
    const auto written = corvel_engine::export_::write_linear_fixture(path, image);
    // A fatal assertion leaves only this function; the calling test goes on, marked as failed.
    ASSERT_TRUE(written.has_value());
}

}  // namespace scan_test
