#include "ffi/scan/export.hpp"

#include <mutex>
#include <utility>

#include "engine/convert/chain.hpp"
#include "export/error.hpp"
#include "export/metadata.hpp"
#include "ffi/scan/render.hpp"
#include "ffi/scan/scan.hpp"
#include "raw/decode_budget.hpp"
#include "raw/metadata.hpp"

namespace corvel_engine::ffi {

namespace {

// Whether `prepare` would change the image (apply its camera matrix).
bool prepare_changes(const image::Image& image, const settings::ConversionSettings& settings) {
    if (!image.matrix) return false;
    return settings.film_type == settings::FilmType::Slide || settings.film_type == settings::FilmType::Positive ||
           (settings.process_version <= 1 && image.profile_matrix);
}

// What an export converts: the scan's full image taken out of it when
// nothing else holds it (the scan decodes its file again at its next use),
// else a reference shared with the scan's other users; and the share of the
// budget its decode took for the converted picture, when it took one.
struct ExportSource {
    std::shared_ptr<image::Image> taken;
    SharedImage leased;
    std::optional<raw::DecodeBudget::Share> conversion;
};

std::expected<ExportSource, CorvelError> export_source(Scan& scan, const settings::ConversionSettings& settings) {
    bool busy = false;
    {
        const std::lock_guard guard(scan.gpu_lock);
        busy = scan.gpu != nullptr;
    }
    {
        const std::lock_guard guard(scan.region_lock);
        busy = busy || scan.region_cache.has_value();
    }
    auto held = corrected_for(scan, settings);
    if (!held) return std::unexpected(held.error());
    Corrected& state = **held;
    ExportSource source;
    if (state.conversion) {
        source.conversion.emplace(std::move(*state.conversion));
        state.conversion.reset();
    }
    if (busy || !image_unshared(state)) {
        source.leased = lease_image(state);
        return source;
    }
    source.taken = state.image;
    replace_image(state, std::make_shared<image::Image>());
    state.released = true;
    return source;
}

// A share of the budget for a full-size image the export makes beside the
// ones it holds, counted at once.
raw::DecodeBudget::Share counted_now(const image::Image& like) {
    return raw::DecodeBudget::process().add(like.data.size() * sizeof(float), raw::DecodePriority::Background);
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
    // A scan released by an earlier export decodes its file again here as
    // an export's open decodes it: with its converted picture's share.
    const raw::DecodePriorityScope converting(raw::current_decode_priority(), raw::current_decode_stop(), true);
    analysis::Analysis analysis;
    if (given) {
        analysis = *given;
    } else {
        auto measured = measure(scan, settings);
        if (!measured) return std::unexpected(measured.error());
        analysis = std::move(*measured);
    }

    auto source = export_source(scan, settings);
    if (!source) return std::unexpected(source.error());
    // Every full-size image from here on counts against the decode budget
    // for as long as it is held: the scan's (with its share), the
    // converted picture (the share its decode took for it, else counted
    // now) and a prepared copy of a shared image.
    const image::Image& input = source->taken ? *source->taken : *source->leased;
    const raw::DecodeBudget::Share conversion =
        source->conversion ? std::move(*source->conversion) : counted_now(input);
    source->conversion.reset();
    std::expected<image::Image, corvel_engine::convert::ConvertError> converted;
    if (source->taken) {
        converted =
            corvel_engine::convert::convert(convert::prepare(std::move(*source->taken), settings), settings, analysis);
        // The scan's pixels went into the conversion and are gone.
        source->taken.reset();
    } else if (prepare_changes(*source->leased, settings)) {
        const raw::DecodeBudget::Share copy = counted_now(*source->leased);
        converted = corvel_engine::convert::convert(convert::prepare(*source->leased, settings), settings, analysis);
    } else {
        converted = corvel_engine::convert::convert(*source->leased, settings, analysis);
    }
    source->leased.reset();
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
