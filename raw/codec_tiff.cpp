// TIFF decoding: gray and RGB images of 8-bit and 16-bit integers or 32-bit
// floats, in strips or tiles, interleaved or in separate planes, are read
// chunk by chunk straight into the float result. Every other kind of TIFF
// that libtiff can turn into 8-bit RGBA (palette, YCbCr, CMYK, bilevel, ...)
// is read through libtiff's RGBA interface.
#include <fmt/format.h>
#include <tiffio.h>

#include <cstring>
#include <limits>

#include "raw/codec.hpp"
#include "raw/decode_budget.hpp"
#include "raw/tiff_file.hpp"

namespace corvel_engine::codec {

namespace {

using raw::Error;
using raw::ReadKind;

// How the samples of a directly readable TIFF are laid out.
struct Direct {
    SampleType type = SampleType::U8;
    // Can exceed what the colours need, as with alpha or other extra samples. It is the step from
    // one interleaved pixel to the next, so it must stay the file's own count.
    std::uint16_t samples = 1;  // samples per pixel in the file
    bool gray = false;
    bool min_is_white = false;
    bool separate = false;  // planes
};

// An empty result is not an error: it sends the file to libtiff's RGBA interface through
// decode_rgba. The Defaulted getters supply the standard's values for absent tags, so a file
// without a sample format counts as unsigned integer.
std::optional<Direct> direct_layout(const tiff_file::File& f) {
    Direct d;
    const std::uint16_t photometric = f.photometric();
    d.samples = f.samples_per_pixel();
    const std::uint16_t bits = f.bits_per_sample();
    std::uint16_t format = SAMPLEFORMAT_UINT;
    TIFFGetFieldDefaulted(f.get(), TIFFTAG_SAMPLEFORMAT, &format);
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(f.get(), TIFFTAG_PLANARCONFIG, &planar);
    if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
        d.gray = true;
        d.min_is_white = photometric == PHOTOMETRIC_MINISWHITE;
        if (d.samples < 1) return std::nullopt;
    } else if (photometric == PHOTOMETRIC_RGB) {
        if (d.samples < 3) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (format == SAMPLEFORMAT_UINT && bits == 8) {
        d.type = SampleType::U8;
    } else if (format == SAMPLEFORMAT_UINT && bits == 16) {
        d.type = SampleType::U16;
    } else if (format == SAMPLEFORMAT_IEEEFP && bits == 32) {
        d.type = SampleType::F32;
        // Floats are delivered as stored, so white-is-zero has no effect on them; there is no
        // fixed maximum to turn them round against.
        d.min_is_white = false;
    } else {
        return std::nullopt;
    }
    if (planar != PLANARCONFIG_CONTIG && planar != PLANARCONFIG_SEPARATE) return std::nullopt;
    // With a single sample per pixel the two planar settings store the same bytes, so such a file
    // is treated as interleaved and can still stream its rows.
    d.separate = planar == PLANARCONFIG_SEPARATE && d.samples > 1;
    return d;
}

std::size_t sample_bytes(SampleType t) {
    return t == SampleType::U8 ? 1 : t == SampleType::U16 ? 2 : 4;
}

class TiffDecoder final : public Decoder {
  public:
    TiffDecoder(tiff_file::File file, std::optional<Direct> direct, std::uint64_t memory_limit)
        : file_(std::move(file)), direct_(direct), memory_limit_(memory_limit) {}

    std::expected<core::Samples, Error> decode(Target target) override {
        // Even a file that can stream takes decode_direct here, which writes the chunks straight
        // into the result without going through a sink. Streaming is used only when a caller asks
        // for decode_rows.
        return direct_ ? decode_direct(target) : decode_rgba(target);
    }

    // Interleaved strips give whole rows in order, so they stream: a halved
    // decode then never holds the full-size floats.
    bool streams_rows() const override {
        return direct_ && !direct_->separate && TIFFIsTiled(file_.get()) == 0;
    }

    std::expected<void, Error> decode_rows(Target target, const RowSink& sink) override {
        if (!streams_rows()) return Decoder::decode_rows(target, sink);
        const Header& h = header_;
        const Direct d = *direct_;
        const auto layout = tiff_file::chunk_layout(file_, h.width);
        if (!layout) return std::unexpected(failure("the image has no strips or tiles"));
        const std::size_t tch = target == Target::Rgb ? 3 : 1;
        // Counts the two row buffers below, one with the file's samples and one with the target's
        // floats. An RGB row 4000 wide going to RGB needs 4000 * (3 + 3) = 24,000 floats, or
        // 96,000 bytes, on top of one chunk.
        const std::uint64_t row_floats = std::uint64_t{h.width} * (d.samples + tch);
        if (layout->chunk_bytes + row_floats * sizeof(float) > memory_limit_) return std::unexpected(over_limit());

        const std::size_t sb = sample_bytes(d.type);
        core::Samples row(std::size_t{h.width} * d.samples);
        core::Samples converted(std::size_t{h.width} * tch);
        // The next row the sink is owed, and so also the number of rows delivered. A strip must
        // start exactly here: after strips at 0 and 16 of 16 rows, the next has to begin at 32,
        // because a sink cannot go back to fill a gap.
        std::uint64_t next = 0;
        auto done = tiff_file::for_each_chunk(
            file_, *layout, h.width, h.height, 1, d.samples * sb, [&](const tiff_file::Chunk& c) {
                if (raw::decode_stopped()) return false;
                const auto part = tiff_file::clip(c, h.width, h.height);
                if (!part) return true;
                // Strips come in the order of their rows; one out of place
                // (a crafted strip table) stops the decode.
                if (c.y != next || c.x != 0 || part->columns != h.width) return false;
                for (std::uint64_t r = 0; r < part->rows; ++r) {
                    // Rows in the chunk lie c.width pixels apart, while the check above has made
                    // sure that the part inside the image spans its full width.
                    const std::uint8_t* src = c.bytes.data() + r * c.width * d.samples * sb;
                    samples_to_floats(src, row.size(), d.type, d.min_is_white, row.data());
                    convert_pixels(row.data(), h.width, d.samples, d.gray, target, converted.data());
                    sink(static_cast<std::size_t>(next++), converted.data());
                }
                return true;
            });
        if (!done) return std::unexpected(failure(done.error().empty() ? "the strips are out of order" : done.error()));
        // The order check catches gaps between strips but not strips missing at the end. With a
        // height of 100 and strips that stop after row 95, `next` is 96 and the decode fails.
        if (next != h.height) return std::unexpected(failure("the strips don't cover the image"));
        return {};
    }

  private:
    Error failure(std::string_view what) const {
        // libtiff's own message, when the handle has collected one, says more than the general
        // text, so `what` is only the fallback.
        std::string e = file_.last_error();
        return Error::read(ReadKind::Decoding, e.empty() ? std::string(what) : std::move(e));
    }

    Error over_limit() const { return Error::read(ReadKind::Limits, "memory limit exceeded"); }

    std::expected<core::Samples, Error> decode_direct(Target target) {
        const Header& h = header_;
        const Direct d = *direct_;
        const auto layout = tiff_file::chunk_layout(file_, h.width);
        if (!layout) return std::unexpected(failure("the image has no strips or tiles"));
        // Unlike decode_rows, this holds the whole float image, so the limit must cover it
        // together with one chunk. The test comes before either is allocated.
        if (output_bytes(h, target) + layout->chunk_bytes > memory_limit_) return std::unexpected(over_limit());

        const std::size_t tch = target == Target::Rgb ? 3 : 1;
        // Not filled first: the chunks cover the image and each writes its
        // pixels (separate planes: the first plane assigns, the others add).
        core::Samples out(h.pixels() * tch);
        const std::size_t sb = sample_bytes(d.type);
        // In separate planes a chunk holds one sample per pixel of one plane, so the walk covers
        // d.samples planes with one-sample pixels. Interleaved files have a single plane whose
        // pixels carry d.samples samples.
        const std::uint32_t planes = d.separate ? d.samples : 1;
        const std::size_t chunk_samples = d.separate ? 1 : d.samples;
        core::Samples row;
        auto done = tiff_file::for_each_chunk(
            file_, *layout, h.width, h.height, planes, chunk_samples * sb, [&](const tiff_file::Chunk& c) {
                if (raw::decode_stopped()) return false;
                const auto part = tiff_file::clip(c, h.width, h.height);
                if (!part) return true;
                const auto cols = static_cast<std::size_t>(part->columns);
                // Only the columns inside the image are converted, and their number can change
                // from chunk to chunk. In an image 300 wide with tiles of 256, the second tile in
                // a row has 44 useful columns.
                row.resize(cols * chunk_samples);
                for (std::uint64_t r = 0; r < part->rows; ++r) {
                    // The source steps by the chunk's full width, padding included, not by `cols`.
                    // In that second tile of 44 useful columns, row 1 still starts 256 pixels in.
                    const std::uint8_t* src = c.bytes.data() + r * c.width * chunk_samples * sb;
                    samples_to_floats(src, row.size(), d.type, d.min_is_white, row.data());
                    // Both coordinates are in image pixels and `tch` turns them into floats. For a
                    // tile at x 256, y 0 in an image 300 wide, row 2 goes to pixel 2 * 300 + 256 =
                    // 856, which is float 2568 for RGB.
                    float* dst = out.data() + ((c.y + r) * h.width + c.x) * tch;
                    if (!d.separate) {
                        convert_pixels(row.data(), cols, chunk_samples, d.gray, target, dst);
                    } else {
                        place_plane(row.data(), cols, c.plane, d.gray, target, dst);
                    }
                }
                return true;
            });
        if (!done) return std::unexpected(failure(done.error()));
        return out;
    }

    // One plane's samples into the pixels they belong to: gray repeats its
    // first plane, RGB places its first three, luma adds each in turn.
    static void place_plane(const float* v, std::size_t n, std::uint32_t plane, bool gray, Target target, float* dst) {
        // Planes beyond those the colours need, such as alpha, are read but must not touch the
        // pixels.
        if (gray && plane != 0) return;
        if (!gray && plane > 2) return;
        if (target == Target::Rgb) {
            for (std::size_t i = 0; i < n; ++i) {
                if (gray) {
                    dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = v[i];
                } else {
                    dst[3 * i + plane] = v[i];
                }
            }
            return;
        }
        // Luma is built up over three calls for the same pixels. Plane 0 assigns because `out`
        // holds no defined value before it, and planes 1 and 2 add, so plane 0 has to come first.
        // Red 0.5, green 1 and blue 0 give 0.1063, then 0.8215, and stay there.
        const float w = gray ? 1.0f : plane == 0 ? luma_r : plane == 1 ? luma_g : luma_b;
        if (gray || plane == 0) {
            for (std::size_t i = 0; i < n; ++i) dst[i] = w * v[i];
            return;
        }
        for (std::size_t i = 0; i < n; ++i) dst[i] += w * v[i];
    }

    std::expected<core::Samples, Error> decode_rgba(Target target) {
        const Header& h = header_;
        // The packed RGBA image and the float result exist at the same time, so both count. For
        // 1000 x 1000 pixels to RGB that is 12,000,000 bytes of floats plus 4,000,000 bytes of
        // RGBA.
        if (output_bytes(h, target) + h.pixels() * 4 > memory_limit_) return std::unexpected(over_limit());
        std::vector<std::uint32_t> rgba(h.pixels());
        // Rows as the file stores them: the orientation is reported, not applied.
        const int orientation = h.orientation >= 1 && h.orientation <= 8 ? h.orientation : ORIENTATION_TOPLEFT;
        if (!TIFFReadRGBAImageOriented(file_.get(), h.width, h.height, rgba.data(), orientation, 0))
            return std::unexpected(failure("could not decode the image"));
        const std::size_t tch = target == Target::Rgb ? 3 : 1;
        core::Samples out(h.pixels() * tch);
        float px[3];
        for (std::size_t i = 0; i < rgba.size(); ++i) {
            const std::uint32_t p = rgba[i];
            px[0] = static_cast<float>(TIFFGetR(p)) / 255.0f;
            px[1] = static_cast<float>(TIFFGetG(p)) / 255.0f;
            px[2] = static_cast<float>(TIFFGetB(p)) / 255.0f;
            // A one-pixel run of three samples. The RGBA interface returns gray and palette files
            // as colour too, so `gray` is false here and a Gray target is reduced through the luma
            // weights.
            convert_pixels(px, 1, 3, false, target, out.data() + i * tch);
        }
        return out;
    }

    tiff_file::File file_;
    std::optional<Direct> direct_;
    std::uint64_t memory_limit_;
};

}  // namespace

std::expected<std::unique_ptr<Decoder>, Error> open_tiff(const Input& input, std::uint64_t memory_limit) {
    // Checked first because tiff_file::File opens by path, and an input in memory supplies bytes
    // instead.
    if (input.in_memory) return std::unexpected(Error::read(ReadKind::Unsupported, "TIFF from memory"));
    auto file = tiff_file::File::open(input.path, memory_limit);
    if (!file) return std::unexpected(Error::read(ReadKind::Decoding, file.error()));

    Header h;
    h.format = Format::Tiff;
    h.width = file->width();
    h.height = file->height();
    if (h.width == 0 || h.height == 0)
        return std::unexpected(Error::read(ReadKind::Decoding, "the image has no pixels"));
    // A compression this libtiff was built without is a feature the reader
    // cannot read, not damage.
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(file->get(), TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression)) {
        return std::unexpected(
            Error::read(ReadKind::Unsupported, fmt::format("compression scheme {} is not supported", compression)));
    }
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(file->get(), TIFFTAG_ORIENTATION, &orientation);
    // A value outside 1 to 8 is treated as the normal orientation and does not make the file
    // unreadable.
    h.orientation = orientation >= 1 && orientation <= 8 ? static_cast<std::uint8_t>(orientation) : 1;
    h.icc = file->icc_profile();

    // Uncompressed data whose chunks cannot hold the pixels the header
    // declares is refused here, before anyone takes memory for them.
    if (compression == COMPRESSION_NONE) {
        if (auto whole = tiff_file::check_uncompressed_extent(*file); !whole)
            return std::unexpected(Error::read(ReadKind::Decoding, whole.error()));
    }
    const auto direct = direct_layout(*file);
    if (direct) {
        // The reported layout is held to at most two channels for gray and four for RGB, whatever
        // the file has: gray with 3 samples is reported as 2, RGB with 5 as 4. Decoding still
        // steps by the true count in Direct.
        h.layout.channels = direct->gray ? (direct->samples >= 2 ? 2 : 1) : (direct->samples >= 4 ? 4 : 3);
        h.layout.bits = static_cast<std::uint8_t>(8 * sample_bytes(direct->type));
        h.layout.is_float = direct->type == SampleType::F32;
    } else {
        char message[1024] = {};
        // Asks libtiff whether its RGBA interface can take this file before a decoder is made, so
        // an unreadable kind is reported as Unsupported at open and not during the decode.
        if (!TIFFRGBAImageOK(file->get(), message)) {
            return std::unexpected(
                Error::read(ReadKind::Unsupported, message[0] != '\0' ? message : "unsupported TIFF"));
        }
        // The layout of what decode_rgba reads, not of what the file stores: a bilevel or CMYK
        // file is reported as 8-bit RGBA as well.
        h.layout = SampleLayout{4, 8, false};
    }
    // The file moves into the decoder here, so whatever needs the open handle must come before
    // this line. `h` was filled separately for that reason and is handed over afterwards.
    auto decoder = std::make_unique<TiffDecoder>(std::move(*file), direct, memory_limit);
    decoder->set_header(std::move(h));
    return decoder;
}

}  // namespace corvel_engine::codec
