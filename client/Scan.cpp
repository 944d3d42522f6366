/*
 * Turns each scan operation into one engine call by way of SCAN_CALL, whose single `name` yields
 * both the interface entry and the C function, so the two cannot drift apart. Arguments go in the
 * order written, which has to be the engine's parameter order. DecodeWatch and the free functions
 * for the budget and for quitting call their C functions directly, without an object handle or a
 * call status.
 */
#include "client/Scan.h"

#include "client/Call.h"

namespace CorvelCore {

namespace {

namespace iface = corvel_engine::ffi::interface;

constexpr std::size_t operation(std::string_view name) { return iface::method(iface::Object::Scan, name); }

}  // namespace

// One operation: its interface entry and its entry point named once.
#define SCAN_CALL(Result, name, ...) \
    callMethod<operation(#name), Result>(*this, &corvel_ffi_fn_method_scan_##name __VA_OPT__(, ) __VA_ARGS__)

DecodeWatch::DecodeWatch(bool foreground, const std::int32_t* stop, bool converts) {
    // The mode is 1 for foreground, 2 for background work that converts, 0 for other background
    // work. `foreground` is tested first, so true for both flags still gives 1.
    corvel_ffi_watch_decodes(foreground ? 1 : converts ? 2 : 0, stop);
}

// Goes back to mode 0 with no stop flag, not to what was set before. Ending an inner watch thus
// clears an outer one on the same thread, and the destructor has to run on the thread that made
// the watch.
DecodeWatch::~DecodeWatch() { corvel_ffi_watch_decodes(0, nullptr); }

bool DecodeWatch::foregroundWaits() { return corvel_ffi_screen_decode_waits() != 0; }

bool DecodeWatch::waits(const std::int32_t* stop) { return corvel_ffi_decode_waits(stop) != 0; }

void setDecodeBudget(std::uint64_t bytes) { corvel_ffi_set_decode_budget(bytes); }

void quitEngineWork() { corvel_ffi_quit(); }

Scan Scan::open(std::string_view path, bool halfSize) {
    return call<iface::constructor(iface::Object::Scan), Scan>(&corvel_ffi_fn_constructor_scan_open, path, halfSize);
}

Analysis Scan::analyze(const ConversionSettings& settings) const { return SCAN_CALL(Analysis, analyze, settings); }

AutoTone Scan::autoTone(const ConversionSettings& settings, const Analysis& analysis) const {
    return SCAN_CALL(AutoTone, auto_tone, settings, analysis);
}

Rgb Scan::baseSwatch(const ConversionSettings& settings, const Rgb& base) const {
    return SCAN_CALL(Rgb, base_swatch, settings, base);
}

ClipProbe Scan::clipProbe(const ConversionSettings& settings) const {
    return SCAN_CALL(ClipProbe, clip_probe, settings);
}

Point Scan::displayToScan(const ConversionSettings& settings, const Analysis& analysis, float x, float y) const {
    return SCAN_CALL(Point, display_to_scan, settings, analysis, x, y);
}

std::optional<CropRect> Scan::effectiveCrop(const ConversionSettings& settings, const Analysis& analysis) const {
    return SCAN_CALL(std::optional<CropRect>, effective_crop, settings, analysis);
}

void Scan::exportFile(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                      std::string_view path, const ExportFormat& format, OutputSpace space,
                      const std::optional<std::uint32_t>& maxEdge, const ExportMetadata& metadata, bool replace) const {
    // `export` is a C++ keyword, but SCAN_CALL only turns it into a string and pastes it into a
    // longer name, so it never stands alone as a token.
    SCAN_CALL(void, export, settings, analysis, path, format, space, maxEdge, metadata, replace);
}

std::vector<DustCandidate> Scan::findDust(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                                          float sensitivity, std::uint32_t limit) const {
    return SCAN_CALL(std::vector<DustCandidate>, find_dust, settings, analysis, sensitivity, limit);
}

FilmGuess Scan::guessFilm() const { return SCAN_CALL(FilmGuess, guess_film); }

FilmType Scan::guessFilmType() const { return SCAN_CALL(FilmType, guess_film_type); }

ScanInfo Scan::info() const { return SCAN_CALL(ScanInfo, info); }

PreviewImage Scan::renderDustView(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                                  std::uint32_t maxEdge, float sensitivity) const {
    return SCAN_CALL(PreviewImage, render_dust_view, settings, analysis, maxEdge, sensitivity);
}

PreviewImage Scan::renderPreview(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                                 std::uint32_t maxEdge, OutputSpace space) const {
    return SCAN_CALL(PreviewImage, render_preview, settings, analysis, maxEdge, space);
}

// `maxEdge` still measures the whole image when a region is given: with 4000, a region spanning a
// quarter of the long edge comes out about 1000 pixels long.
PreviewImage Scan::renderView(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                              std::uint32_t maxEdge, const std::optional<CropRect>& region,
                              OutputSpace space) const {
    return SCAN_CALL(PreviewImage, render_view, settings, analysis, maxEdge, region, space);
}

PreviewImage Scan::renderViewUnhealed(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                                      std::uint32_t maxEdge, OutputSpace space) const {
    return SCAN_CALL(PreviewImage, render_view_unhealed, settings, analysis, maxEdge, space);
}

// Optional, unlike displayToScan: a displayed point has a place on the scan, but a scan point may
// lie outside the crop.
std::optional<Point> Scan::scanToDisplay(const ConversionSettings& settings, const Analysis& analysis, float x,
                                         float y) const {
    return SCAN_CALL(std::optional<Point>, scan_to_display, settings, analysis, x, y);
}

std::vector<PreviewImage> Scan::spotCloseups(const ConversionSettings& settings, const Analysis& analysis,
                                             const std::vector<Spot>& spots, std::uint32_t size,
                                             OutputSpace space) const {
    return SCAN_CALL(std::vector<PreviewImage>, spot_closeups, settings, analysis, spots, size, space);
}

// No settings are passed, so a point picked on the displayed picture has to go through
// displayToScan first.
Point Scan::suggestSpotSource(float x, float y, float radius) const {
    return SCAN_CALL(Point, suggest_spot_source, x, y, radius);
}

// Matches a renderView result only when both get the same settings, analysis and `maxEdge`.
Size Scan::viewSize(const ConversionSettings& settings, const Analysis& analysis, std::uint32_t maxEdge) const {
    return SCAN_CALL(Size, view_size, settings, analysis, maxEdge);
}

#undef SCAN_CALL

// Relies on the engine starting the message with exactly "exists: ". An Export error reading
// "exists: a.tif" gives true; "file exists: a.tif", or the first text under kind Decode, gives
// false.
bool exportExists(const CorvelError& error) {
    return error.kind() == CorvelError::Kind::Export && error.message().starts_with("exists: ");
}

}  // namespace CorvelCore
