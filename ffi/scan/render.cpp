/*
 * Turns a scan into RGBA pictures, on the GPU when one is usable and otherwise on the CPU. A view
 * first settles its analysis and gets the corrected pixels; the CPU path then resizes, prepares,
 * converts and encodes them. Three slots on the scan carry work between calls: the GPU upload
 * under `gpu_lock`, the resized scan under `view_lock` and the last region render under
 * `region_lock`. `view_lock` can be taken while `region_lock` is held, so taking them in the
 * reverse order could deadlock. Once the GPU refuses an upload or a render, `gpu_failed` sends the
 * scan's later views to the CPU.
 */
#include "ffi/scan/render.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#include "engine/convert/chain.hpp"
#include "engine/core/parallel.hpp"
#include "engine/dust/heal.hpp"
#include "engine/dust/view.hpp"
#include "engine/output/encode.hpp"
#include "ffi/convert/analysis.hpp"
#include "ffi/convert/settings.hpp"
#include "ffi/scan/histogram.hpp"
#include "ffi/scan/scan.hpp"
#include "ffi/wire.hpp"
#include "gpu/gpu.hpp"
#include "gpu/render.hpp"

namespace corvel_engine::ffi {

namespace {

// Takes the result by value so that the image can be moved out; a conversion error becomes a
// ScanFault carrying the same message.
image::Image converted_or_throw(std::expected<image::Image, corvel_engine::convert::ConvertError> converted) {
    if (!converted) throw ScanFault(converted.error().message);
    return std::move(*converted);
}

analysis::Analysis analysis_for(Scan& scan, const settings::ConversionSettings& settings,
                                const std::optional<analysis::Analysis>& analysis) {
    // A given analysis is used as it is, without checking it against the settings. Otherwise the
    // scan is measured now, and a failed measurement throws.
    if (analysis) return *analysis;
    return value_or_throw(measure(scan, settings));
}

// What a view at `max_edge` starts from: previews and dust views up to the
// proxy's size start from the proxy, larger ones from the full image.
SharedImage view_source(Scan& scan, const settings::ConversionSettings& settings, std::uint32_t max_edge) {
    HeldCorrected held = value_or_throw(corrected_for(scan, settings));
    return max_edge <= proxy_edge ? proxy_of(*held) : lease_image(*held);
}

// The converted picture at `max_edge`.
image::Image converted_preview(Scan& scan, const settings::ConversionSettings& settings,
                               const std::optional<analysis::Analysis>& given, std::uint32_t max_edge) {
    // `max_edge` bounds the whole reduced scan here, not the converted picture, unlike `cpu_view`,
    // which allows for the crop.
    image::Image reduced = view_source(scan, settings, max_edge)->downscale_to(max_edge);
    // Read before `reduced` is moved into `prepare`. The scale is that of the reduced scan against
    // the full width, so it has to come from the reduced size and not from the converted picture.
    const float scale = scale_of(reduced.width, scan.info.width);
    const image::Image prepared = corvel_engine::convert::prepare(std::move(reduced), settings);
    const analysis::Analysis analysis = analysis_for(scan, settings, given);
    return converted_or_throw(corvel_engine::convert::convert_at(prepared, settings, analysis, scale));
}

float unit(float v) {
    // NaN needs its own test because clamp would hand it back unchanged.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

std::uint32_t saturating(double v) {
    // Written as a negation so that NaN, for which the comparison is false, also gives 0. Casting
    // a double outside the target's range is undefined, hence the explicit limits at both ends.
    if (!(v > 0.0)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint32_t>(v);
}

// The pixels of a width x height picture that `region` asks for: columns
// floor(x0 W) to ceil(x1 W) and rows likewise, at least one each way.
struct PixelArea {
    // x1 and y1 are exclusive.
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Needs w and h of at least 1, since `w - 1` and `h - 1` would wrap at zero; callers handle empty
// pictures first. With w = 1000, x0 = 0.2505 and x1 = 0.5005 give columns 250 to 501, so partly
// covered pixels are included. An inverted region still gives one pixel: with w = 8, x0 = 0.75 and
// x1 = 0.25 give 6 and 2, and x1 is then raised to 7.
PixelArea region_area(std::uint32_t w, std::uint32_t h, const settings::CropRect& region) {
    PixelArea a;
    a.x0 = std::min(saturating(std::floor(double{unit(region.x0)} * w)), w - 1);
    a.y0 = std::min(saturating(std::floor(double{unit(region.y0)} * h)), h - 1);
    a.x1 = std::min(saturating(std::ceil(double{unit(region.x1)} * w)), w);
    a.y1 = std::min(saturating(std::ceil(double{unit(region.y1)} * h)), h);
    if (a.x1 <= a.x0) a.x1 = a.x0 + 1;
    if (a.y1 <= a.y0) a.y1 = a.y0 + 1;
    return a;
}

// The pixels `region` asks for out of a stored render that holds the part
// of a w x h picture from column x and row y on, with their histogram; a
// copy of the stored render when the picture is empty.
PreviewImage crop_stored(const PreviewImage& stored, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                         std::uint32_t h, const settings::CropRect& region) {
    if (w == 0 || h == 0 || stored.width == 0 || stored.height == 0) return stored;
    // The area is in coordinates of the whole w x h picture, while `stored` may hold just a part
    // of it. The caller must make sure the area lies inside that part, because the subtractions of
    // x and y below are unsigned.
    const PixelArea a = region_area(w, h, region);
    const std::size_t row_bytes = std::size_t{a.x1 - a.x0} * 4;
    std::vector<std::uint8_t> rgba(row_bytes * (a.y1 - a.y0));
    for (std::uint32_t row = a.y0; row < a.y1; ++row) {
        // For a part that starts at column 100 and row 50 and is 400 wide, row 60 and column 120
        // lie at (10 * 400 + 20) * 4 = byte 16080.
        std::memcpy(rgba.data() + (row - a.y0) * row_bytes,
                    stored.rgba.data() + (std::size_t{row - y} * stored.width + (a.x0 - x)) * 4, row_bytes);
    }
    // Counted again from the cropped bytes, so the histogram describes the region and not the
    // stored render.
    std::vector<std::uint32_t> counts = histogram(rgba);
    return PreviewImage{a.x1 - a.x0, a.y1 - a.y0, w, h, std::move(rgba), std::move(counts)};
}

PreviewImage whole_picture(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba,
                           std::vector<std::uint32_t> histogram) {
    return PreviewImage{width, height, width, height, std::move(rgba), std::move(histogram)};
}

PreviewImage from_gpu(gpu::RenderedView view) {
    // Counted before `view.rgba` is moved into the result.
    std::vector<std::uint32_t> counts = histogram(view.rgba);
    return PreviewImage{view.width, view.height, view.full_width, view.full_height, std::move(view.rgba),
                        std::move(counts)};
}

std::vector<gpu::PixelArea> spot_areas(std::span<const dust::Spot> spots, std::uint32_t width, std::uint32_t height) {
    std::vector<gpu::PixelArea> areas;
    for (const dust::Spot& spot : spots) {
        // A spot for which `area_touched` gives nothing adds no area, so the result can be shorter
        // than `spots` or empty.
        if (auto a = dust::area_touched(spot, width, height)) areas.push_back({a->x0, a->y0, a->x1, a->y1});
    }
    return areas;
}

bool same_spots(std::span<const dust::Spot> a, std::span<const dust::Spot> b) {
    // The four-iterator form also compares the lengths, so a list and its own prefix are not
    // equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// The upload for these spots and this calibration, or null when the GPU
// refused it. Called with the GPU lock held; a throw drops the upload.
GpuScan* upload_for(const gpu::Gpu& device, std::unique_ptr<GpuScan>& gpu, const SharedImage& corrected,
                    const std::vector<dust::Spot>& spots, const std::optional<std::string>& calibration_id) {
    // There are three outcomes: the same calibration and spots reuse the upload as it is, spots
    // appended to the old list are healed on top of it, and anything else starts again. A removed
    // or edited spot needs the fresh start because healing has already overwritten the pixels
    // under it.
    if (gpu && gpu->calibration_id == calibration_id) {
        if (same_spots(gpu->spots, spots)) return gpu.get();
        const std::size_t old = gpu->spots.size();
        // An upload made without spots has no `healed` copy, so the first spot goes through the
        // full upload below. With spots A and B uploaded, a list A, B, C takes this path and heals
        // C alone; B, C does not.
        if (gpu->healed && old < spots.size() && same_spots(gpu->spots, std::span(spots).first(old))) {
            // Only the added spots are healed and only their rows sent again.
            struct DropOnThrow {
                std::unique_ptr<GpuScan>& gpu;
                bool done = false;
                ~DropOnThrow() {
                    if (!done) gpu.reset();
                }
            } guard{gpu};
            // Healing changes `healed` in place before `spots` is brought up to date. A throw in
            // between would leave a picture that no longer matches its spot list, so the guard
            // drops the upload unless `done` is set.
            const std::span<const dust::Spot> added = std::span(spots).subspan(old);
            dust::heal(*gpu->healed, added);
            const dust::RowRange rows = dust::rows_touched(added, gpu->healed->width, gpu->healed->height);
            const bool sent = gpu->source.update_rows(device, *gpu->healed, rows.start, rows.end);
            gpu->spots = spots;
            guard.done = true;
            // The device's pixels may now differ from `healed`, so a refused update drops the
            // upload instead of keeping it.
            if (!sent) {
                gpu.reset();
                return nullptr;
            }
            return gpu.get();
        }
    }
    // The old upload is let go before the new one is made, and a refusal or a throw below leaves
    // the slot empty.
    gpu.reset();
    std::shared_ptr<image::Image> healed;
    if (!spots.empty()) {
        // Healing works on a copy, because the corrected image is shared and the Before view needs
        // its pixels untouched.
        healed = std::make_shared<image::Image>(*corrected);
        dust::heal(*healed, spots);
    }
    auto source = gpu::Source::upload(device, healed ? *healed : *corrected);
    if (!source) return nullptr;
    gpu = std::make_unique<GpuScan>(GpuScan{spots, calibration_id, std::move(healed), std::move(*source)});
    return gpu.get();
}

// The view on the GPU, or nothing when the CPU has to render it (and then
// the scan does not try the GPU again).
std::optional<PreviewImage> gpu_view(Scan& scan, const gpu::Gpu& device, const settings::ConversionSettings& settings,
                                     const analysis::Analysis& analysis, const gpu::ViewRequest& request, bool healed) {
    // The pixels and the calibration id are taken in a scope of their own, so `held` is gone
    // before `gpu_lock` is taken; `corrected` keeps what the upload needs.
    SharedImage corrected;
    std::optional<std::string> calibration_id;
    {
        HeldCorrected held = value_or_throw(corrected_for(scan, settings));
        corrected = lease_image(*held);
        if (held->calibration) calibration_id = held->calibration->id;
    }

    const std::lock_guard guard(scan.gpu_lock);
    // The spots are passed even for the Before view, so switching between Before and After keeps
    // one upload instead of sending the whole scan again.
    GpuScan* upload = upload_for(device, scan.gpu, corrected, settings.spots, calibration_id);
    if (upload == nullptr) {
        scan.gpu_failed.store(true);
        return std::nullopt;
    }

    // The Before view puts the scan's own pixels back under each spot for
    // this one render, and heals them again afterwards whatever happens.
    std::vector<gpu::PixelArea> areas;
    // Without a `healed` copy the upload already has the scan's own pixels, so there is nothing to
    // put back.
    if (!healed && upload->healed) areas = spot_areas(upload->spots, scan.info.width, scan.info.height);
    std::optional<gpu::RenderedView> view;
    {
        struct Reheal {
            const gpu::Gpu& device;
            std::unique_ptr<GpuScan>& gpu;
            std::span<const gpu::PixelArea> areas;
            // Runs at the end of the inner scope, still under `gpu_lock`, after a render as well
            // as after a throw. Exceptions stay inside because one leaving a destructor would end
            // the process. If the healed pixels cannot be sent back, the upload is dropped and the
            // next GPU view makes a new one; `gpu_failed` is not set, and a view already rendered
            // is still returned.
            ~Reheal() {
                if (areas.empty() || !gpu) return;
                bool ok = false;
                try {
                    ok = gpu->source.update_areas(device, *gpu->healed, areas);
                } catch (...) {
                }
                if (!ok) gpu.reset();
            }
        } reheal{device, scan.gpu, areas};
        if (!areas.empty() && !upload->source.update_areas(device, *corrected, areas)) {
            // Clearing the slot also makes `reheal` do nothing when it is destroyed on this
            // return.
            scan.gpu.reset();
            scan.gpu_failed.store(true);
            return std::nullopt;
        }
        view = gpu::try_render(device, upload->source, settings, analysis, request);
    }
    // `upload` may dangle from here on, because `reheal` can have dropped the scan's upload; the
    // view holds its own bytes.
    if (!view) {
        scan.gpu.reset();
        scan.gpu_failed.store(true);
        return std::nullopt;
    }
    return from_gpu(std::move(*view));
}

// The image a CPU view at `max_edge` starts from: the scan resized so that
// the converted picture's long edge is `max_edge`, or the crop's own when
// that is smaller, as on the GPU; and the sizes of the resized scan and of
// the converted picture.
struct ViewStart {
    SharedImage start;  // the analysis proxy or the full image
    std::weak_ptr<const image::Image> source;  // what `start` holds, to know it again
    std::optional<std::string> calibration;    // the correction it carries
    std::uint32_t reduced_width = 0, reduced_height = 0;
    std::uint32_t width = 0, height = 0;  // the whole converted picture
    float scale = 1.0f;
};

ViewStart view_start(Scan& scan, const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                     std::uint32_t max_edge) {
    ViewStart view;
    // The size is settled first, since it decides which image the view starts from.
    std::tie(view.reduced_width, view.reduced_height) = cpu_view_scan_size(scan, settings, analysis, max_edge);
    {
        HeldCorrected held = value_or_throw(corrected_for(scan, settings));
        const SharedImage proxy = proxy_of(*held);
        // The proxy serves as long as it need not be enlarged; when either side of the resized
        // scan is longer than the proxy's, the full image is used.
        const bool full = view.reduced_width > proxy->width || view.reduced_height > proxy->height;
        view.start = full ? lease_image(*held) : proxy;
        // For the full image the identity comes from `held->image` and not from the lease, so that
        // later views are compared by the owner of the stored image. Being weak, it keeps no
        // pixels alive.
        view.source = full ? std::weak_ptr<const image::Image>(held->image) : std::weak_ptr<const image::Image>(proxy);
        if (held->calibration) view.calibration = held->calibration->id;
    }
    std::tie(view.width, view.height) =
        corvel_engine::convert::output_size(view.reduced_width, view.reduced_height, settings, analysis);
    view.scale = scale_of(view.reduced_width, scan.info.width);
    return view;
}

bool same_owner(const std::weak_ptr<const image::Image>& a, const std::weak_ptr<const image::Image>& b) {
    // Compares control blocks and not addresses. A weak pointer keeps its control block allocated,
    // so a new image cannot be mistaken for a freed one that had the same address. Expired
    // pointers still compare, which is why `resized_start` tests for expiry as well.
    return !a.owner_before(b) && !b.owner_before(a);
}

// The resized scan a whole view converts: the scan's last one when it was
// made at this size from these pixels, else made now and kept.
SharedImage resized_start(Scan& scan, const ViewStart& view) {
    // No resize is needed at the start's own size; the pixels are shared as they are and the kept
    // copy stays in place for another view.
    if (view.reduced_width == view.start->width && view.reduced_height == view.start->height) return view.start;
    // Held through the resize, so a second view of the same size waits and then finds the result
    // instead of making its own.
    const std::lock_guard guard(scan.view_lock);
    if (const std::optional<ViewStartCache>& kept = scan.view_cache;
        kept && kept->width == view.reduced_width && kept->height == view.reduced_height &&
        kept->calibration == view.calibration && !kept->source.expired() && same_owner(kept->source, view.source))
        return kept->resized;
    // The old copy leaves the cache before the new one is allocated, and a throw from the resize
    // leaves the cache empty.
    scan.view_cache.reset();
    auto resized =
        std::make_shared<const image::Image>(view.start->area_resized(view.reduced_width, view.reduced_height));
    scan.view_cache = ViewStartCache{view.source, view.calibration, view.reduced_width, view.reduced_height, resized};
    return resized;
}

// The whole CPU view, converted.
image::Image converted_view(Scan& scan, const ViewStart& view, const settings::ConversionSettings& settings,
                            const analysis::Analysis& analysis) {
    // A copy, because the resized scan may be the cached one and `prepare` consumes its input.
    image::Image reduced = *resized_start(scan, view);
    const image::Image prepared = corvel_engine::convert::prepare(std::move(reduced), settings);
    return converted_or_throw(corvel_engine::convert::convert_at(prepared, settings, analysis, view.scale));
}

PreviewImage cpu_view(Scan& scan, const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                      std::uint32_t max_edge, settings::OutputSpace space) {
    image::Image converted;
    {
        // `view` lives in this inner scope so that its hold on the starting image ends before the
        // picture is encoded.
        const ViewStart view = view_start(scan, settings, analysis, max_edge);
        converted = converted_view(scan, view, settings, analysis);
    }
    std::vector<std::uint8_t> rgba = encode_rgba(converted, space, settings);
    std::vector<std::uint32_t> counts = histogram(rgba);
    return whole_picture(converted.width, converted.height, std::move(rgba), std::move(counts));
}

// The pixels `area` of the whole picture, converted alone: the same bytes
// as those pixels of `cpu_view` (see convert_part_at).
PreviewImage render_part(const ViewStart& view, const settings::ConversionSettings& settings,
                         const analysis::Analysis& analysis, const PixelArea& area, settings::OutputSpace space) {
    const image::Image& start = *view.start;
    // `convert_part_at` asks for boxes of the resized scan through this reader. The full resized
    // size goes along with each box, so the part is cut from the same resize grid as the whole
    // view, and just the requested box is resized and prepared.
    const corvel_engine::convert::PartReader read = [&](const image::PixelBox& box) {
        return corvel_engine::convert::prepare(start.area_resized_part(view.reduced_width, view.reduced_height, box),
                                               settings);
    };
    const image::Image converted = converted_or_throw(corvel_engine::convert::convert_part_at(
        read, view.reduced_width, view.reduced_height, settings, analysis, view.scale,
        image::PixelBox{area.x0, area.y0, area.x1, area.y1}));
    std::vector<std::uint8_t> rgba = encode_rgba(converted, space, settings);
    std::vector<std::uint32_t> counts = histogram(rgba);
    return PreviewImage{converted.width, converted.height, view.width, view.height, std::move(rgba),
                        std::move(counts)};
}

// Whole pictures up to this size are rendered whole for a region and kept,
// so that pans within them only crop; larger ones render the region alone.
constexpr std::uint64_t whole_for_regions = std::uint64_t{proxy_edge} * proxy_edge;

PreviewImage cpu_region(Scan& scan, const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                        std::uint32_t max_edge, const settings::CropRect& region, settings::OutputSpace space) {
    // The key leaves out the region, so different regions of one picture can share a stored
    // render.
    const std::string key = region_key(settings, analysis, max_edge, space);
    // Held for the whole render, so a second request for the same picture waits and can then crop
    // the stored result.
    const std::lock_guard guard(scan.region_lock);
    const auto cropped = [&](const RegionCache& cached) {
        const PreviewImage& stored = *cached.render;
        return crop_stored(stored, cached.x, cached.y, stored.full_width, stored.full_height, region);
    };
    if (scan.region_cache && scan.region_cache->key == key) {
        const RegionCache& cached = *scan.region_cache;
        const PreviewImage& stored = *cached.render;
        // An empty stored render has no area to compare, and `region_area` cannot take a zero
        // side; `cropped` returns a copy of it.
        if (stored.full_width == 0 || stored.full_height == 0) return cropped(cached);
        const PixelArea wanted = region_area(stored.full_width, stored.full_height, region);
        // The stored pixels must cover the wanted area on all four sides. A part with x = 1000 and
        // width 500 serves columns 1100 to 1400, but 1100 to 1600 needs a new render.
        if (wanted.x0 >= cached.x && wanted.y0 >= cached.y && wanted.x1 <= cached.x + stored.width &&
            wanted.y1 <= cached.y + stored.height)
            return cropped(cached);
    }
    // Cleared before rendering, so a throw below leaves no entry, and the old pixels are not held
    // while the new ones are made.
    scan.region_cache.reset();
    scan.region_renders.fetch_add(1);
    ViewStart view = view_start(scan, settings, analysis, max_edge);
    // Widened to 64 bits before multiplying, since the product of two 32-bit sides can overflow.
    // An empty picture has product 0 and takes this branch too, so `region_area` in the other one
    // gets sides of at least 1.
    if (std::uint64_t{view.width} * view.height <= whole_for_regions) {
        // `cpu_view` works out its own start, so this hold on the image is given up first.
        view.start.reset();
        auto whole = std::make_shared<const PreviewImage>(cpu_view(scan, settings, analysis, max_edge, space));
        scan.region_cache = RegionCache{key, std::move(whole), 0, 0};
    } else {
        const PixelArea wanted = region_area(view.width, view.height, region);
        auto part = std::make_shared<const PreviewImage>(render_part(view, settings, analysis, wanted, space));
        scan.region_cache = RegionCache{key, part, wanted.x0, wanted.y0};
        // The part is the region asked for, histogram and all.
        return *part;
    }
    return cropped(*scan.region_cache);
}

void append_bytes(std::string& key, std::span<const std::uint8_t> bytes) {
    key.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::vector<std::uint8_t> encode_rgba(const image::Image& converted, settings::OutputSpace space,
                                      const settings::ConversionSettings& settings) {
    std::vector<std::uint8_t> rgba(converted.pixel_count() * 4);
    // The gamut follows the process version and the film type, so both must come from the settings
    // the picture was converted with.
    output::encode_rgba8_into(converted, space, output::gamut_for(settings.process_version, settings.film_type), rgba);
    return rgba;
}

std::pair<std::uint32_t, std::uint32_t> cpu_view_scan_size(const Scan& scan,
                                                           const settings::ConversionSettings& settings,
                                                           const analysis::Analysis& analysis,
                                                           std::uint32_t max_edge) {
    max_edge = std::max(max_edge, 1u);
    const std::uint32_t width = scan.info.width, height = scan.info.height;
    const std::uint32_t long_side = std::max(width, height);
    const auto long_edge = [](std::pair<std::uint32_t, std::uint32_t> size) { return std::max(size.first, size.second); };
    const auto picture = [&](std::pair<std::uint32_t, std::uint32_t> size) {
        return corvel_engine::convert::output_size(size.first, size.second, settings, analysis);
    };
    // A picture that already fits is not enlarged: the scan keeps its own size and no search is
    // made.
    if (long_side == 0 || long_edge(picture({width, height})) <= max_edge) return {width, height};
    // The scan with its long side at `edge`, the other side in proportion.
    const auto resized = [&](std::uint32_t edge) {
        const auto side = [&](std::uint32_t of) {
            // Worked out in double, so the product cannot overflow 32 bits. A very narrow scan
            // keeps at least one pixel on its short side.
            const double t = std::round(static_cast<double>(of) * edge / long_side);
            return std::max(static_cast<std::uint32_t>(t), 1u);
        };
        return std::pair{side(width), side(height)};
    };
    // The largest scan whose picture is no longer than `max_edge`: the
    // picture grows by at most one pixel a step, so its long edge is met.
    std::uint32_t low = 1, high = long_side - 1;
    while (low < high) {
        // Rounded up so that the range shrinks when two values are left: with low = 4 and high = 5
        // the middle is 5. Rounding down would give 4, and `low = middle` would repeat forever.
        const std::uint32_t middle = low + (high - low + 1) / 2;
        if (long_edge(picture(resized(middle))) <= max_edge) low = middle;
        else high = middle - 1;
    }
    return resized(low);
}

PreviewImage render_preview(Scan& scan, const settings::ConversionSettings& settings,
                            const std::optional<analysis::Analysis>& analysis, std::uint32_t max_edge,
                            settings::OutputSpace space) {
    const image::Image converted = converted_preview(scan, settings, analysis, std::max(max_edge, 1u));
    std::vector<std::uint8_t> rgba = encode_rgba(converted, space, settings);
    std::vector<std::uint32_t> counts = histogram(rgba);
    return whole_picture(converted.width, converted.height, std::move(rgba), std::move(counts));
}

PreviewImage render_dust_view(Scan& scan, const settings::ConversionSettings& settings,
                              const std::optional<analysis::Analysis>& analysis, std::uint32_t max_edge,
                              float sensitivity) {
    const image::Image converted = converted_preview(scan, settings, analysis, std::max(max_edge, 1u));
    const image::Image map = dust::visualize(converted, sensitivity);
    const std::size_t pixels = map.pixel_count();
    std::vector<std::uint8_t> rgba(pixels * 4);
    parallel::for_rows(
        pixels,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                // Just the first of the three channels is read and then written to red, green and
                // blue. A value of 0.5 becomes 127.5 and rounds to 128.
                const float v = unit(map.data[i * 3]);
                const auto grey = static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f));
                rgba[i * 4] = grey;
                rgba[i * 4 + 1] = grey;
                rgba[i * 4 + 2] = grey;
                rgba[i * 4 + 3] = 255;
            }
        },
        4096);
    // The dust view carries an empty histogram.
    return whole_picture(map.width, map.height, std::move(rgba), {});
}

namespace {

bool usable_gpu(const Scan& scan, const gpu::Gpu* device) {
    // `gpu_failed` is not cleared here, so one refusal keeps this scan off the GPU even if the
    // device is present and the size fits.
    return device != nullptr && !scan.gpu_failed.load() &&
           gpu::Source::fits(*device, scan.info.width, scan.info.height);
}

}  // namespace

// Tells which path would be tried now; the GPU can still refuse the upload or the render, and the
// view then comes from the CPU.
bool will_render_on_gpu(const Scan& scan) { return usable_gpu(scan, gpu::Gpu::shared()); }

PreviewImage render_view_as(Scan& scan, const settings::ConversionSettings& settings,
                            const std::optional<analysis::Analysis>& given, std::uint32_t max_edge,
                            const std::optional<settings::CropRect>& region, settings::OutputSpace space,
                            bool healed) {
    max_edge = std::max(max_edge, 1u);
    // Settled once before the choice of path, so a CPU fallback converts with the same analysis
    // the GPU was given.
    const analysis::Analysis analysis = analysis_for(scan, settings, given);

    const gpu::Gpu* device = gpu::Gpu::shared();
    if (usable_gpu(scan, device)) {
        // An empty result means the GPU refused and control falls through to the CPU. A failure to
        // get the corrected pixels throws instead and is not retried there.
        if (auto view = gpu_view(scan, *device, settings, analysis, gpu::ViewRequest{region, max_edge, space}, healed)) {
            return std::move(*view);
        }
    }

    settings::ConversionSettings cpu_settings = settings;
    // The CPU makes the Before view by converting without spots, where the GPU path puts the
    // original pixels back. The change is made in a copy and before `cpu_region` builds its key
    // from these settings.
    if (!healed) cpu_settings.spots.clear();
    if (!region) return cpu_view(scan, cpu_settings, analysis, max_edge, space);
    return cpu_region(scan, cpu_settings, analysis, max_edge, *region, space);
}

std::string region_key(const settings::ConversionSettings& settings, const analysis::Analysis& analysis,
                       std::uint32_t max_edge, settings::OutputSpace space) {
    std::string key;
    // The serialised bytes stand for the settings and the analysis, so a change in what they
    // encode gives another key and the stored region is not reused.
    append_bytes(key, lower(convert::to_bridge(settings)).bytes());
    append_bytes(key, lower(convert::to_bridge(analysis)).bytes());
    // The edge is written high byte first: 2000 gives 0, 0, 7, 208. The output space follows,
    // since it changes the encoded bytes.
    const std::uint8_t tail[5] = {static_cast<std::uint8_t>(max_edge >> 24), static_cast<std::uint8_t>(max_edge >> 16),
                                  static_cast<std::uint8_t>(max_edge >> 8), static_cast<std::uint8_t>(max_edge),
                                  static_cast<std::uint8_t>(space)};
    append_bytes(key, tail);
    return key;
}

PreviewImage crop_region(const PreviewImage& whole, const settings::CropRect& region) {
    // The render is treated as the whole picture starting at 0, 0, so `region` is relative to
    // `whole` itself, whatever its full size says.
    return crop_stored(whole, 0, 0, whole.width, whole.height, region);
}

PreviewImage render_region(Scan& scan, const settings::ConversionSettings& settings,
                           const std::optional<analysis::Analysis>& given, std::uint32_t max_edge,
                           const settings::CropRect& region, settings::OutputSpace space) {
    max_edge = std::max(max_edge, 1u);
    const analysis::Analysis analysis = analysis_for(scan, settings, given);
    // This path stays on the CPU and neither reads nor fills the region cache, so each call
    // converts its region anew.
    const ViewStart view = view_start(scan, settings, analysis, max_edge);
    // `region_area` needs sides of at least 1, so an empty picture goes through the whole view
    // instead.
    if (view.width == 0 || view.height == 0) return cpu_view(scan, settings, analysis, max_edge, space);
    return render_part(view, settings, analysis, region_area(view.width, view.height, region), space);
}

}  // namespace corvel_engine::ffi
