#include "raw/libraw.hpp"

#include <fmt/format.h>
#include <libraw/libraw.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "engine/color/color.hpp"
#include "engine/core/numeric.hpp"
#include "engine/core/parallel.hpp"
#include "raw/decode_budget.hpp"
#include "raw/pixels.hpp"
#include "raw/text.hpp"
#include "raw/user_file.hpp"

namespace corvel_engine::libraw {

namespace {

using raw::Error;

// The text of every refusal of a development that carries no image. It
// names the cause the way LibRaw's own messages do, so that the user reads
// that the file looks incomplete or damaged.
constexpr std::string_view no_image_text = "no image in the raw data (corrupt or stripped file)";

// What LibRaw reported through its callbacks while working on one handle.
// LibRaw only prints these by default; a reader must not pass the result of
// a read past the end of the data off as a photograph.
struct Reports {
    std::atomic<bool> data_error{false};
    std::atomic<bool> memory_error{false};
};

void on_data_error(void* data, const char* /*file*/, const int /*offset*/) {
    static_cast<Reports*>(data)->data_error.store(true);
}

void on_memory_error(void* data, const char* /*file*/, const char* /*where*/) {
    static_cast<Reports*>(data)->memory_error.store(true);
}

// LibRaw asks between the stages of its work whether to go on: a decode no
// longer wanted (or the process quitting) ends there.
int on_progress(void* /*data*/, enum LibRaw_progress /*stage*/, int /*iteration*/, int /*expected*/) {
    return raw::decode_stopped() ? 1 : 0;
}

struct HandleCloser {
    void operator()(libraw_data_t* h) const { libraw_close(h); }
};

// One LibRaw handle; closed when dropped, on every path.
class Handle {
  public:
    static std::expected<Handle, Error> open(std::string_view path) {
        // LibRaw takes a C string: a zero byte inside would silently cut it.
        if (path.find('\0') != std::string_view::npos)
            return std::unexpected(Error::plain_message("path contains a NUL byte"));
        // LibRaw opens the path itself and would wait on a pipe.
        if (auto regular = raw::check_user_file(path); !regular)
            return std::unexpected(Error::libraw(regular.error().message));
        const std::string zpath(path);
        Handle h;
        h.reports_ = std::make_unique<Reports>();
        h.data_.reset(libraw_init(0));
        if (!h.data_) return std::unexpected(Error::libraw("could not initialize"));
        libraw_set_dataerror_handler(h.get(), on_data_error, h.reports_.get());
        libraw_set_memerror_handler(h.get(), on_memory_error, h.reports_.get());
        libraw_set_progress_handler(h.get(), on_progress, nullptr);
        if (auto ok = check(libraw_open_file(h.get(), zpath.c_str())); !ok) return std::unexpected(ok.error());
        return h;
    }

    libraw_data_t* get() const { return data_.get(); }
    const Reports& reports() const { return *reports_; }

  private:
    Handle() = default;
    std::unique_ptr<Reports> reports_;  // outlives the handle: declared first
    std::unique_ptr<libraw_data_t, HandleCloser> data_;
};

struct ProcessedCloser {
    void operator()(libraw_processed_image_t* p) const { libraw_dcraw_clear_mem(p); }
};
using Processed = std::unique_ptr<libraw_processed_image_t, ProcessedCloser>;

void set_output_parameters(libraw_output_params_t& p, bool half_size) {
    p.gamm[0] = 1.0;  // linear output, no tone curve
    p.gamm[1] = 1.0;
    for (float& m : p.user_mul) m = 1.0f;  // no white-balance multipliers
    p.use_auto_wb = 0;
    p.use_camera_wb = 0;
    p.half_size = half_size ? 1 : 0;
    p.highlight = 0;     // highlights clipped
    p.output_color = 0;  // camera's raw colour space
    p.output_bps = 16;
    p.user_flip = 0;  // not turned to the camera's orientation
    p.user_qual = 3;  // AHD
    p.adjust_maximum_thr = 0.0f;
    p.no_auto_bright = 1;
}

std::uint64_t file_size(std::string_view path) {
    struct stat info {};
    const std::string zpath(path);
    if (::stat(zpath.c_str(), &info) != 0 || info.st_size < 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

// True when every sample of the developed image has the same value: the
// raw data recorded nothing (LibRaw develops missing data as black).
bool constant(std::span<const std::uint8_t> samples) {
    if (samples.size() < 2) return true;
    const std::uint8_t a = samples[0], b = samples[1];
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
        if (samples[i] != a || samples[i + 1] != b) return false;
    return true;
}

}  // namespace

std::string c_str(const char* bytes, std::size_t size) {
    const std::size_t n = static_cast<std::size_t>(std::find(bytes, bytes + size, '\0') - bytes);
    return std::string(raw::trim(raw::utf8_lossy(std::string_view(bytes, n))));
}

std::expected<void, Error> check(int code) {
    if (code == 0) return {};
    const char* text = libraw_strerror(code);
    return std::unexpected(Error::libraw(raw::utf8_lossy(text != nullptr ? text : "")));
}

bool exceeds_size_guard(std::uint32_t raw_width, std::uint32_t raw_height, std::uint32_t width, std::uint32_t height,
                        double pixel_aspect) {
    if (static_cast<double>(std::uint64_t{raw_width} * raw_height) > max_pixels) return true;
    double f = 1.0;
    if (std::isfinite(pixel_aspect) && pixel_aspect > 0.0) f = std::max(pixel_aspect, 1.0 / pixel_aspect);
    return static_cast<double>(std::uint64_t{width} * height) * f > max_pixels;
}

Mat3f camera_matrix(const std::array<std::array<float, 4>, 3>& rgb_cam, const std::array<float, 3>& pre_mul) {
    // D balances the camera's raw channels by its pre-multipliers, the
    // smallest becoming 1. A multiplier that is zero, negative or not a
    // number would make D singular or NaN and with it every pixel; such a
    // header says nothing about the balance, so none is applied.
    std::array<float, 3> d{1.0f, 1.0f, 1.0f};
    const bool usable =
        std::all_of(pre_mul.begin(), pre_mul.end(), [](float p) { return std::isfinite(p) && p > 0.0f; });
    if (usable) {
        const float m = num::fmax(num::fmin(num::fmin(pre_mul[0], pre_mul[1]), pre_mul[2]), 0.000001f);
        for (std::size_t i = 0; i < 3; ++i) d[i] = pre_mul[i] / m;
    }
    color::Mat3 c{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) c[i][j] = static_cast<double>(rgb_cam[i][j]) * static_cast<double>(d[j]);
    const color::Mat3 m = color::mul(color::srgb_to_working(), c);
    Mat3f out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) out[i][j] = static_cast<float>(m[i][j]);
    return out;
}

std::optional<std::string> local_date(std::time_t timestamp) {
    if (timestamp <= 0) return std::nullopt;
    std::tm tm{};
    if (::localtime_r(&timestamp, &tm) == nullptr) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                       tm.tm_min, tm.tm_sec);
}

bool too_small_for_raw_data(std::uint64_t file_size, std::uint32_t raw_width, std::uint32_t raw_height) {
    return file_size < std::uint64_t{raw_width} * raw_height / 128;
}

std::expected<Developed, Error> decode(std::string_view path, bool half_size) {
    auto handle = Handle::open(path);
    if (!handle) return std::unexpected(handle.error());
    libraw_data_t& d = *handle->get();

    const libraw_image_sizes_t& s = d.sizes;
    if (exceeds_size_guard(s.raw_width, s.raw_height, s.width, s.height, s.pixel_aspect)) {
        return std::unexpected(
            Error::libraw(fmt::format("image too big ({} \u00d7 {} pixels)", s.raw_width, s.raw_height)));
    }
    if (too_small_for_raw_data(file_size(path), s.raw_width, s.raw_height))
        return std::unexpected(Error::libraw(std::string(no_image_text)));

    // A share of the process's decode memory for the unpacked mosaic, the
    // developed image and its floats, held until the decode ends, and for
    // an export's decode its converted picture too.
    raw::DecodeBudget& budget = raw::DecodeBudget::process();
    const std::uint64_t developed = std::uint64_t{s.width} * s.height * (8 + 12) / (half_size ? 4 : 1);
    const std::uint64_t converted = raw::conversion_share(std::uint64_t{s.width} * s.height * 12 / (half_size ? 4 : 1));
    auto share = budget.take(
        std::min(budget.total(), std::uint64_t{s.raw_width} * s.raw_height * 2 + developed + converted),
        raw::current_decode_priority());
    if (!share) return std::unexpected(Error::libraw("Unsufficient memory"));

    set_output_parameters(d.params, half_size);
    // The multipliers as the header gave them, before processing touches them.
    const std::array<float, 3> pre_mul{d.color.pre_mul[0], d.color.pre_mul[1], d.color.pre_mul[2]};
    std::string make = c_str(d.idata.make, sizeof d.idata.make);
    std::string model = c_str(d.idata.model, sizeof d.idata.model);

    if (auto ok = check(libraw_unpack(&d)); !ok) return std::unexpected(ok.error());
    if (auto ok = check(libraw_dcraw_process(&d)); !ok) return std::unexpected(ok.error());
    if (handle->reports().data_error.load()) return std::unexpected(Error::libraw(std::string(no_image_text)));

    int err = 0;
    const Processed processed(libraw_dcraw_make_mem_image(&d, &err));
    if (!processed) {
        if (auto ok = check(err); !ok) return std::unexpected(ok.error());
        return std::unexpected(Error::libraw("no image produced"));
    }
    const libraw_processed_image_t& p = *processed;
    if (p.colors != 3 || p.bits != 16) {
        return std::unexpected(Error::libraw(fmt::format("unexpected output: {} colors, {} bits", p.colors, p.bits)));
    }
    const std::span<const std::uint8_t> bytes(p.data, p.data_size);
    if (constant(bytes)) return std::unexpected(Error::libraw(std::string(no_image_text)));

    // LibRaw's 16-bit samples as v / 65535, in order, on the shared pool.
    const auto samples = image::sample_count(p.width, p.height);
    if (!samples || *samples == 0 || bytes.size() != *samples * 2) {
        return std::unexpected(Error::libraw(
            fmt::format("unexpected image data: {} bytes for {} x {} pixels", bytes.size(), p.width, p.height)));
    }
    core::Samples floats(*samples);  // every sample is written below
    parallel::for_rows(
        floats.size(),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) floats[i] = pixels::raw16_sample(bytes[2 * i], bytes[2 * i + 1]);
        },
        16'384);
    auto image = image::Image::from_data(p.width, p.height, std::move(floats));
    if (!image) return std::unexpected(Error::libraw(image.error().message));

    std::array<std::array<float, 4>, 3> rgb_cam{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 4; ++j) rgb_cam[i][j] = d.color.rgb_cam[i][j];
    image->matrix = camera_matrix(rgb_cam, pre_mul);
    share->keep(image->data.size() * sizeof(float) + raw::conversion_share(image->data.size() * sizeof(float)));
    return Developed{std::move(*image), std::move(make), std::move(model), std::move(share)};
}

std::expected<RawHeader, Error> read_header(std::string_view path) {
    auto handle = Handle::open(path);
    if (!handle) return std::unexpected(handle.error());
    const libraw_data_t& d = *handle->get();
    RawHeader h;
    h.make = c_str(d.idata.make, sizeof d.idata.make);
    h.model = c_str(d.idata.model, sizeof d.idata.model);
    h.lens = c_str(d.lens.Lens, sizeof d.lens.Lens);
    h.date = local_date(d.other.timestamp);
    h.iso = d.other.iso_speed;
    h.shutter = d.other.shutter;
    h.aperture = d.other.aperture;
    h.focal_length = d.other.focal_len;
    return h;
}

}  // namespace corvel_engine::libraw
