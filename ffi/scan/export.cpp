#include "ffi/scan/export.hpp"

#include <mutex>
#include <utility>

#include "engine/convert/chain.hpp"
#include "export/error.hpp"
#include "export/metadata.hpp"
#include "ffi/scan/render.hpp"
#include "ffi/scan/scan.hpp"
#include "raw/metadata.hpp"

namespace corvel_engine::ffi {

namespace {

// Whether `prepare` would change the image (apply its camera matrix).
bool prepare_changes(const image::Image& image, const settings::ConversionSettings& settings) {
    if (!image.matrix) return false;
    return settings.film_type == settings::FilmType::Slide || settings.film_type == settings::FilmType::Positive ||
           (settings.process_version <= 1 && image.profile_matrix);
}

// The scan's full image when nothing else holds it: taken out of the scan,
// which decodes its file again at its next use.
std::expected<std::optional<image::Image>, CorvelError> take_full_image(Scan& scan,
                                                                         const settings::ConversionSettings& settings) {
    bool busy = false;
    {
        const std::lock_guard guard(scan.gpu_lock);
        busy = scan.gpu != nullptr;
    }
    {
        const std::lock_guard guard(scan.region_lock);
        busy = busy || scan.region_cache.has_value();
    }
    if (busy) return std::optional<image::Image>{};
    auto held = corrected_for(scan, settings);
    if (!held) return std::unexpected(held.error());
    Corrected& state = **held;
    if (!image_unshared(state)) return std::optional<image::Image>{};
    std::shared_ptr<image::Image> taken = state.image;
    replace_image(state, std::make_shared<image::Image>());
    state.released = true;
    return std::optional<image::Image>(std::move(*taken));
}

export_::Metadata writer_metadata(const ExportMetadata& m, const std::string& scan_path) {
    const metadata::PhotoMetadata own = metadata::read(scan_path);
    export_::Metadata out;
    out.description = m.description;
    out.software = m.software;
    out.rating = m.rating;
    out.label = m.label;
    out.keywords = m.keywords;
    out.roll_date = m.roll_date;
    out.make = own.make;
    out.model = own.model;
    out.date_taken = own.date_taken;
    return out;
}

}  // namespace

std::expected<void, CorvelError> export_scan(Scan& scan, const settings::ConversionSettings& settings,
                                             const std::optional<analysis::Analysis>& given,
                                             const ExportRequest& request) {
    analysis::Analysis analysis;
    if (given) {
        analysis = *given;
    } else {
        auto measured = measure(scan, settings);
        if (!measured) return std::unexpected(measured.error());
        analysis = std::move(*measured);
    }

    auto taken = take_full_image(scan, settings);
    if (!taken) return std::unexpected(taken.error());
    std::expected<image::Image, corvel_engine::convert::ConvertError> converted;
    if (*taken) {
        converted = corvel_engine::convert::convert(convert::prepare(std::move(**taken), settings), settings, analysis);
    } else {
        SharedImage image;
        {
            auto held = corrected_for(scan, settings);
            if (!held) return std::unexpected(held.error());
            image = lease_image(**held);
        }
        if (prepare_changes(*image, settings)) {
            converted = corvel_engine::convert::convert(convert::prepare(*image, settings), settings, analysis);
        } else {
            converted = corvel_engine::convert::convert(*image, settings, analysis);
        }
    }
    if (!converted) return std::unexpected(CorvelError{CorvelError::Kind::Export, converted.error().message});

    image::Image picture = std::move(*converted);
    if (request.max_edge && *request.max_edge < std::max(picture.width, picture.height)) {
        picture = picture.resize_long_edge(*request.max_edge);
    }
    const bool keep_hues =
        settings.film_type == settings::FilmType::Positive && settings.process_version >= 2;
    auto written = export_::write_converted(request.path, picture, request.space, request.format, request.quality,
                                            keep_hues, writer_metadata(request.metadata, scan.path), request.existing);
    if (!written) return std::unexpected(CorvelError{CorvelError::Kind::Export, written.error().text()});
    return {};
}

}  // namespace corvel_engine::ffi
