// Small image files made by the tests themselves: TIFF, PNG, JPEG and a tiny
// CFA DNG, written with the same libraries the readers use, plus ICC
// profiles made with Little CMS. Each test writes into its own scratch folder
// inside the build tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace raw_fixtures {

// A fresh, empty folder for the running test (removed by the next run).
std::filesystem::path scratch_dir();

struct TiffSpec {
    std::uint32_t width = 8;
    std::uint32_t height = 8;
    std::uint16_t samples = 3;  // 1 gray, 3 RGB, 4 RGBA
    std::uint16_t bits = 16;    // 8 or 16
    bool separate_planes = false;
    std::uint32_t rows_per_strip = 0;  // 0: one strip
    std::uint32_t tile = 0;            // a multiple of 16: tiled
    std::optional<std::vector<std::uint8_t>> icc;
    std::optional<std::uint16_t> sample_format;
    std::optional<std::uint16_t> orientation;
};

// Samples are interleaved, rows from the top; 8-bit files take the low byte
// of each value.
void write_tiff(const std::filesystem::path& path, const TiffSpec& spec, const std::vector<std::uint16_t>& samples);

// An 8-bit JPEG (1 or 3 components) at quality 100, optionally with an ICC profile.
void write_jpeg(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int components,
                const std::vector<std::uint8_t>& samples, const std::optional<std::vector<std::uint8_t>>& icc = {});

// A PNG of 8-bit or 16-bit RGB, optionally with a raw cICP chunk payload
// placed before the image data.
void write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int bits,
               const std::vector<std::uint16_t>& samples, const std::optional<std::vector<std::uint8_t>>& cicp = {});

struct DngSpec {
    std::uint32_t width = 64;
    std::uint32_t height = 48;
    std::string make = "Orvane";
    std::string model = "Test Cam";
    std::optional<std::uint16_t> constant;  // every raw sample this value
};

// A single-directory DNG with an RGGB Bayer mosaic of a smooth colour
// scene (12-bit values), a colour matrix and an as-shot neutral.
void write_cfa_dng(const std::filesystem::path& path, const DngSpec& spec);

// ICC profiles.
std::vector<std::uint8_t> gray_gamma_icc(double gamma);
std::vector<std::uint8_t> cmyk_icc();
std::vector<std::uint8_t> rgb_icc(double gamma, bool rec2020_primaries);

std::vector<std::uint8_t> read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace raw_fixtures
