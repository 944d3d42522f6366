/*
 * Carries the document model's image calls to the engine, changing only what differs at the
 * boundary: paths become standard strings, and engine objects are wrapped behind the interfaces in
 * shared pointers. ClientImageEngine::open decodes a file into a ClientScan, whose methods pass
 * their arguments on to the Scan it holds. Its clipProbe hands out a separate sample that owns its
 * own probe. Nothing here catches an exception, so engine errors reach the caller as they were
 * thrown.
 */
#include "app/services/ImageEngine.h"

#include <utility>

#include "client/ClipProbe.h"
#include "client/Scan.h"

namespace {

// QString::toStdString encodes as UTF-8 whatever the locale, so "é.tif" reaches the engine as the
// bytes C3 A9 followed by ".tif".
std::string pathText(const QString& path) { return path.toStdString(); }

// Owns its probe by value and keeps no pointer to the ClientScan that made it, so releasing that
// wrapper leaves the sample usable.
class ClientClipSample final : public ClipSample {
  public:
    explicit ClientClipSample(CorvelCore::ClipProbe probe) : probe_(std::move(probe)) {}

    float whiteShare(const CorvelCore::ConversionSettings& settings) const override {
        return probe_.whiteShare(settings);
    }

  private:
    CorvelCore::ClipProbe probe_;
};

// Remembers neither settings nor analysis: each call works with what the caller passes, so a
// changed setting needs no reset here, but an analysis the caller has kept is not renewed either.
class ClientScan final : public OpenedScan {
  public:
    explicit ClientScan(CorvelCore::Scan scan) : scan_(std::move(scan)) {}

    CorvelCore::ScanInfo info() const override { return scan_.info(); }
    CorvelCore::FilmGuess guessFilm() const override { return scan_.guessFilm(); }
    CorvelCore::FilmType guessFilmType() const override { return scan_.guessFilmType(); }

    CorvelCore::Analysis analyze(const CorvelCore::ConversionSettings& settings) const override {
        return scan_.analyze(settings);
    }

    CorvelCore::AutoTone autoTone(const CorvelCore::ConversionSettings& settings,
                                  const CorvelCore::Analysis& analysis) const override {
        return scan_.autoTone(settings, analysis);
    }

    CorvelCore::Rgb baseSwatch(const CorvelCore::ConversionSettings& settings,
                               const CorvelCore::Rgb& base) const override {
        return scan_.baseSwatch(settings, base);
    }

    std::optional<CorvelCore::CropRect> effectiveCrop(const CorvelCore::ConversionSettings& settings,
                                                      const CorvelCore::Analysis& analysis) const override {
        return scan_.effectiveCrop(settings, analysis);
    }

    CorvelCore::Point displayToScan(const CorvelCore::ConversionSettings& settings,
                                    const CorvelCore::Analysis& analysis, float x, float y) const override {
        return scan_.displayToScan(settings, analysis, x, y);
    }

    // Unlike displayToScan, this direction may give no point, so the caller must test the result
    // before using it.
    std::optional<CorvelCore::Point> scanToDisplay(const CorvelCore::ConversionSettings& settings,
                                                   const CorvelCore::Analysis& analysis, float x,
                                                   float y) const override {
        return scan_.scanToDisplay(settings, analysis, x, y);
    }

    CorvelCore::Point suggestSpotSource(float x, float y, float radius) const override {
        return scan_.suggestSpotSource(x, y, radius);
    }

    // The analysis may be absent here, as in the render calls and the export. An empty one is
    // handed on as it is; the wrapper does not call analyze to fill it in.
    std::vector<CorvelCore::DustCandidate> findDust(const CorvelCore::ConversionSettings& settings,
                                                    const std::optional<CorvelCore::Analysis>& analysis,
                                                    float sensitivity, std::uint32_t limit) const override {
        return scan_.findDust(settings, analysis, sensitivity, limit);
    }

    CorvelCore::PreviewImage renderDustView(const CorvelCore::ConversionSettings& settings,
                                            const std::optional<CorvelCore::Analysis>& analysis,
                                            std::uint32_t maxEdge, float sensitivity) const override {
        return scan_.renderDustView(settings, analysis, maxEdge, sensitivity);
    }

    std::vector<CorvelCore::PreviewImage> spotCloseups(const CorvelCore::ConversionSettings& settings,
                                                       const CorvelCore::Analysis& analysis,
                                                       const std::vector<CorvelCore::Spot>& spots, std::uint32_t size,
                                                       CorvelCore::OutputSpace space) const override {
        return scan_.spotCloseups(settings, analysis, spots, size, space);
    }

    CorvelCore::PreviewImage renderPreview(const CorvelCore::ConversionSettings& settings,
                                           const std::optional<CorvelCore::Analysis>& analysis,
                                           std::uint32_t maxEdge, CorvelCore::OutputSpace space) const override {
        return scan_.renderPreview(settings, analysis, maxEdge, space);
    }

    CorvelCore::PreviewImage renderView(const CorvelCore::ConversionSettings& settings,
                                        const std::optional<CorvelCore::Analysis>& analysis, std::uint32_t maxEdge,
                                        const std::optional<CorvelCore::CropRect>& region,
                                        CorvelCore::OutputSpace space) const override {
        return scan_.renderView(settings, analysis, maxEdge, region, space);
    }

    CorvelCore::PreviewImage renderViewUnhealed(const CorvelCore::ConversionSettings& settings,
                                                const std::optional<CorvelCore::Analysis>& analysis,
                                                std::uint32_t maxEdge, CorvelCore::OutputSpace space) const override {
        return scan_.renderViewUnhealed(settings, analysis, maxEdge, space);
    }

    CorvelCore::Size viewSize(const CorvelCore::ConversionSettings& settings, const CorvelCore::Analysis& analysis,
                              std::uint32_t maxEdge) const override {
        return scan_.viewSize(settings, analysis, maxEdge);
    }

    std::shared_ptr<const ClipSample> clipProbe(const CorvelCore::ConversionSettings& settings) const override {
        // Each call prepares a new probe, as nothing is cached here. A caller that measures
        // several times should keep the sample and call whiteShare on it.
        return std::make_shared<const ClientClipSample>(scan_.clipProbe(settings));
    }

    // The wrapper does not look for an existing file itself; `replace` goes to the engine, which
    // decides and reports through its exception.
    void exportFile(const CorvelCore::ConversionSettings& settings,
                    const std::optional<CorvelCore::Analysis>& analysis, const QString& path,
                    const CorvelCore::ExportFormat& format, CorvelCore::OutputSpace space,
                    const std::optional<std::uint32_t>& maxEdge, const CorvelCore::ExportMetadata& metadata,
                    bool replace) const override {
        scan_.exportFile(settings, analysis, pathText(path), format, space, maxEdge, metadata, replace);
    }

  private:
    // The engine guards the scan itself; the wrapper only holds the reference.
    const CorvelCore::Scan scan_;
};

// The interface repeats the engine's number so that its header need not include the client's Scan.
// Since `maxEdge` is forwarded untouched, the two must stay equal, or a request for full
// resolution would reach the engine as an ordinary edge length. A mismatch stops the build.
static_assert(OpenedScan::fullResolution == CorvelCore::Scan::fullResolution);

}  // namespace

std::shared_ptr<const OpenedScan> ClientImageEngine::open(const QString& path, bool halfSize, OpenWatch watch) const {
    // The watch is not an argument of Scan::open, so it acts by being alive around that call. It
    // must stay a named local declared before the open; an unnamed temporary would be gone before
    // decoding starts. The constructor takes `foreground` first, while OpenWatch lists `stop`
    // first.
    const CorvelCore::DecodeWatch watching(watch.foreground, watch.stop, watch.converts);
    // The scan is opened before the wrapper is built, so a failed open leaves by exception and the
    // caller never gets a null pointer.
    return std::make_shared<const ClientScan>(CorvelCore::Scan::open(pathText(path), halfSize));
}

// Asks a static function, so the answer covers the whole process and is the same from every
// ClientImageEngine.
bool ClientImageEngine::frameWaitsForMemory() const { return CorvelCore::DecodeWatch::foregroundWaits(); }

// Pass the same pointer that was given as OpenWatch::stop, because it is what ties the question to
// that open.
bool ClientImageEngine::waitsForMemory(const std::int32_t* stop) const { return CorvelCore::DecodeWatch::waits(stop); }

// Acts on the whole process, not on this object: scans being opened through another
// ClientImageEngine end too.
void ClientImageEngine::quit() const { CorvelCore::quitEngineWork(); }
