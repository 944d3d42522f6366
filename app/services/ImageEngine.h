// The document model's way to the engine's image work: open a scan file,
// then measure, map, render and export it. `ClientImageEngine` forwards every
// call to the bridge client's `Scan` and `ClipProbe`; tests put a fake engine
// in its place. An opened scan may be used from any thread, also at once, and
// lives as long as anyone holds it.
//
// Every call blocks until the engine returns: opening, rendering, measuring,
// dust searches and exports belong off the GUI thread. `open` throws
// `CorvelCore::CorvelError` (kind Decode) with a sentence for the user, and
// `exportFile` kind Export; every other call cannot fail for its caller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "client/records/Analysis.h"
#include "client/records/Basics.h"
#include "client/records/Metadata.h"
#include "client/records/Settings.h"
#include "client/records/Spots.h"

// A small copy of a frame prepared for given settings, outliving its scan.
class ClipSample {
  public:
    virtual ~ClipSample() = default;
    // The share, 0 to 1, of the copy with some channel at white under these
    // settings.
    virtual float whiteShare(const CorvelCore::ConversionSettings& settings) const = 0;
};

class OpenedScan {
  public:
    // The `maxEdge` of full resolution.
    static constexpr std::uint32_t fullResolution = 4294967295u;

    virtual ~OpenedScan() = default;

    virtual CorvelCore::ScanInfo info() const = 0;
    virtual CorvelCore::FilmGuess guessFilm() const = 0;
    virtual CorvelCore::FilmType guessFilmType() const = 0;
    virtual CorvelCore::Analysis analyze(const CorvelCore::ConversionSettings& settings) const = 0;
    virtual CorvelCore::AutoTone autoTone(const CorvelCore::ConversionSettings& settings,
                                          const CorvelCore::Analysis& analysis) const = 0;
    virtual CorvelCore::Rgb baseSwatch(const CorvelCore::ConversionSettings& settings,
                                       const CorvelCore::Rgb& base) const = 0;
    virtual std::optional<CorvelCore::CropRect> effectiveCrop(const CorvelCore::ConversionSettings& settings,
                                                              const CorvelCore::Analysis& analysis) const = 0;
    virtual CorvelCore::Point displayToScan(const CorvelCore::ConversionSettings& settings,
                                            const CorvelCore::Analysis& analysis, float x, float y) const = 0;
    virtual std::optional<CorvelCore::Point> scanToDisplay(const CorvelCore::ConversionSettings& settings,
                                                           const CorvelCore::Analysis& analysis, float x,
                                                           float y) const = 0;
    virtual CorvelCore::Point suggestSpotSource(float x, float y, float radius) const = 0;
    virtual std::vector<CorvelCore::DustCandidate> findDust(const CorvelCore::ConversionSettings& settings,
                                                            const std::optional<CorvelCore::Analysis>& analysis,
                                                            float sensitivity, std::uint32_t limit) const = 0;
    virtual CorvelCore::PreviewImage renderDustView(const CorvelCore::ConversionSettings& settings,
                                                    const std::optional<CorvelCore::Analysis>& analysis,
                                                    std::uint32_t maxEdge, float sensitivity) const = 0;
    virtual std::vector<CorvelCore::PreviewImage> spotCloseups(const CorvelCore::ConversionSettings& settings,
                                                               const CorvelCore::Analysis& analysis,
                                                               const std::vector<CorvelCore::Spot>& spots,
                                                               std::uint32_t size,
                                                               CorvelCore::OutputSpace space) const = 0;
    virtual CorvelCore::PreviewImage renderPreview(const CorvelCore::ConversionSettings& settings,
                                                   const std::optional<CorvelCore::Analysis>& analysis,
                                                   std::uint32_t maxEdge, CorvelCore::OutputSpace space) const = 0;
    // The viewer's picture; a region (fractions of the whole converted
    // picture) renders only that part at the whole picture's scale.
    virtual CorvelCore::PreviewImage renderView(const CorvelCore::ConversionSettings& settings,
                                                const std::optional<CorvelCore::Analysis>& analysis,
                                                std::uint32_t maxEdge,
                                                const std::optional<CorvelCore::CropRect>& region,
                                                CorvelCore::OutputSpace space) const = 0;
    // The whole picture as it was before the settings' spots were healed.
    virtual CorvelCore::PreviewImage renderViewUnhealed(const CorvelCore::ConversionSettings& settings,
                                                        const std::optional<CorvelCore::Analysis>& analysis,
                                                        std::uint32_t maxEdge,
                                                        CorvelCore::OutputSpace space) const = 0;
    virtual CorvelCore::Size viewSize(const CorvelCore::ConversionSettings& settings,
                                      const CorvelCore::Analysis& analysis, std::uint32_t maxEdge) const = 0;
    virtual std::shared_ptr<const ClipSample> clipProbe(const CorvelCore::ConversionSettings& settings) const = 0;
    // With `replace` false a file at `path` is kept and the error thrown
    // satisfies `CorvelCore::exportExists`.
    virtual void exportFile(const CorvelCore::ConversionSettings& settings,
                            const std::optional<CorvelCore::Analysis>& analysis, const QString& path,
                            const CorvelCore::ExportFormat& format, CorvelCore::OutputSpace space,
                            const std::optional<std::uint32_t>& maxEdge, const CorvelCore::ExportMetadata& metadata,
                            bool replace) const = 0;
};

// What an `open` watches while it decodes.
struct OpenWatch {
    // A flag its owner sets (atomically, to non-zero) when the image is no
    // longer wanted: the open then ends at once, waiting for memory or
    // decoding, and throws kind Decode. Null for none; it must outlive the
    // open.
    const std::int32_t* stop = nullptr;
    // The frame on screen's open, which goes first when decodes wait for
    // memory. Every opened scan keeps its image's share of that memory while
    // it lives.
    bool foreground = false;
    // An export's open (background work): the whole image is converted
    // after, so the open waits until the converted picture fits beside the
    // image too, and the scan holds both shares until the export is done.
    bool converts = false;
};

class ImageEngine {
  public:
    virtual ~ImageEngine() = default;
    // Decodes the file; with `halfSize`, a camera RAW file at half
    // resolution. Throws `CorvelCore::CorvelError` when it can't be opened,
    // or was stopped.
    virtual std::shared_ptr<const OpenedScan> open(const QString& path, bool halfSize,
                                                   OpenWatch watch = {}) const = 0;
    // Whether the frame on screen's `open` (one made under a foreground
    // watch) waits now for memory that other decodes hold.
    virtual bool frameWaitsForMemory() const = 0;
    // Whether an `open` watching `stop` waits now for memory that other
    // decodes hold; false for a null flag.
    virtual bool waitsForMemory(const std::int32_t* stop) const = 0;
    // The application quits: every `open`, waiting for memory or decoding,
    // ends at once and every later one fails; every export being written
    // is abandoned, its target left as it was. For good.
    virtual void quit() const = 0;
};

// The real engine, through the bridge client.
class ClientImageEngine final : public ImageEngine {
  public:
    std::shared_ptr<const OpenedScan> open(const QString& path, bool halfSize, OpenWatch watch = {}) const override;
    bool frameWaitsForMemory() const override;
    bool waitsForMemory(const std::int32_t* stop) const override;
    void quit() const override;
};
