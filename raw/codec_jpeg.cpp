// JPEG decoding through libjpeg-turbo. libjpeg's default fatal-error
// handler ends the process; here it jumps back out of the failing call
// instead (every libjpeg call runs inside `guarded`, whose frame holds
// nothing that needs destroying), and its warnings are kept rather than
// printed. A file that ends before its image does is an error: libjpeg
// would otherwise fill the missing rows with gray and call it a success.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "raw/codec.hpp"
#include "raw/decode_budget.hpp"

namespace corvel_engine::codec {

namespace {

using raw::Error;
using raw::ReadKind;

// There is one of these per decoder, inside State. The handlers receive only libjpeg's cinfo
// pointer and get back here by casting cinfo->err, which works because pub sits at offset zero.
struct ErrorManager {
    jpeg_error_mgr pub{};  // first member: libjpeg sees only this part
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool truncated = false;
};

// This must not return, since libjpeg assumes that control never comes back from a fatal error.
// The text is formatted before the jump, while cinfo still holds the error's code and parameters,
// and failure() reads it afterwards.
[[noreturn]] void on_error_exit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// A negative level is a warning; zero and above are trace messages, which are dropped. libjpeg
// reports input that ran out as the warning JWRN_JPEG_EOF and carries on, so the flag is how
// decode_rows learns of it.
void on_message(j_common_ptr cinfo, int level) {
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0) {
        cinfo->err->num_warnings++;
        if (cinfo->err->msg_code == JWRN_JPEG_EOF) e->truncated = true;
    }
}

void no_output(j_common_ptr) {}

// False means that on_error_exit cut `f` short. The jump target is valid only while this frame is
// live, so it is set anew for each call: a failing libjpeg call made outside would jump into a
// frame that has already returned. `f` must own nothing itself, because the jump skips
// destructors.
template <class F>
bool guarded(ErrorManager& e, F&& f) {
    if (setjmp(e.jump) != 0) return false;
    f();
    return true;
}

class JpegDecoder final : public Decoder {
  public:
    JpegDecoder(FilePtr file, std::span<const std::uint8_t> memory,
                std::uint64_t memory_limit)
        : file_(std::move(file)), memory_(memory), memory_limit_(memory_limit) {
        state_ = std::make_unique<State>();
        // jpeg_std_error fills in the default handlers, so the three replacements have to come
        // after it. All of this precedes jpeg_create_decompress, which can already fail and then
        // needs a handler.
        state_->cinfo.err = jpeg_std_error(&state_->errors.pub);
        state_->errors.pub.error_exit = on_error_exit;
        state_->errors.pub.emit_message = on_message;
        state_->errors.pub.output_message = no_output;
    }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
    ~JpegDecoder() override {
        if (state_->created) jpeg_destroy_decompress(&state_->cinfo);
    }

    std::expected<void, Error> read_header() {
        jpeg_decompress_struct* cinfo = &state_->cinfo;
        std::FILE* file = file_.get();
        const unsigned char* bytes = memory_.data();
        const auto size = static_cast<unsigned long>(memory_.size());
        bool* created = &state_->created;
        // max_memory_to_use is signed, so a limit above the largest signed 64-bit value is capped
        // first; cast as it stands it would turn negative.
        const long limit = static_cast<long>(std::min<std::uint64_t>(memory_limit_, 0x7fffffffffffffffull));
        const bool ok = guarded(state_->errors, [&] {
            jpeg_create_decompress(cinfo);
            *created = true;
            cinfo->mem->max_memory_to_use = limit;
            if (file != nullptr) {
                jpeg_stdio_src(cinfo, file);
            } else {
                jpeg_mem_src(cinfo, bytes, size);
            }
            // Markers are kept only when asked for before jpeg_read_header. APP1 carries the EXIF
            // block and APP2 the pieces of the ICC profile, which jpeg_read_icc_profile later
            // joins.
            jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
            jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
            jpeg_read_header(cinfo, TRUE);
        });
        if (!ok) return std::unexpected(failure(ReadKind::Decoding));

        Header h;
        h.format = Format::Jpeg;
        h.width = cinfo->image_width;
        h.height = cinfo->image_height;
        h.layout = SampleLayout{static_cast<std::uint8_t>(cinfo->num_components == 1 ? 1 : 3), 8, false};
        JOCTET* icc = nullptr;
        unsigned int icc_length = 0;
        bool has_icc = false;
        if (!guarded(state_->errors, [&] { has_icc = jpeg_read_icc_profile(cinfo, &icc, &icc_length) != 0; }))
            return std::unexpected(failure(ReadKind::Decoding));
        if (has_icc && icc != nullptr) {
            h.icc = std::vector<std::uint8_t>(icc, icc + icc_length);
        }
        // The joined profile is a malloc block that belongs to the caller. The vector has its copy
        // by now, and free accepts the null left when there is no profile.
        std::free(icc);
        for (jpeg_saved_marker_ptr m = cinfo->marker_list; m != nullptr; m = m->next) {
            // APP1 can also hold other data such as XMP, so the six-byte signature decides, with
            // the length tested first to keep memcmp inside the marker. Only the first Exif block
            // counts, and a value outside 1 to 8 leaves the default of 1.
            if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, "Exif\0\0", 6) != 0) continue;
            const std::uint8_t o = exif_orientation(std::span<const std::uint8_t>(m->data + 6, m->data_length - 6));
            if (o >= 1 && o <= 8) h.orientation = o;
            break;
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
        jpeg_decompress_struct* cinfo = &state_->cinfo;
        const bool gray = cinfo->num_components == 1;
        const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
        const std::size_t width = h.width;
        const std::size_t in_channels = gray ? 1 : cmyk ? 4 : 3;
        if (width * in_channels * (1 + sizeof(float)) > memory_limit_)
            return std::unexpected(Error::read(ReadKind::Limits, "memory limit exceeded"));

        const bool ok = guarded(state_->errors, [&] {
            // libjpeg does not convert CMYK to RGB, so both CMYK and YCCK come out as four-channel
            // CMYK and the row loop does the rest. The choice must fall between jpeg_read_header,
            // which sets a default, and the start.
            cinfo->out_color_space = gray ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
            jpeg_start_decompress(cinfo);
        });
        if (!ok) return std::unexpected(failure(ReadKind::Decoding));
        if (cinfo->output_width != h.width || cinfo->output_height != h.height ||
            static_cast<std::size_t>(cinfo->output_components) != in_channels)
            return std::unexpected(Error::read(ReadKind::Decoding, "unexpected output layout"));

        const std::size_t tch = target == Target::Rgb ? 3 : 1;
        core::Samples converted(width * tch);
        std::vector<JSAMPLE> row(width * in_channels);
        core::Samples floats(width * (gray ? 1 : 3));
        // Adobe's CMYK JPEGs store their inks inverted.
        const bool inverted = cinfo->saw_Adobe_marker != 0;
        for (std::size_t y = 0; y < h.height; ++y) {
            if (raw::decode_stopped()) return std::unexpected(raw::stopped_error());
            JSAMPROW rows[1] = {row.data()};
            if (!guarded(state_->errors, [&] { jpeg_read_scanlines(cinfo, rows, 1); }))
                return std::unexpected(failure(ReadKind::Decoding));
            // A file with several scans is read to its end inside jpeg_start_decompress, so the
            // flag can be up before the first row. Testing it ahead of the sink keeps a made-up
            // row from being delivered, though earlier rows may already have been.
            if (state_->errors.truncated)
                return std::unexpected(Error::read(ReadKind::Decoding, "premature end of JPEG file"));
            if (cmyk) {
                for (std::size_t x = 0; x < width; ++x) {
                    const JSAMPLE* p = row.data() + 4 * x;
                    // After this, 255 means no ink and 0 means full ink, so colour times black
                    // over 255 gives the RGB value. With the Adobe marker, a stored 128 and black
                    // of 128 give 128 * 128 / 255 = 64 in integers, then 64 / 255 = 0.251.
                    const auto ink = [&](int v) { return inverted ? v : 255 - v; };
                    const int k = ink(p[3]);
                    for (std::size_t c = 0; c < 3; ++c)
                        floats[3 * x + c] = static_cast<float>(ink(p[c]) * k / 255) / 255.0f;
                }
            } else {
                samples_to_floats(row.data(), row.size(), SampleType::U8, false, floats.data());
            }
            convert_pixels(floats.data(), width, gray ? 1 : 3, gray, target, converted.data());
            sink(y, converted.data());
        }
        return {};
    }

  private:
    Error failure(ReadKind kind) const {
        return Error::read(kind, state_->errors.message[0] != '\0' ? state_->errors.message : "JPEG error");
    }

    // Kept at one address: libjpeg holds pointers into it.
    struct State {
        jpeg_decompress_struct cinfo{};
        ErrorManager errors;
        bool created = false;
    };
    FilePtr file_;
    std::span<const std::uint8_t> memory_;
    std::unique_ptr<State> state_;
    std::uint64_t memory_limit_;
};

}  // namespace

std::expected<std::unique_ptr<Decoder>, Error> open_jpeg(const Input& input, std::uint64_t memory_limit) {
    auto file = open_file(input);
    if (!file) return std::unexpected(std::move(file.error()));
    // For memory input `*file` is null, which makes read_header take the bytes from `input.memory`
    // instead.
    auto decoder = std::make_unique<JpegDecoder>(std::move(*file), input.memory, memory_limit);
    if (auto ok = decoder->read_header(); !ok) return std::unexpected(ok.error());
    return decoder;
}

}  // namespace corvel_engine::codec
