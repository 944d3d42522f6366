// Scans for the bridge's scan tests: in memory, or written to a temporary
// linear TIFF that the scan can decode again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/flat_field/flat_field.hpp"
#include "engine/image/image.hpp"
#include "ffi/scan/scan.hpp"

namespace scan_test {

namespace img = corvel_engine::image;
namespace ffi = corvel_engine::ffi;

// A scan over an image held in memory; its file does not exist.
std::shared_ptr<ffi::Scan> scan_of(img::Image image);

// A smooth colour-negative-like picture with fine texture.
img::Image negative(std::uint32_t width, std::uint32_t height);

// A flat field of a 3:2 shot whose gains rise towards one corner (`tilt`
// sets how far: 1..4).
corvel_engine::flat_field::FlatField tilted_flat_field(float tilt, std::uint32_t width = 600,
                                                       std::uint32_t height = 400);

// A folder removed with everything in it when the value goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// Writes the image as a linear 16-bit TIFF at `path`.
void write_tiff(const std::string& path, const img::Image& image);

}  // namespace scan_test
