// One opened scan file in the engine: decoded once, then kept with its
// flat-field correction, its analysis proxy, what the analysis and the
// film-type guess found on that proxy, its GPU upload, its last whole-view
// CPU render and the resized scan that render started from.
//
// Locks, taken in this order only: `region_lock` may be held while
// `corrected_lock` is taken; `gpu_lock` and `region_lock` are never held
// together; nothing takes `gpu_lock` or `region_lock` while holding
// `corrected_lock`. The registry's lock is taken briefly inside
// `corrected_lock`. `findings_lock` and `view_lock` are taken alone. Every
// method may run on any thread, several at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/analysis/analysis.hpp"
#include "engine/analysis/measure.hpp"
#include "engine/core/types.hpp"
#include "engine/image/image.hpp"
#include "engine/settings/settings.hpp"
#include "ffi/interface.hpp"
#include "ffi/records/analysis.hpp"
#include "ffi/records/error.hpp"
#include "ffi/scan/registry.hpp"
#include "raw/decode_budget.hpp"

namespace corvel_engine::ffi {

using SharedImage = std::shared_ptr<const image::Image>;

// The scan's full image and analysis proxy, both carrying exactly the
// correction of `calibration` whenever the lock is free.
struct Corrected {
    struct Applied {
        std::string id;
        registry::SharedFlatField flat_field;
    };
    // The references to `image` handed out for work outside the lock: its
    // pixels are changed in place only while there are none. Counted under
    // a lock of its own, so that a holder's last read happens before the
    // change.
    struct Leases {
        std::mutex lock;
        std::size_t count = 0;
    };
    std::optional<Applied> calibration;
    // Reached through `lease_image`. Decoded, it carries its part of the
    // process's decode budget, given back with its last reference
    // (`counted_image`).
    std::shared_ptr<image::Image> image;
    std::shared_ptr<Leases> leases = std::make_shared<Leases>();  // of this `image`
    std::shared_ptr<image::Image> proxy;  // long edge at most `proxy_edge`; made on first need
    bool released = false;                // `image` went to an export; decode again before use
    // What an export's decode took of the budget for the converted picture,
    // until an export of the scan takes it over.
    std::optional<raw::DecodeBudget::Share> conversion;
};

struct GpuScan;  // render.hpp

// The last CPU render made for region requests, kept so that requests
// inside it only crop: the whole picture, or the part of it from column `x`
// and row `y` on (`render`'s full size is the whole picture's).
struct RegionCache {
    std::string key;
    std::shared_ptr<const PreviewImage> render;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

// The scan resized for the last whole CPU view, kept so that edits that
// leave the view's size alone (tone, colour) don't resize it again: made
// from `source` (the full image or the analysis proxy) carrying the
// correction `calibration`.
struct ViewStartCache {
    std::weak_ptr<const image::Image> source;
    std::optional<std::string> calibration;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::shared_ptr<const image::Image> resized;
};

// What the analysis and the film-type guess found on one analysis proxy
// (the negative's frame, the pictures inside it), kept for the next of them
// for as long as the scan's proxy is that one: a new correction makes a new
// proxy, and the findings start again. They do not keep the proxy alive.
struct ProxyFindings {
    std::weak_ptr<const image::Image> proxy;
    std::unique_ptr<analysis::Findings> found;  // over `*proxy`
};

struct Scan {
    static constexpr interface::Object object = interface::Object::Scan;

    Scan();
    ~Scan();
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;

    // Fixed at open.
    ScanInfo info;
    std::string path;
    bool half_size = false;
    std::optional<Mat3f> camera_matrix;
    bool image_flag = false;

    std::mutex corrected_lock;
    Corrected corrected;

    std::mutex gpu_lock;
    std::unique_ptr<GpuScan> gpu;

    std::mutex region_lock;
    std::optional<RegionCache> region_cache;

    // Taken alone, never with another of the scan's locks.
    std::mutex view_lock;
    std::optional<ViewStartCache> view_cache;

    // Taken alone, briefly: the work that reads the findings runs on a copy
    // of them outside it (see `findings_for`).
    std::mutex findings_lock;
    std::optional<ProxyFindings> findings;

    std::atomic<bool> gpu_failed{false};

    // Renders made for region requests (whole or part); read by diagnostics.
    std::atomic<std::uint32_t> region_renders{0};
    // Analyses and guesses that began with findings kept for their proxy;
    // read by diagnostics.
    std::atomic<std::uint32_t> findings_reused{0};
};

// The analysis proxy's longest side, and the automatic-tone and clip-probe
// copies' longest side.
inline constexpr std::uint32_t proxy_edge = 2048;
inline constexpr std::uint32_t small_edge = 400;

// `corrected` held for the caller; the lock goes with this value.
class HeldCorrected {
  public:
    HeldCorrected(std::unique_lock<std::mutex> lock, Corrected& state) : lock_(std::move(lock)), state_(&state) {}
    Corrected& operator*() const { return *state_; }
    Corrected* operator->() const { return state_; }
    void release() { lock_.unlock(); }

  private:
    std::unique_lock<std::mutex> lock_;
    Corrected* state_;
};

// Decodes the file; a failure is a `Decode` error with the user's sentence.
std::expected<std::shared_ptr<Scan>, CorvelError> open_scan(const std::string& path, bool half_size);

// Locks `corrected`, decodes the file again when the image was released, and
// brings the flat-field correction in line with the settings. A file that
// can no longer be decoded (or decodes to another size) is a `Decode` error;
// the scan is left as it was and tries again at the next call.
std::expected<HeldCorrected, CorvelError> corrected_for(Scan& scan, const settings::ConversionSettings& settings);

// A full image that holds `memory`, its part of the process's decode budget,
// for as long as any reference to it lives.
std::shared_ptr<image::Image> counted_image(image::Image image, std::optional<raw::DecodeBudget::Share> memory);

// With the lock held: a reference to the full image for work after the lock
// is released; the image stays as it is while the reference lives.
SharedImage lease_image(Corrected& corrected);
// With the lock held: whether no reference to the full image is out.
bool image_unshared(Corrected& corrected);
// With the lock held: puts another full image in place.
void replace_image(Corrected& corrected, std::shared_ptr<image::Image> image);

// The analysis proxy, made when absent; called with the lock held.
SharedImage proxy_of(Corrected& corrected);

// The proxy with whatever correction it carries now.
std::expected<SharedImage, CorvelError> current_proxy(Scan& scan);

// The engine's analysis of the frame for these settings, on the proxy: on
// the proxy itself, its findings read and kept, where the settings measure
// its pixels as they are.
std::expected<analysis::Analysis, CorvelError> measure(Scan& scan, const settings::ConversionSettings& settings);

// A copy of the findings kept for `proxy`, over it (nothing found yet when
// none are kept for it), for work outside the scan's locks.
std::unique_ptr<analysis::Findings> findings_for(Scan& scan, const SharedImage& proxy);
// Keeps what `found` holds (found over `proxy`) beside what is kept for it;
// findings kept for another proxy are dropped.
void keep_findings(Scan& scan, const SharedImage& proxy, const analysis::Findings& found);

// The value of an expected, or an exception carrying the error's message:
// for operations whose only error report is the internal one.
template <class T>
T value_or_throw(std::expected<T, CorvelError> e);

// Thrown for a failure of an operation that has no error result.
class ScanFault : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

template <class T>
T value_or_throw(std::expected<T, CorvelError> e) {
    if (!e) throw ScanFault(e.error().message);
    return std::move(*e);
}

// A width of 0 counts as 1.
float scale_of(std::uint32_t converted_width, std::uint32_t scan_width);

}  // namespace corvel_engine::ffi
