// The exported entry points of the `Scan` and `ClipProbe` objects and of the
// flat-field registry's one free function. Each lifts its arguments in the
// call frame, converts the bridge records into the engine's types, calls the
// scan and converts the answer back.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ffi/convert/analysis.hpp"
#include "ffi/convert/settings.hpp"
#include "ffi/frame.hpp"
#include "ffi/include/corvel_ffi.h"
#include "ffi/interface.hpp"
#include "ffi/records/analysis.hpp"
#include "ffi/records/settings.hpp"
#include "ffi/scan/clip_probe.hpp"
#include "ffi/scan/closeup.hpp"
#include "ffi/scan/export.hpp"
#include "ffi/scan/methods.hpp"
#include "ffi/scan/registry.hpp"
#include "ffi/scan/render.hpp"
#include "ffi/scan/scan.hpp"

namespace ffi = corvel_engine::ffi;
namespace iface = corvel_engine::ffi::interface;
namespace frame = corvel_engine::ffi::frame;
namespace convert = corvel_engine::ffi::convert;
namespace es = corvel_engine::settings;
namespace ea = corvel_engine::analysis;

namespace {

// It is constexpr because its result is used as a template argument of call_method. It searches
// among Scan's operations, so methods of other objects need the full lookup.
constexpr std::size_t scan_method(std::string_view name) {
    return iface::method(iface::Object::Scan, name);
}

// An absent analysis stays absent, which leaves the choice of what to do without one to the scan
// code. Methods that cannot work without an analysis take a plain ffi::Analysis and convert it
// directly.
std::optional<ea::Analysis> engine_analysis(const std::optional<ffi::Analysis>& a) {
    if (!a) return std::nullopt;
    return convert::to_engine(*a);
}

// For enums the cast carries over the number and not the name. The two lists of output spaces must
// therefore agree in their values; reordering one of them would still compile but pick a different
// space.
es::OutputSpace engine_space(ffi::OutputSpace s) {
    return static_cast<es::OutputSpace>(s);
}

// An absent rectangle stays absent. The four corner values are filled in by position and copied as
// they are, with no check that they are in order or inside the image.
std::optional<es::CropRect> engine_rect(const std::optional<ffi::CropRect>& r) {
    if (!r) return std::nullopt;
    return es::CropRect{r->x0, r->y0, r->x1, r->y1};
}

// This is the way out for the points that the scan code returns; coordinates on the way in arrive
// as separate floats and need no such conversion.
ffi::Point bridge_point(const corvel_engine::Point& p) {
    return {p.x, p.y};
}

}  // namespace

// ---- Scan: opening and measuring ---------------------------------------------

extern "C" uint64_t corvel_ffi_fn_constructor_scan_open(BridgeBuffer path, int8_t half_size,
                                                        BridgeCallStatus* status) noexcept {
    // A scan that cannot be opened comes back as an error value inside std::expected. On success
    // the shared pointer ends up behind the returned handle, which the caller later gives back
    // through corvel_ffi_fn_free_scan. The constructor is looked up by object alone, just as its
    // checksum is.
    return frame::call<iface::constructor(iface::Object::Scan)>(
        status,
        [](std::string file, bool half) -> std::expected<std::shared_ptr<ffi::Scan>, ffi::CorvelError> {
            return ffi::open_scan(file, half);
        },
        path, half_size);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_info(uint64_t self, BridgeCallStatus* status) noexcept {
    // The lambda's deduced return type is a value, so the caller gets a copy of the information
    // and not a view into the scan.
    return frame::call_method<scan_method("info")>(status, self, [](ffi::Scan& scan) { return scan.info; });
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_analyze(uint64_t self, BridgeBuffer settings,
                                                          BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("analyze")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s) {
            // The returned analysis is the record that callers hand back to the geometry,
            // rendering and export methods below, so it has to survive the conversion in both
            // directions.
            return convert::to_bridge(ffi::analyze(scan, convert::to_engine(s)));
        },
        settings);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_auto_tone(uint64_t self, BridgeBuffer settings,
                                                            BridgeBuffer analysis, BridgeCallStatus* status) noexcept {
    // The analysis is required here, unlike in the rendering calls, so the buffer must hold a
    // plain record and not an optional one.
    return frame::call_method<scan_method("auto_tone")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, ffi::Analysis a) {
            const auto t = ffi::auto_tone(scan, convert::to_engine(s), convert::to_engine(a));
            // The six values are filled in by position. Their order has to match the fields of the
            // bridge record, because a swapped pair of numbers would still compile.
            return ffi::AutoTone{t.exposure, t.contrast, t.highlights, t.shadows, t.whites, t.blacks};
        },
        settings, analysis);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_guess_film(uint64_t self, BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("guess_film")>(status, self, [](ffi::Scan& scan) {
        const auto guess = ffi::guess_film(scan);
        // The type is returned together with the flag that says whether the guess is sure. The
        // next method runs its own guess and returns a type alone, so a caller who needs to weigh
        // the guess should use this one.
        return ffi::FilmGuess{convert::to_bridge(guess.film_type), guess.sure};
    });
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_guess_film_type(uint64_t self, BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("guess_film_type")>(
        status, self, [](ffi::Scan& scan) { return convert::to_bridge(ffi::guess_film_type(scan)); });
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_base_swatch(uint64_t self, BridgeBuffer settings, BridgeBuffer base,
                                                              BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("base_swatch")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, ffi::Rgb b) {
            // The engine and the bridge each have their own Rgb type, so the colour is rebuilt
            // field by field on the way in and again on the way out.
            const corvel_engine::Rgb chip = ffi::base_swatch(scan, convert::to_engine(s), corvel_engine::Rgb{b.r, b.g, b.b});
            return ffi::Rgb{chip.r, chip.g, chip.b};
        },
        settings, base);
}

// ---- Scan: geometry and dust -------------------------------------------------

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_effective_crop(uint64_t self, BridgeBuffer settings,
                                                                 BridgeBuffer analysis,
                                                                 BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("effective_crop")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, ffi::Analysis a) -> std::optional<ffi::CropRect> {
            // The crop depends on both the settings and the analysis, so the caller should pass
            // the analysis that belongs to this scan.
            const auto crop = ffi::effective_crop(scan, convert::to_engine(s), convert::to_engine(a));
            // Having no crop is a normal answer and reaches the caller as an absent value, not as
            // an error or an empty rectangle.
            if (!crop) return std::nullopt;
            return ffi::CropRect{crop->x0, crop->y0, crop->x1, crop->y1};
        },
        settings, analysis);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_display_to_scan(uint64_t self, BridgeBuffer settings,
                                                                  BridgeBuffer analysis, float x, float y,
                                                                  BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("display_to_scan")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, ffi::Analysis a, float px, float py) {
            // This direction gives a point for the input, so the result is not optional, in
            // contrast to the reverse mapping below.
            return bridge_point(ffi::display_to_scan(scan, convert::to_engine(s), convert::to_engine(a), px, py));
        },
        settings, analysis, x, y);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_scan_to_display(uint64_t self, BridgeBuffer settings,
                                                                  BridgeBuffer analysis, float x, float y,
                                                                  BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("scan_to_display")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, ffi::Analysis a, float px,
           float py) -> std::optional<ffi::Point> {
            // The reverse mapping may have no answer for a point of the scan. The missing result
            // is passed on, so callers must be ready to leave out a marker instead of drawing it
            // at some default place.
            const auto p = ffi::scan_to_display(scan, convert::to_engine(s), convert::to_engine(a), px, py);
            if (!p) return std::nullopt;
            return bridge_point(*p);
        },
        settings, analysis, x, y);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_view_size(uint64_t self, BridgeBuffer settings,
                                                            BridgeBuffer analysis, uint32_t max_edge,
                                                            BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("view_size")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, ffi::Analysis a, std::uint32_t edge) {
            // The pair is unpacked as width and then height. It takes the same settings, analysis
            // and edge limit as a rendering, so a caller can learn the size without asking for
            // pixels.
            const auto [w, h] = ffi::view_size(scan, convert::to_engine(s), convert::to_engine(a), edge);
            return ffi::Size{w, h};
        },
        settings, analysis, max_edge);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_find_dust(uint64_t self, BridgeBuffer settings,
                                                            BridgeBuffer analysis, float sensitivity, uint32_t limit,
                                                            BridgeCallStatus* status) noexcept {
    // The analysis is optional here, although the C signature looks the same as that of the
    // methods above. The caller must encode it as an optional, because a plain record and an
    // optional one are lifted as different types.
    return frame::call_method<scan_method("find_dust")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, std::optional<ffi::Analysis> a, float sens,
           std::uint32_t most) {
            const auto found = ffi::find_dust(scan, convert::to_engine(s), engine_analysis(a), sens, most);
            std::vector<ffi::DustCandidate> out;
            // The final size is known, so the list is allocated once. When no dust is found the
            // caller receives an empty list and not an absent value.
            out.reserve(found.size());
            for (const auto& c : found) out.push_back(convert::to_bridge(c));
            return out;
        },
        settings, analysis, sensitivity, limit);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_suggest_spot_source(uint64_t self, float x, float y, float radius,
                                                                      BridgeCallStatus* status) noexcept {
    // No settings or analysis are passed, so the suggestion rests on the scan and the three
    // numbers alone. All three are floats, so mixing up their order would go unnoticed by the
    // compiler.
    return frame::call_method<scan_method("suggest_spot_source")>(
        status, self,
        [](ffi::Scan& scan, float px, float py, float r) {
            return bridge_point(ffi::suggest_spot_source(scan, px, py, r));
        },
        x, y, radius);
}

// ---- Scan: clip probe ----------------------------------------------------------

extern "C" uint64_t corvel_ffi_fn_method_scan_clip_probe(uint64_t self, BridgeBuffer settings,
                                                         BridgeCallStatus* status) noexcept {
    // The result is a new object and not a record, which is why a handle is returned. The caller
    // owns that handle and must release it with corvel_ffi_fn_free_clipprobe, separately from the
    // scan's own handle.
    return frame::call_method<scan_method("clip_probe")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s) { return ffi::make_clip_probe(scan, convert::to_engine(s)); },
        settings);
}

extern "C" float corvel_ffi_fn_method_clipprobe_white_share(uint64_t self, BridgeBuffer settings,
                                                            BridgeCallStatus* status) noexcept {
    // Here self must be a probe handle, not the handle of the scan that made it. For the same
    // reason the full lookup is used, since scan_method would search the wrong object.
    return frame::call_method<iface::method(iface::Object::ClipProbe, "white_share")>(
        status, self,
        [](ffi::ClipProbe& probe, ffi::ConversionSettings s) {
            // The probe was built from one set of settings and is asked about another here, so one
            // probe can serve a series of questions, for instance while a control is being
            // dragged.
            return ffi::white_share(probe, convert::to_engine(s));
        },
        settings);
}

// ---- Scan: rendering -----------------------------------------------------------

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_render_preview(uint64_t self, BridgeBuffer settings,
                                                                 BridgeBuffer analysis, uint32_t max_edge,
                                                                 BridgeBuffer space,
                                                                 BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("render_preview")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, std::optional<ffi::Analysis> a, std::uint32_t edge,
           ffi::OutputSpace out) {
            // The preview takes no region, unlike render_view. The optional analysis and the
            // output space go through the helpers at the top, while the edge limit is passed on
            // unchanged.
            return ffi::render_preview(scan, convert::to_engine(s), engine_analysis(a), edge, engine_space(out));
        },
        settings, analysis, max_edge, space);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_render_dust_view(uint64_t self, BridgeBuffer settings,
                                                                   BridgeBuffer analysis, uint32_t max_edge,
                                                                   float sensitivity,
                                                                   BridgeCallStatus* status) noexcept {
    // The edge limit comes before the sensitivity here, while find_dust takes the sensitivity
    // before its limit. Whole numbers and floats convert into each other silently in C++, so check
    // the order when changing either one. No output space can be chosen for this view.
    return frame::call_method<scan_method("render_dust_view")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, std::optional<ffi::Analysis> a, std::uint32_t edge,
           float sens) { return ffi::render_dust_view(scan, convert::to_engine(s), engine_analysis(a), edge, sens); },
        settings, analysis, max_edge, sensitivity);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_render_view(uint64_t self, BridgeBuffer settings,
                                                              BridgeBuffer analysis, uint32_t max_edge,
                                                              BridgeBuffer region, BridgeBuffer space,
                                                              BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("render_view")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, std::optional<ffi::Analysis> a, std::uint32_t edge,
           std::optional<ffi::CropRect> part, ffi::OutputSpace out) {
            // The final argument is what separates this call from the unhealed one below: both go
            // through render_view_as, with true here and false there. The region is optional and
            // is given in the same corner form as a crop.
            return ffi::render_view_as(scan, convert::to_engine(s), engine_analysis(a), edge, engine_rect(part),
                                       engine_space(out), true);
        },
        settings, analysis, max_edge, region, space);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_render_view_unhealed(uint64_t self, BridgeBuffer settings,
                                                                       BridgeBuffer analysis, uint32_t max_edge,
                                                                       BridgeBuffer space,
                                                                       BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("render_view_unhealed")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, std::optional<ffi::Analysis> a, std::uint32_t edge,
           ffi::OutputSpace out) {
            // This variant has no region argument and passes nullopt in its place. To compare it
            // with a healed rendering, call render_view without a region and with the same
            // settings, analysis, edge limit and space.
            return ffi::render_view_as(scan, convert::to_engine(s), engine_analysis(a), edge, std::nullopt,
                                       engine_space(out), false);
        },
        settings, analysis, max_edge, space);
}

// ---- Scan: export and close-ups ------------------------------------------------

extern "C" void corvel_ffi_fn_method_scan_export(uint64_t self, BridgeBuffer settings, BridgeBuffer analysis,
                                                 BridgeBuffer path, BridgeBuffer format, BridgeBuffer space,
                                                 BridgeBuffer max_edge, BridgeBuffer metadata, int8_t replace,
                                                 BridgeCallStatus* status) noexcept {
    // The exported function returns nothing, so the status is the caller's one source for the
    // outcome and must be read after each call.
    frame::call_method<scan_method("export")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, std::optional<ffi::Analysis> a, std::string target,
           ffi::ExportFormat f, ffi::OutputSpace out, std::optional<std::uint32_t> edge,
           ffi::ExportMetadata m, bool replace_existing) -> std::expected<void, ffi::CorvelError> {
            // The request starts from its own defaults and the lines below overwrite them, so a
            // field that is not set here keeps its default.
            ffi::ExportRequest request;
            request.path = std::move(target);
            // The format is a variant, and just the JPEG choice carries a setting of its own. JPEG
            // with quality 90 sets the format to Jpeg and the quality to 90; Png16 sets the format
            // alone. Any other choice leaves the request's default format in place, so a new
            // format needs its own branch.
            if (const auto* jpeg = std::get_if<ffi::ExportFormat::Jpeg>(&f.format)) {
                request.format = corvel_engine::export_::Format::Jpeg;
                request.quality = jpeg->quality;
            } else if (std::holds_alternative<ffi::ExportFormat::Png16>(f.format)) {
                request.format = corvel_engine::export_::Format::Png16;
            }
            request.space = engine_space(out);
            // An absent limit stays absent in the request instead of turning into 0, which would
            // read as a real edge length.
            request.max_edge = edge;
            request.metadata = std::move(m);
            // The flag becomes a named choice about a file that already exists at the path. False
            // selects keep, so replacing has to be requested explicitly.
            request.existing = replace_existing ? corvel_engine::export_::Existing::replace
                                                : corvel_engine::export_::Existing::keep;
            // Failures that the export reports come back as an error value in std::expected. The
            // request is complete by this point, and the scan, settings and analysis are passed
            // beside it and not inside it.
            return ffi::export_scan(scan, convert::to_engine(s), engine_analysis(a), request);
        },
        settings, analysis, path, format, space, max_edge, metadata, replace);
}

extern "C" BridgeBuffer corvel_ffi_fn_method_scan_spot_closeups(uint64_t self, BridgeBuffer settings,
                                                                BridgeBuffer analysis, BridgeBuffer spots,
                                                                uint32_t size, BridgeBuffer space,
                                                                BridgeCallStatus* status) noexcept {
    return frame::call_method<scan_method("spot_closeups")>(
        status, self,
        [](ffi::Scan& scan, ffi::ConversionSettings s, ffi::Analysis a, std::vector<ffi::Spot> list,
           std::uint32_t edge, ffi::OutputSpace out) {
            std::vector<corvel_engine::dust::Spot> engine_spots;
            engine_spots.reserve(list.size());
            // The spots are converted one by one in the order they were given, which keeps
            // position in the list usable for matching. An empty list gives an empty engine list,
            // and the call below is still made.
            for (const ffi::Spot& spot : list) engine_spots.push_back(convert::to_engine(spot));
            // The analysis is required for close-ups, although the rendering methods accept an
            // absent one. The size applies to the whole call and not to single spots.
            return ffi::spot_closeups(scan, convert::to_engine(s), convert::to_engine(a), engine_spots, edge,
                                      engine_space(out));
        },
        settings, analysis, spots, size, space);
}

// ---- Flat-field registry -------------------------------------------------------

extern "C" int8_t corvel_ffi_fn_func_flat_field_available(BridgeBuffer id, BridgeCallStatus* status) noexcept {
    // An unknown identifier is an ordinary false and not an error. The registry's pointer is
    // compared with null and goes no further, so the caller learns that a flat field is registered
    // without getting access to it. This is a free function, so it runs through frame::call and
    // needs no scan handle.
    return frame::call<iface::function("flat_field_available")>(
        status, [](std::string name) { return ffi::registry::registered_flat_field(name) != nullptr; }, id);
}
