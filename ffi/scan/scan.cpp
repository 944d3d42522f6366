#include "ffi/scan/scan.hpp"

#include <string_view>
#include <utility>

#include "engine/analysis/measure.hpp"
#include "engine/convert/chain.hpp"
#include "engine/flat_field/flat_field.hpp"
#include "engine/flat_field/reapply.hpp"
#include "ffi/scan/render.hpp"
#include "raw/decode.hpp"

namespace corvel_engine::ffi {

Scan::Scan() = default;
Scan::~Scan() = default;

namespace {

CorvelError decode_error(std::string message) {
    return CorvelError{CorvelError::Kind::Decode, std::move(message)};
}

std::string size_text(std::uint32_t w, std::uint32_t h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// A decoded image that keeps its share of the budget, and the share of its
// conversion when the decode took one (an export's).
struct Counted {
    std::shared_ptr<image::Image> image;
    std::optional<raw::DecodeBudget::Share> conversion;
};

// Shares are moved, never assigned.
void put_share(std::optional<raw::DecodeBudget::Share>& to, std::optional<raw::DecodeBudget::Share> from) {
    to.reset();
    if (from) to.emplace(std::move(*from));
}

Counted counted(image::Image image, std::optional<raw::DecodeBudget::Share> memory) {
    std::optional<raw::DecodeBudget::Share> conversion;
    if (memory) {
        const std::uint64_t converted = raw::conversion_share(image.data.size() * sizeof(float));
        if (converted > 0) conversion.emplace(memory->split(converted));
    }
    return {counted_image(std::move(image), std::move(memory)), std::move(conversion)};
}

// Decodes the scan's file again and gives back the pixels the scan had:
// the current calibration applied, the same size as at open.
std::expected<Counted, CorvelError> decode_again(const Scan& scan, const Corrected& state) {
    auto decoded = raw::decode(scan.path, scan.half_size);
    if (!decoded) return std::unexpected(decode_error(decoded.error().plain(scan.path)));
    image::Image& image = decoded->image;
    if (image.width != scan.info.width || image.height != scan.info.height) {
        return std::unexpected(decode_error("The file " + scan.path + " has changed since it was opened: it now reads as " +
                                            size_text(image.width, image.height) + " pixels instead of " +
                                            size_text(scan.info.width, scan.info.height) + "."));
    }
    if (state.calibration) {
        flat_field::reapply(image, nullptr, state.calibration->flat_field.get());
        image.flat_field = state.calibration->flat_field;
    }
    return counted(std::move(image), std::move(decoded->memory));
}

// With the lock held: the full image back in place when an export took it.
// A failure leaves `released` set, so the next call tries again.
std::expected<void, CorvelError> restore(const Scan& scan, Corrected& state) {
    if (!state.released) return {};
    auto again = decode_again(scan, state);
    if (!again) return std::unexpected(again.error());
    replace_image(state, std::move(again->image));
    put_share(state.conversion, std::move(again->conversion));
    state.released = false;
    return {};
}

// Moves the image's correction from `from` to `to`, in place.
void recorrect(image::Image& image, const registry::SharedFlatField& from, const registry::SharedFlatField& to) {
    flat_field::reapply(image, from.get(), to.get());
    image.flat_field = to;
}

}  // namespace

float scale_of(std::uint32_t converted_width, std::uint32_t scan_width) {
    return static_cast<float>(converted_width) / static_cast<float>(scan_width == 0 ? 1 : scan_width);
}

std::expected<std::shared_ptr<Scan>, CorvelError> open_scan(const std::string& path, bool half_size) {
    auto decoded = raw::decode(path, half_size);
    if (!decoded) return std::unexpected(decode_error(decoded.error().plain(path)));
    auto scan = std::make_shared<Scan>();
    scan->path = path;
    scan->half_size = half_size;
    scan->info.width = decoded->image.width;
    scan->info.height = decoded->image.height;
    scan->info.is_camera_raw = !decoded->from_raster;
    scan->info.make = std::move(decoded->make);
    scan->info.model = std::move(decoded->model);
    scan->info.note = std::move(decoded->note);
    scan->info.orientation = Orientation{decoded->orientation.quarter_turns, decoded->orientation.flip_horizontal,
                                         decoded->orientation.flip_vertical};
    scan->camera_matrix = decoded->image.matrix;
    scan->image_flag = decoded->image.profile_matrix;
    // The image keeps its share for as long as it is held: the frame on
    // screen's while it is shown, background work's until that work lets
    // it go.
    Counted image = counted(std::move(decoded->image), std::move(decoded->memory));
    scan->corrected.image = std::move(image.image);
    put_share(scan->corrected.conversion, std::move(image.conversion));
    return scan;
}

std::expected<HeldCorrected, CorvelError> corrected_for(Scan& scan, const settings::ConversionSettings& settings) {
    HeldCorrected held(std::unique_lock(scan.corrected_lock), scan.corrected);
    Corrected& state = *held;
    if (auto restored = restore(scan, state); !restored) return std::unexpected(restored.error());

    std::optional<Corrected::Applied> wanted;
    if (settings.lens.flat_field) {
        registry::SharedFlatField found = registry::registered_flat_field(*settings.lens.flat_field);
        if (found && found->fits(scan.info.width, scan.info.height)) {
            wanted = Corrected::Applied{*settings.lens.flat_field, std::move(found)};
        }
    }
    if (!wanted && !state.calibration) return held;
    if (wanted && state.calibration && wanted->id == state.calibration->id) return held;

    const registry::SharedFlatField from = state.calibration ? state.calibration->flat_field : nullptr;
    const registry::SharedFlatField to = wanted ? wanted->flat_field : nullptr;

    // The proxy is corrected on a copy first (it is small), so that nothing
    // is committed unless both images were corrected.
    std::shared_ptr<image::Image> proxy;
    if (state.proxy) {
        proxy = std::make_shared<image::Image>(*state.proxy);
        recorrect(*proxy, from, to);
    }

    if (!image_unshared(state)) {
        // Holders of the image keep the pixels they took; the copy counts
        // beside theirs, at once (waiting here, holding the scan, could
        // wait for good).
        auto copy = counted_image(*state.image, raw::DecodeBudget::process().add(
                                                    state.image->data.size() * sizeof(float),
                                                    raw::current_decode_priority()));
        recorrect(*copy, from, to);
        replace_image(state, std::move(copy));
    } else {
        // Corrected in place: should that stop half-way, the pixels are
        // dropped and decoded again (with the old calibration) at the next
        // call rather than kept half corrected.
        struct Guard {
            Corrected& state;
            bool done = false;
            ~Guard() {
                if (done) return;
                replace_image(state, std::make_shared<image::Image>());
                state.released = true;
            }
        } guard{state};
        recorrect(*state.image, from, to);
        guard.done = true;
    }
    if (proxy) state.proxy = std::move(proxy);
    state.calibration = std::move(wanted);
    return held;
}

std::shared_ptr<image::Image> counted_image(image::Image image, std::optional<raw::DecodeBudget::Share> memory) {
    struct Holder {
        image::Image image;
        std::optional<raw::DecodeBudget::Share> memory;
    };
    auto holder = std::make_shared<Holder>(Holder{std::move(image), std::move(memory)});
    return std::shared_ptr<image::Image>(holder, &holder->image);
}

SharedImage lease_image(Corrected& corrected) {
    std::shared_ptr<Corrected::Leases> leases = corrected.leases;
    {
        const std::lock_guard guard(leases->lock);
        ++leases->count;
    }
    const image::Image* pixels = corrected.image.get();
    return SharedImage(pixels, [image = corrected.image, leases = std::move(leases)](const image::Image*) {
        const std::lock_guard guard(leases->lock);
        --leases->count;
    });
}

bool image_unshared(Corrected& corrected) {
    const std::lock_guard guard(corrected.leases->lock);
    return corrected.leases->count == 0 && corrected.image.use_count() == 1;
}

void replace_image(Corrected& corrected, std::shared_ptr<image::Image> image) {
    corrected.image = std::move(image);
    corrected.leases = std::make_shared<Corrected::Leases>();
}

SharedImage proxy_of(Corrected& corrected) {
    if (!corrected.proxy) corrected.proxy = std::make_shared<image::Image>(corrected.image->downscale_to(proxy_edge));
    return corrected.proxy;
}

std::expected<SharedImage, CorvelError> current_proxy(Scan& scan) {
    const std::lock_guard guard(scan.corrected_lock);
    if (!scan.corrected.proxy) {
        if (auto restored = restore(scan, scan.corrected); !restored) return std::unexpected(restored.error());
    }
    return proxy_of(scan.corrected);
}

std::expected<analysis::Analysis, CorvelError> measure(Scan& scan, const settings::ConversionSettings& settings) {
    SharedImage proxy;
    {
        auto held = corrected_for(scan, settings);
        if (!held) return std::unexpected(held.error());
        proxy = proxy_of(**held);
    }
    // Preparing takes the camera matrix out of the pixels, or leaves them
    // as they are (always, without a matrix): then the proxy itself is
    // measured, not a copy, and what it found is kept.
    if (proxy->matrix) {
        const image::Image prepared = corvel_engine::convert::prepare(*proxy, settings);
        if (!prepared.matrix) return analysis::analyze(prepared, settings);
    }
    const std::unique_ptr<analysis::Findings> found = findings_for(scan, proxy);
    analysis::Analysis measured = analysis::analyze(*proxy, settings, *found);
    keep_findings(scan, proxy, *found);
    return measured;
}

std::unique_ptr<analysis::Findings> findings_for(Scan& scan, const SharedImage& proxy) {
    const std::lock_guard guard(scan.findings_lock);
    if (scan.findings && scan.findings->proxy.lock() == proxy) {
        scan.findings_reused.fetch_add(1, std::memory_order_relaxed);
        return std::make_unique<analysis::Findings>(*scan.findings->found, *proxy);
    }
    return std::make_unique<analysis::Findings>(*proxy);
}

void keep_findings(Scan& scan, const SharedImage& proxy, const analysis::Findings& found) {
    const std::lock_guard guard(scan.findings_lock);
    if (scan.findings && scan.findings->proxy.lock() == proxy) {
        scan.findings->found->keep_all(found);
        return;
    }
    scan.findings = ProxyFindings{proxy, std::make_unique<analysis::Findings>(found, *proxy)};
}

}  // namespace corvel_engine::ffi
