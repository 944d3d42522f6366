// The raster decoding facility under the raster reader: TIFF (libtiff), PNG
// (libpng) and JPEG (libjpeg-turbo) behind one small interface.
//
// `open` recognises the format from the content (never from the name),
// reads the header — pixel size, sample layout, embedded ICC profile, EXIF
// orientation — and returns a decoder that can then decode the whole image
// into RGB floats (8-bit samples v / 255, 16-bit v / 65535, floats as
// stored, gray repeated, alpha dropped) or into one-channel floats (RGB
// reduced to its luma). Nothing of the image is decoded before the caller
// has seen the header and checked its limits; the decoder refuses to
// allocate beyond its memory limit.
//
// The libraries' own error paths never reach the process: libjpeg's and
// libpng's fatal errors come back here as errors (they are set up never to
// exit), libtiff's messages are collected per handle, and nothing is
// printed.
#pragma once

#include "engine/core/samples.hpp"
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "raw/error.hpp"

namespace corvel_engine::codec {

enum class Format : std::uint8_t { Png, Jpeg, Tiff };

// How the file stores its samples: 1 (gray), 2 (gray and alpha), 3 (RGB) or
// 4 (RGBA) channels of 8-bit or 16-bit integers or 32-bit floats.
struct SampleLayout {
    std::uint8_t channels = 3;
    std::uint8_t bits = 8;
    bool is_float = false;

    std::uint64_t bytes_per_pixel() const { return std::uint64_t{channels} * (bits / 8u); }
    bool rgb_integer() const { return channels == 3 && !is_float && (bits == 8 || bits == 16); }
    bool integer16() const { return !is_float && bits == 16; }
    friend bool operator==(const SampleLayout&, const SampleLayout&) = default;
};

struct Header {
    Format format = Format::Png;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    SampleLayout layout;
    std::optional<std::vector<std::uint8_t>> icc;  // the embedded ICC profile
    std::uint8_t orientation = 1;                  // the EXIF orientation value, 1 when none

    std::uint64_t pixels() const { return std::uint64_t{width} * height; }
    std::uint64_t decoded_bytes() const { return pixels() * layout.bytes_per_pixel(); }
};

// What a decode produces.
enum class Target : std::uint8_t { Rgb, Gray };

// Receives decoded rows in order, each `width` pixels of floats of the
// decode's target.
using RowSink = std::function<void(std::size_t y, const float* row)>;

class Decoder {
  public:
    virtual ~Decoder() = default;
    const Header& header() const { return header_; }
    void set_header(Header h) { header_ = std::move(h); }
    // The whole image as floats of `target`, rows from the top.
    virtual std::expected<core::Samples, raw::Error> decode(Target target) = 0;
    // The rows one at a time, top to bottom, without holding the whole image
    // as floats; false when this decoder cannot (the caller then decodes the
    // whole image).
    virtual bool streams_rows() const { return false; }
    virtual std::expected<void, raw::Error> decode_rows(Target target, const RowSink& sink);

  protected:
    // `decode` of a decoder that streams rows: the rows gathered into one
    // image, refused when its floats would pass `memory_limit`.
    std::expected<core::Samples, raw::Error> decode_all_rows(Target target, std::uint64_t memory_limit);

    Header header_;
};

// Halves an image as its rows arrive: each output pixel is the mean of the
// 2 x 2 block it covers, summed in the same order as a halving of the whole
// image, so the result is the same to the bit. The output is the only
// image-sized buffer (a quarter of the image).
class RowHalver {
  public:
    RowHalver(std::uint32_t width, std::uint32_t height, std::size_t channels);
    void add(std::size_t y, const float* row);
    std::uint32_t width() const { return hw_; }
    std::uint32_t height() const { return hh_; }
    core::Samples take() { return std::move(out_); }

  private:
    std::uint32_t w_, h_, hw_, hh_;
    std::size_t channels_;
    core::Samples out_;
};

// Where the bytes come from: a file, or bytes in memory (which must outlive
// the decoder).
struct Input {
    std::string_view path;
    std::span<const std::uint8_t> memory;
    bool in_memory = false;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The input's file opened for reading, or null for an input in memory.
std::expected<FilePtr, raw::Error> open_file(const Input& input);

// Opens the input, recognises its format and reads its header. The memory
// limit covers what decoding will allocate (the floats it returns and the
// libraries' own buffers). Errors: Io when the file cannot be read,
// Unsupported for content of no known format, Decoding for a damaged header.
std::expected<std::unique_ptr<Decoder>, raw::Error> open(const Input& input, std::uint64_t memory_limit);

// The format whose signature starts `head`, if any.
std::optional<Format> sniff(std::span<const std::uint8_t> head);

// The orientation value (tag 0x0112 of the first directory) of a
// TIFF-structured EXIF block; 0 when there is none or the block is damaged.
std::uint8_t exif_orientation(std::span<const std::uint8_t> tiff_block);

// Luma weights for reading an RGB image as gray (Rec. 709).
inline constexpr float luma_r = 0.2126f;
inline constexpr float luma_g = 0.7152f;
inline constexpr float luma_b = 0.0722f;

// The per-pixel layout conversion every decoder shares: `n` pixels, `stride`
// floats apart, gray (first sample) or RGB (first three), into `out` as
// `target` (three or one floats per pixel).
void convert_pixels(const float* in, std::size_t n, std::size_t stride, bool gray, Target target, float* out);

// How samples are stored: 8-bit or 16-bit unsigned integers (the machine's
// byte order) or 32-bit floats.
enum class SampleType : std::uint8_t { U8, U16, F32 };

// `count` samples to floats: v / 255, v / 65535 or as stored; `invert`
// (white is zero) turns integer samples round first.
void samples_to_floats(const std::uint8_t* in, std::size_t count, SampleType type, bool invert, float* out);

// Bytes of float output a decode into `target` allocates.
std::uint64_t output_bytes(const Header& h, Target target);

// Decoders per format (codec_png.cpp, codec_jpeg.cpp, codec_tiff.cpp).
std::expected<std::unique_ptr<Decoder>, raw::Error> open_png(const Input& input, std::uint64_t memory_limit);
std::expected<std::unique_ptr<Decoder>, raw::Error> open_jpeg(const Input& input, std::uint64_t memory_limit);
std::expected<std::unique_ptr<Decoder>, raw::Error> open_tiff(const Input& input, std::uint64_t memory_limit);

}  // namespace corvel_engine::codec
