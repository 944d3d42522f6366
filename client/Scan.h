// One opened scan file as the application holds it: a camera RAW, TIFF,
// JPEG or PNG image that the engine decoded once, at `open`, into its
// working-space image and keeps for as long as any reference to the object
// lives. Every operation forwards the values it is given to one engine call;
// the settings (and, where needed, the analysis) travel with every call.
//
// `open` throws `CorvelError` kind `Decode` with a sentence for the user,
// `exportFile` kind `Export` with the writer's message; both throw
// `BridgeInternalError` for an internal engine fault. Every other operation
// cannot fail for its caller. All of them block until the engine returns:
// opening, rendering, analysing, dust searches and exports belong off the
// main thread. Any thread may call, also at the same time.
//
// Coordinates are normalised 0..1 on the whole image they refer to; a spot
// radius is a fraction of the image's long edge; sizes are in pixels. Where
// the analysis is optional, an absent one makes the engine measure the
// frame for that call.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "client/ClipProbe.h"
#include "client/EngineObject.h"
#include "client/Errors.h"
#include "client/records/Analysis.h"
#include "client/records/Basics.h"
#include "client/records/Metadata.h"
#include "client/records/Settings.h"
#include "client/records/Spots.h"

namespace CorvelCore {

// While it lives, the scans this thread opens are those of the frame on
// screen (`foreground`, which go first when decodes wait for memory) or
// background work, and stop between their strips or rows once `*stop` is
// set, atomically, to non-zero (`open` then throws kind `Decode`). `stop`,
// which may be null, must outlive it. With `converts` (background work
// only) the whole image is converted after, as an export does: the decode
// takes the converted picture's memory too, and waits until both fit.
class DecodeWatch {
  public:
    DecodeWatch(bool foreground, const std::int32_t* stop, bool converts = false);
    ~DecodeWatch();
    DecodeWatch(const DecodeWatch&) = delete;
    DecodeWatch& operator=(const DecodeWatch&) = delete;

    // Whether a scan of the frame on screen waits now for memory that other
    // decodes (or the scan shown before) still hold. Any thread may ask.
    static bool foregroundWaits();
    // Whether a scan opened under a watch of `stop` waits now for memory
    // that other decodes hold; false for a null flag. Any thread may ask.
    static bool waits(const std::int32_t* stop);
};

// The size in bytes of the engine's decode memory budget from now on, for a
// developer's run that tries a machine with less memory; 0 for the size that
// follows this machine's memory.
void setDecodeBudget(std::uint64_t bytes);

// The application quits: every scan opening, waiting for memory or decoding,
// ends at once (`open` throws kind `Decode`), and so does every later one;
// every export being written is abandoned, its temporary file removed and
// its target left as it was, and every later one fails. For good.
void quitEngineWork();

class Scan : public EngineObject<ObjectKind::Scan> {
  public:
    using EngineObject::EngineObject;

    // The `maxEdge` of `renderView` and `viewSize` for full resolution.
    static constexpr std::uint32_t fullResolution = 4294967295u;

    // Decodes the file at `path`; with `halfSize`, camera RAW files at half
    // resolution. About 2 s for a 45-megapixel RAW file.
    static Scan open(std::string_view path, bool halfSize);

    // Film base, frame and levels measured for these settings.
    Analysis analyze(const ConversionSettings& settings) const;
    // The six Tone sliders for Auto; a few hundred milliseconds.
    AutoTone autoTone(const ConversionSettings& settings, const Analysis& analysis) const;
    // The film base measured on this scan as a colour chip to show, sRGB 0..1.
    Rgb baseSwatch(const ConversionSettings& settings, const Rgb& base) const;
    // A small copy of the frame prepared for these settings, which outlives
    // this scan.
    ClipProbe clipProbe(const ConversionSettings& settings) const;
    // A point of the displayed (cropped, straightened, oriented) result
    // mapped back onto the scan.
    Point displayToScan(const ConversionSettings& settings, const Analysis& analysis, float x, float y) const;
    // The crop a conversion applies, in the straightened scan; absent when
    // none applies.
    std::optional<CropRect> effectiveCrop(const ConversionSettings& settings, const Analysis& analysis) const;
    // Writes the frame converted at full resolution (or its long edge
    // limited to `maxEdge`) to `path`, with the metadata given plus the
    // camera and date of the scan file's own EXIF. With `replace` false a
    // file at `path` (even one made while the frame was converted) is kept:
    // `exportExists` then tells the thrown error apart.
    void exportFile(const ConversionSettings& settings, const std::optional<Analysis>& analysis, std::string_view path,
                    const ExportFormat& format, OutputSpace space, const std::optional<std::uint32_t>& maxEdge,
                    const ExportMetadata& metadata, bool replace = true) const;
    // Likely dust specks inside the frame, strongest first, at most `limit`,
    // skipping spots already healed; sensitivity 0-100. Exactly `limit`
    // back means there may be more: ask for one more than shown.
    std::vector<DustCandidate> findDust(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                                        float sensitivity, std::uint32_t limit) const;
    FilmGuess guessFilm() const;
    FilmType guessFilmType() const;
    // Pixel size, camera RAW or not, make, model, a reading note, and the
    // orientation the file records (not applied to the scan).
    ScanInfo info() const;
    // The converted picture as a dust-spotting map, of the size
    // `renderPreview` gives for the same `maxEdge`.
    PreviewImage renderDustView(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                                std::uint32_t maxEdge, float sensitivity) const;
    // The image converted on the CPU, long edge at most `maxEdge`, 8-bit
    // RGBA with its histogram.
    PreviewImage renderPreview(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                               std::uint32_t maxEdge, OutputSpace space) const;
    // The image for the viewer, on the GPU when there is one. `maxEdge` is
    // the long edge of the whole converted image; a region (normalised on
    // it) renders only that part, the result's full size being the whole
    // image's.
    PreviewImage renderView(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                            std::uint32_t maxEdge, const std::optional<CropRect>& region, OutputSpace space) const;
    // `renderView` of the whole image as it was before healing the settings'
    // spots.
    PreviewImage renderViewUnhealed(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                                    std::uint32_t maxEdge, OutputSpace space) const;
    // A scan point on the displayed result; absent when cropped away.
    std::optional<Point> scanToDisplay(const ConversionSettings& settings, const Analysis& analysis, float x,
                                       float y) const;
    // One close-up per spot, in order, as before healing and turned as
    // shown, at most `size` pixels across.
    std::vector<PreviewImage> spotCloseups(const ConversionSettings& settings, const Analysis& analysis,
                                           const std::vector<Spot>& spots, std::uint32_t size,
                                           OutputSpace space) const;
    // A clean patch to heal the spot at (x, y) with this radius from.
    Point suggestSpotSource(float x, float y, float radius) const;
    // The size of the whole oriented image `renderView` makes for `maxEdge`.
    Size viewSize(const ConversionSettings& settings, const Analysis& analysis, std::uint32_t maxEdge) const;
};

// Whether an export failed because a file was found at its target that it
// was told to keep.
bool exportExists(const CorvelError& error);

}  // namespace CorvelCore
