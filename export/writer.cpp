/*
 * Turns an image into a finished TIFF, PNG or JPEG file with its colour profile and metadata. The
 * public functions narrow down to `write_encoded`, which picks the format's helper, lets it write
 * through a buffered temporary file, and publishes that file under the target name only when
 * everything succeeded. Converting floats to 16-bit samples happens one step earlier, in
 * `write_converted`. The linear fixture takes its own path and writes directly to its target.
 */
#include "export/writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/parallel.hpp"
#include "engine/image/image.hpp"
#include "engine/output/encode.hpp"
#include "export/icc.hpp"
#include "export/jpeg_writer.hpp"
#include "export/png_writer.hpp"
#include "export/sink.hpp"
#include "export/temp_file.hpp"
#include "export/tiff_writer.hpp"

namespace corvel_engine::export_ {

namespace {

constexpr std::uint16_t tag_description = 270;
constexpr std::uint16_t tag_make = 271;
constexpr std::uint16_t tag_model = 272;
constexpr std::uint16_t tag_software = 305;
constexpr std::uint16_t tag_xmp = 700;
// The two date tags go into the EXIF directory; the other tags here go into the image directory.
constexpr std::uint16_t tag_date_original = 36867;
constexpr std::uint16_t tag_date_digitized = 36868;
constexpr std::uint16_t tag_icc = 34675;

// Only a view: `text` must outlive every use of the result.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Profile, software and XMP tags are added every time; description, make and model only when set.
// One date fills both EXIF date tags, and without a date the EXIF list stays empty, so
// `write_tiff` writes no EXIF directory.
std::expected<void, Error> write_tiff_file(ByteSink& out, std::uint32_t width, std::uint32_t height,
                                           std::span<const std::uint16_t> samples, std::span<const std::uint8_t> icc,
                                           const Metadata& metadata, std::string_view xmp) {
    TiffImage image{width, height, samples, {}, {}};
    image.tags.push_back(bytes_entry(tag_icc, FieldType::Byte, icc));
    image.tags.push_back(ascii_entry(tag_software, metadata.software_text()));
    if (metadata.description) image.tags.push_back(ascii_entry(tag_description, *metadata.description));
    if (metadata.make) image.tags.push_back(ascii_entry(tag_make, *metadata.make));
    if (metadata.model) image.tags.push_back(ascii_entry(tag_model, *metadata.model));
    image.tags.push_back(bytes_entry(tag_xmp, FieldType::Byte, bytes_of(xmp)));
    if (const auto date = metadata.exif_date()) {
        image.exif.push_back(ascii_entry(tag_date_original, *date));
        image.exif.push_back(ascii_entry(tag_date_digitized, *date));
    }
    return write_tiff(out, image);
}

std::expected<void, Error> write_png_file(ByteSink& out, std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint16_t> samples, std::span<const std::uint8_t> icc,
                                          const Metadata& metadata, std::string_view xmp) {
    // The encoder writes into `insert`, which adds the XMP chunk on the way to `out`. The offset
    // 33 is the 8-byte signature plus the 25 bytes of IHDR (length 4, type 4, data 13, CRC 4).
    InsertAt insert(out, png_xmp_offset, xmp_itxt_chunk(xmp));
    // Kept in a local because `PngImage` holds only a span of it.
    const std::vector<std::uint8_t> exif = exif_block(metadata);
    return write_png(insert, PngImage{width, height, samples, icc, exif});
}

// Unlike the other two formats, the JPEG is encoded completely in memory, because the XMP segment
// is inserted into the encoded bytes. The sink therefore sees a single write, and none if encoding
// fails.
std::expected<void, Error> write_jpeg_file(ByteSink& out, std::uint32_t width, std::uint32_t height,
                                           std::span<const std::uint16_t> samples, std::uint8_t quality,
                                           std::span<const std::uint8_t> icc, const Metadata& metadata,
                                           std::string_view xmp) {
    // Checked before the 8-bit copy is made.
    if (auto e = jpeg_size_error(width, height)) return std::unexpected(std::move(*e));
    const core::Buffer<std::uint8_t> samples8 = output::to_8bit(samples);
    const std::vector<std::uint8_t> exif = exif_block(metadata);
    auto jpeg = encode_jpeg(JpegImage{width, height, samples8, quality, icc, exif});
    if (!jpeg) return std::unexpected(std::move(jpeg.error()));
    // An empty segment means there is no XMP to insert; the JPEG is still written without it.
    if (const std::vector<std::uint8_t> segment = xmp_app1_segment(xmp); !segment.empty()) {
        insert_after_app_segments(*jpeg, segment);
    }
    return out.write(*jpeg);
}

}  // namespace

// Checks the range before the cast, since casting alone would accept any number: 2 gives a format,
// 3 gives nothing.
std::optional<Format> format_from_code(std::uint8_t code) {
    if (code > 2) return std::nullopt;
    return static_cast<Format>(code);
}

std::optional<settings::OutputSpace> space_from_code(std::uint8_t code) {
    if (code > 3) return std::nullopt;
    return static_cast<settings::OutputSpace>(code);
}

std::expected<void, Error> write_encoded(const std::filesystem::path& path, std::uint32_t width,
                                         std::uint32_t height, std::span<const std::uint16_t> samples,
                                         settings::OutputSpace space, Format format, std::uint8_t quality,
                                         const Metadata& metadata, Existing existing) {
    // An unknown format is refused, never written as something else.
    if (!format_from_code(static_cast<std::uint8_t>(format))) {
        return std::unexpected(
            Error{ErrorKind::Encode, "unknown export format " + std::to_string(static_cast<unsigned>(format))});
    }
    // Fetched before the temporary file is created, so a missing profile touches nothing on disk.
    const auto icc = icc_profile(space);
    if (!icc) return std::unexpected(icc.error());

    // A kept target that is there already fails before the encoding; one
    // that appears during it is caught when the file is published.
    std::error_code absent;
    // `symlink_status` does not follow links, so a link whose target is gone still counts as an
    // existing file. If the status can't be read, the path counts as absent and the export goes
    // on.
    if (existing == Existing::keep && std::filesystem::exists(std::filesystem::symlink_status(path, absent))) {
        return std::unexpected(Error{ErrorKind::Exists, path.string()});
    }
    auto temp = TempFile::create(path);
    if (!temp) return std::unexpected(std::move(temp.error()));
    // Borrows the descriptor from `temp`, which must stay alive and unpublished until the last
    // flush.
    BufferedFile file(temp->fd());
    const std::string xmp = xmp_packet(metadata);

    std::expected<void, Error> written;
    switch (format) {
        case Format::Tiff16:
            written = write_tiff_file(file, width, height, samples, *icc, metadata, xmp);
            break;
        case Format::Png16:
            written = write_png_file(file, width, height, samples, *icc, metadata, xmp);
            break;
        case Format::Jpeg:
            written = write_jpeg_file(file, width, height, samples, quality, *icc, metadata, xmp);
            break;
    }
    // Up to 8,192 bytes can still sit in the buffer. They must reach the file before `publish`,
    // which syncs and closes the descriptor and would otherwise put a truncated file in place.
    if (written) written = file.flush();
    // On failure the temporary file goes with `temp`.
    if (!written) return written;
    return temp->publish(path, existing);
}

std::expected<void, Error> write_converted(const std::filesystem::path& path, const image::Image& image,
                                           settings::OutputSpace space, Format format, std::uint8_t quality,
                                           bool scale_fit, const Metadata& metadata, Existing existing) {
    // Refuse before spending time on the encoding.
    if (!known_space(space)) return std::unexpected(icc_profile(space).error());
    // `scale_fit` keeps the colours as they are; without it they are gamut-compressed for the
    // output space.
    const core::Buffer<std::uint16_t> samples =
        output::encode_u16_for(image, space, scale_fit ? output::Gamut::Keep : output::Gamut::Compress);
    return write_encoded(path, image.width, image.height, samples, space, format, quality, metadata, existing);
}

std::expected<void, Error> write_with(const std::filesystem::path& path, const image::Image& image,
                                      settings::OutputSpace space, Format format, std::uint8_t quality,
                                      const Metadata& metadata) {
    return write_converted(path, image, space, format, quality, false, metadata);
}

std::expected<void, Error> write(const std::filesystem::path& path, const image::Image& image,
                                 settings::OutputSpace space, Format format, std::uint8_t quality) {
    return write_with(path, image, space, format, quality, Metadata{});
}

// Stores the image's values clamped and scaled, with no output space conversion, tagged with the
// linear working profile. It opens `path` itself, so an existing file is truncated at once rather
// than replaced at the end.
std::expected<void, Error> write_linear_fixture(const std::filesystem::path& path, const image::Image& image) {
    const auto icc = linear_working_icc();
    if (!icc) return std::unexpected(icc.error());
    core::Buffer<std::uint16_t> samples(image.data.size());
    parallel::for_rows(samples.size(), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            // NaN goes to 0 through fmax.
            const float v = std::fmin(std::fmax(image.data[i], 0.0f), 1.0f);
            // Adding 0.5 rounds to nearest, as the cast cuts off the fraction: 0.5 gives 32767.5 +
            // 0.5 = 32768, and 1.0 gives 65535.5, cut to 65535, so the top value still fits.
            samples[i] = static_cast<std::uint16_t>(v * 65535.0f + 0.5f);
        }
    }, 4096);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(io_error(errno));
    BufferedFile file(fd);
    TiffImage tiff{image.width, image.height, samples, {}, {}};
    tiff.tags.push_back(bytes_entry(tag_icc, FieldType::Byte, *icc));
    auto written = write_tiff(file, tiff);
    if (written) written = file.flush();
    // `close` comes first in the condition so that it runs after a failed write too. Its own error
    // is reported only when the writing succeeded, which keeps the earlier error, and an
    // interrupted close is not a failure.
    if (::close(fd) != 0 && written && errno != EINTR) written = std::unexpected(io_error(errno));
    return written;
}

}  // namespace corvel_engine::export_
