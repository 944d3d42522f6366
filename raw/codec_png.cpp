// PNG decoding through libpng. libpng reports a fatal error by jumping out
// of the failing call; every libpng call that can fail runs inside
// `guarded`, whose frame holds nothing that needs destroying, so the jump
// only ever crosses libpng's own frames.
#include <png.h>
#include <sys/stat.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "raw/codec.hpp"
#include "raw/decode_budget.hpp"

namespace corvel_engine::codec {

namespace {

using raw::Error;
using raw::ReadKind;

// Where libpng's reads and error texts go; its address is handed to libpng.
struct PngIo {
    // Null for an input in memory. The decoder's file_ owns the handle and closes it; this is only
    // a borrowed pointer.
    std::FILE* file = nullptr;
    std::span<const std::uint8_t> memory;
    std::size_t position = 0;
    char message[256] = {};
};

void read_bytes(png_structp png, png_bytep out, std::size_t n) {
    // A decode no longer wanted ends at its next read.
    if (raw::decode_stopped()) png_error(png, "stopped");
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (io->file != nullptr) {
        if (std::fread(out, 1, n, io->file) != n) png_error(png, "unexpected end of file");
        return;
    }
    // `position` never passes the size, so the subtraction cannot wrap, whereas adding `n` to the
    // position might. With 100 bytes and position 96, a request for 8 exceeds the 4 left and fails
    // before anything is copied.
    if (n > io->memory.size() - io->position) png_error(png, "unexpected end of data");
    std::memcpy(out, io->memory.data() + io->position, n);
    io->position += n;
}

// The error pointer is the same PngIo that serves the reads, so failure() finds the text there;
// texts over 255 characters are cut. libpng requires that this function not return, hence the jump
// back into the `guarded` call in progress.
[[noreturn]] void on_error(png_structp png, png_const_charp text) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->message, sizeof io->message, "%s", text != nullptr ? text : "PNG error");
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Runs `f` with libpng's error jump landing here: false when libpng failed.
template <class F>
bool guarded(png_structp png, F&& f) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    f();
    return true;
}

class PngDecoder final : public Decoder {
  public:
    PngDecoder(FilePtr file, std::span<const std::uint8_t> memory,
               std::uint64_t memory_limit)
        : file_(std::move(file)), memory_limit_(memory_limit) {
        io_ = std::make_unique<PngIo>();
        io_->file = file_.get();
        io_->memory = memory;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, io_.get(), on_error, on_warning);
        if (png_ != nullptr) info_ = png_create_info_struct(png_);
    }
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;
    ~PngDecoder() override {
        if (png_ != nullptr) png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
    }

    std::expected<void, Error> read_header() {
        if (png_ == nullptr || info_ == nullptr) return std::unexpected(Error::read(ReadKind::Limits, "out of memory"));
        png_structp png = png_;
        png_infop info = info_;
        png_set_read_fn(png, io_.get(), read_bytes);
        // Lifts libpng's default caps on width and height, so that a large image still gets its
        // header read and the caller can judge the size by its own limits.
        png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
        if (!guarded(png, [&] { png_read_info(png, info); })) return std::unexpected(failure());

        Header h;
        h.format = Format::Png;
        h.width = png_get_image_width(png, info);
        h.height = png_get_image_height(png, info);
        const int type = png_get_color_type(png, info);
        const int depth = png_get_bit_depth(png, info);
        // The layout describes what decoding yields, not what is stored: gray of 1, 2 or 4 bits is
        // widened to 8, and a palette image takes the last case below, as 8-bit RGB.
        h.layout.bits = depth == 16 ? 16 : 8;
        h.layout.channels = type == PNG_COLOR_TYPE_GRAY         ? 1
                            : type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                            : type == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                                                                : 3;
        // The rows as stored, before any expansion: what the compressed data
        // must unpack to, one filter byte per row on top. Deflate expands
        // data at most about 1032:1, so a file too short for its declared
        // size is refused here, before anyone makes anything image-sized.
        const std::uint64_t stored = std::uint64_t{h.height} * (std::uint64_t{png_get_rowbytes(png, info)} + 1);
        // For 1000 x 1000 RGB at 8 bits, `stored` is 1000 * 3001 = 3,001,000 bytes, and dividing
        // by 1032 gives 2907, so an input of fewer than 2907 bytes is refused. Dividing the large
        // number, not multiplying the input size, also avoids an overflow when input_bytes()
        // returns UINT64_MAX.
        if (stored / max_inflation > input_bytes())
            return std::unexpected(Error::read(ReadKind::Decoding, "the file is too short for its picture size"));
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(png, info, &name, &compression, &profile, &length) != 0 && profile != nullptr)
            h.icc = std::vector<std::uint8_t>(profile, profile + length);
        png_bytep exif = nullptr;
        png_uint_32 exif_length = 0;
        if (png_get_eXIf_1(png, info, &exif_length, &exif) != 0 && exif != nullptr) {
            const std::uint8_t o = exif_orientation(std::span<const std::uint8_t>(exif, exif_length));
            // exif_orientation gives 0 when it finds nothing usable, so the header then keeps its
            // default of 1.
            if (o >= 1 && o <= 8) h.orientation = o;
        }
        set_header(std::move(h));
        return {};
    }

    std::expected<core::Samples, Error> decode(Target target) override {
        return decode_all_rows(target, memory_limit_);
    }

    bool streams_rows() const override { return true; }

    std::expected<void, Error> decode_rows(Target target, const RowSink& sink) override {
        const Header& h = header_;
        png_structp png = png_;
        png_infop info = info_;
        const int type = png_get_color_type(png, info);
        const int depth = png_get_bit_depth(png, info);
        int passes = 1;
        // The transformations must be requested before png_read_update_info, which works out the
        // row size they lead to; the queries after this block depend on it. The swap is there
        // because PNG stores 16-bit samples high byte first, while samples_to_floats reads the
        // machine's order.
        const bool ok = guarded(png, [&] {
            if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
            if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
            if (depth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
            passes = png_set_interlace_handling(png);
            png_read_update_info(png, info);
        });
        if (!ok) return std::unexpected(failure());
        const std::size_t row_bytes = png_get_rowbytes(png, info);
        // Asked again after the update, not taken from the header: a palette with transparency
        // expands to four channels although the header says three. convert_pixels steps by this
        // count, so the extra alpha is skipped.
        const std::size_t channels = png_get_channels(png, info);
        const std::size_t width = h.width;
        // Guards the conversion below, which reads width * channels samples from the row buffer; a
        // shorter row would be read past its end.
        if (channels == 0 || row_bytes < width * channels * (depth == 16 ? 2u : 1u))
            return std::unexpected(Error::read(ReadKind::Decoding, "unexpected row layout"));

        const bool interlaced = passes > 1;
        // An interlaced image has complete rows only after its last pass, so the whole of it is
        // held as stored bytes. At 4000 x 3000 in 8-bit RGB that makes 36,000,000 bytes plus
        // 48,000 for one row of floats; without interlacing it is 12,000 plus 48,000.
        const std::uint64_t rows_held = interlaced ? h.height : 1;
        if (row_bytes * rows_held + width * channels * sizeof(float) > memory_limit_)
            return std::unexpected(Error::read(ReadKind::Limits, "memory limit exceeded"));

        const std::size_t tch = target == Target::Rgb ? 3 : 1;
        core::Samples floats(width * channels);
        core::Samples converted(width * tch);
        // libpng writes every byte of it, so it is not cleared first.
        const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(row_bytes * rows_held);
        const SampleType sample = depth == 16 ? SampleType::U16 : SampleType::U8;
        // Fewer than three channels means gray, with or without alpha, and only the first sample
        // is then used. `floats` and `converted` are reused for the next row, so the sink must
        // take what it needs before it returns.
        const auto convert_row = [&](const std::uint8_t* row, std::size_t y) {
            samples_to_floats(row, floats.size(), sample, false, floats.data());
            convert_pixels(floats.data(), width, channels, channels < 3, target, converted.data());
            sink(y, converted.data());
        };
        if (interlaced) {
            std::vector<png_bytep> rows(h.height);
            for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = buffer.get() + y * row_bytes;
            png_bytepp row_list = rows.data();
            // png_read_image runs through the passes itself. A jump from inside it lands in
            // `guarded`, called from this function, so `rows` and `buffer` are still destroyed
            // normally on the error return.
            if (!guarded(png, [&] { png_read_image(png, row_list); })) return std::unexpected(failure());
            for (std::size_t y = 0; y < rows.size(); ++y) convert_row(rows[y], y);
        } else {
            png_bytep row = buffer.get();
            for (std::size_t y = 0; y < h.height; ++y) {
                // An error partway down leaves the earlier rows already delivered, so a caller
                // must discard what its sink gathered when this returns an error.
                if (!guarded(png, [&] { png_read_row(png, row, nullptr); })) return std::unexpected(failure());
                convert_row(row, y);
            }
        }
        return {};
    }

  private:
    static constexpr std::uint64_t max_inflation = 1032;

    // The bytes of the whole input: the file's size, or the bytes in memory.
    std::uint64_t input_bytes() const {
        if (io_->file == nullptr) return io_->memory.size();
        struct stat st {};
        // A pipe or other non-regular file has no meaningful size. Reporting the largest value
        // makes the length check in read_header pass, and a file that is too short then fails when
        // it is read.
        if (::fstat(::fileno(io_->file), &st) != 0 || !S_ISREG(st.st_mode)) return UINT64_MAX;
        return static_cast<std::uint64_t>(st.st_size);
    }

    Error failure() const {
        return Error::read(ReadKind::Decoding, io_->message[0] != '\0' ? io_->message : "PNG error");
    }

    FilePtr file_;
    std::unique_ptr<PngIo> io_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::uint64_t memory_limit_;
};

}  // namespace

std::expected<std::unique_ptr<Decoder>, Error> open_png(const Input& input, std::uint64_t memory_limit) {
    auto file = open_file(input);
    if (!file) return std::unexpected(std::move(file.error()));
    auto decoder = std::make_unique<PngDecoder>(std::move(*file), input.memory, memory_limit);
    // An error return here drops the decoder, whose destructor releases the libpng structs and
    // closes the file.
    if (auto ok = decoder->read_header(); !ok) return std::unexpected(ok.error());
    return decoder;
}

}  // namespace corvel_engine::codec
