// An image engine for tests: every path opens as a synthetic scan of a set
// size, renders are plain fills of the asked size (brighter with more
// exposure), and what the engine would measure or find is scripted per
// path. It counts its calls and can hold opens and renders at a latch until
// the test releases them, and counts the memory of the images its scans
// hold against a budget as the engine does. Any thread may use it, as the
// real one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/services/ImageEngine.h"

// A gate that the engine's work passes only while it is open.
class Latch {
  public:
    // From now on work stops here until `release`.
    void hold();
    // Lets everything waiting (and everything after it) go on.
    void release();
    // While held, lets `count` more callers through, one each, in no set
    // order among those waiting.
    void allow(int count);
    bool held() const;
    // How many callers are stopped here right now.
    int waiting() const;
    // The test's side: blocks until `count` callers are stopped here. The
    // limit only keeps a broken test from hanging; false when it ran out.
    bool waitForWaiting(int count, std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

    // The engine's side: returns at once while open, else when released.
    void pass();
    // The same, giving up (false) as soon as `giveUp` says so; it is asked
    // every few milliseconds while the caller waits.
    bool pass(const std::function<bool()>& giveUp);

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool held_ = false;
    int waiting_ = 0;
    int allowed_ = 0;
};

class FakeImageEngine final : public ImageEngine {
  public:
    // What a path opens as.
    struct ScanSpec {
        std::uint32_t width = 600;
        std::uint32_t height = 400;
        bool cameraRaw = false;  // a camera RAW file opens at half size when asked
        std::string make = {};
        std::string model = {};
        std::optional<std::string> note = {};
        CorvelCore::Orientation orientation{0, false, false};
    };

    struct Calls {
        int open = 0;
        int info = 0;
        int guessFilm = 0;
        int analyze = 0;
        int autoTone = 0;
        int baseSwatch = 0;
        int effectiveCrop = 0;
        int mapPoint = 0;  // displayToScan and scanToDisplay
        int suggestSpotSource = 0;
        int findDust = 0;
        int renderDustView = 0;
        int spotCloseups = 0;
        int renderPreview = 0;
        int renderView = 0;
        int renderViewUnhealed = 0;
        int viewSize = 0;
        int clipProbe = 0;
        int whiteShare = 0;
        int exportFile = 0;

        // Every render of a picture: previews, views and dust views.
        int renders() const { return renderPreview + renderView + renderViewUnhealed + renderDustView; }
    };

    enum class RenderKind { preview, view, unhealed, dustView, closeups };
    struct Render {
        QString path;
        RenderKind kind;
        std::uint32_t maxEdge;
        std::optional<CorvelCore::CropRect> region;
        float exposure;
        bool analysisGiven;
        float lookAmount;
    };

    struct Export {
        QString scanPath;
        QString target;
        std::optional<std::uint32_t> maxEdge;
        CorvelCore::Orientation orientation = {};
        CorvelCore::ExportMetadata metadata = {};
        CorvelCore::OutputSpace space = CorvelCore::OutputSpace::srgb;
        CorvelCore::FilmType filmType = CorvelCore::FilmType::colorNegative;
    };

    FakeImageEngine();
    // Releases both latches; scans opened from it keep working.
    ~FakeImageEngine() override;
    FakeImageEngine(const FakeImageEngine&) = delete;
    FakeImageEngine& operator=(const FakeImageEngine&) = delete;

    // Throws `CorvelError` kind Decode for a path scripted to fail. An open
    // held at the open latch stands for one waiting for memory: it ends,
    // throwing kind Decode, as soon as its watch's stop flag is set or the
    // engine quits.
    std::shared_ptr<const OpenedScan> open(const QString& path, bool halfSize, OpenWatch watch = {}) const override;
    // What `setFrameWaitsForMemory` last said; false at first.
    bool frameWaitsForMemory() const override;
    void setFrameWaitsForMemory(bool waits);
    // Whether an open watching `stop` is held at the open latch, or waits
    // for the memory budget, now.
    bool waitsForMemory(const std::int32_t* stop) const override;
    // Counts the images that scans hold as the engine's decode budget does,
    // an image being width × height × 12 bytes: a scan's own for as long as
    // it lives, and for an export's open (`OpenWatch::converts`) the
    // converted picture's as well, until its export ends; an export of a
    // scan opened otherwise counts its converted picture while it runs. A
    // background open whose images don't fit beside those held waits (ended
    // by its stop flag or quitting), unless no other background work holds
    // any: a frame larger than the budget goes alone, and what the frame on
    // screen holds never keeps background work waiting for good. The frame
    // on screen's open never waits here. 0, the default, for no budget.
    void setMemoryBudget(std::uint64_t bytes);
    // The most bytes of background work's images held at once since the
    // budget was last set.
    std::uint64_t mostImageBytes() const;
    // The bytes of one image of a scan of this size.
    static std::uint64_t imageBytes(std::uint32_t width, std::uint32_t height);
    // Opens held at the open latch and exports held at the export latch end
    // with an error, and every later one fails; renders go on as before.
    void quit() const override;
    bool quitting() const;
    // What every open was asked to watch, in call order. A stop flag lives
    // only as long as its open, so an open that has ended reports whether
    // its flag was raised when it ended.
    struct SeenOpen {
        bool watched = false;
        bool foreground = false;
        bool stopped = false;
    };
    std::vector<SeenOpen> seenOpens() const;

    // Scripts: what a path opens as and what the engine says about it. A
    // scan asks when it is used, so a change reaches scans already open.
    void setDefaultScan(ScanSpec spec);
    void setScan(const QString& path, ScanSpec spec);
    void failOpen(const QString& path, const QString& message);
    void setGuess(const QString& path, CorvelCore::FilmGuess guess);
    void setAnalysis(const QString& path, CorvelCore::Analysis analysis);
    void setAutoTone(const QString& path, CorvelCore::AutoTone tone);
    // The specks `findDust` finds there, strongest first (the sensitivity is
    // not looked at; specks under the settings' spots are left out).
    void setDust(const QString& path, std::vector<CorvelCore::DustCandidate> candidates);
    void setWhiteShare(const QString& path, std::function<float(const CorvelCore::ConversionSettings&)> share);
    // An export to `target` throws `CorvelError` kind Export.
    void failExport(const QString& target, const QString& message);
    // Renders of a scan of `path` (previews, views, the before) throw
    // a runtime error with `message`; a null message ends the script.
    void failRender(const QString& path, const QString& message);

    // Opens stop at one latch, renders (and close-ups) at the other.
    Latch& openLatch() const;
    Latch& renderLatch() const;
    // Exports stop here, after they are counted and before they write.
    Latch& exportLatch() const;

    Calls calls() const;
    // Paths in the order they were opened (failed opens included).
    QStringList opened() const;
    std::vector<Render> renders() const;
    std::vector<Export> exports() const;
    // The most thumbnail previews (`renderPreview`) that ran at once.
    int mostPreviewsAtOnce() const;
    // The limit of every dust search, in call order.
    std::vector<std::uint32_t> dustLimits() const;
    // The spots of every close-up request, in call order.
    std::vector<std::vector<CorvelCore::Spot>> closeupSpots() const;
    // The most exports (`exportFile`) that ran at once.
    int mostExportsAtOnce() const;

    // What a path gives without a script.
    static CorvelCore::Analysis defaultAnalysis();
    static CorvelCore::AutoTone defaultAutoTone();
    static CorvelCore::FilmGuess defaultGuess();
    // The grey every channel of a render is filled with at this exposure.
    static std::uint8_t fillFor(float exposure);
    // The size of a preview (`renderPreview`) for these settings, as the
    // engine makes it: reduced by whole box factors, cropped, turned.
    static CorvelCore::Size renderSize(std::uint32_t width, std::uint32_t height,
                                       const CorvelCore::ConversionSettings& settings,
                                       const std::optional<CorvelCore::CropRect>& crop, std::uint32_t maxEdge);
    // The size of the viewer's picture (`renderView`, `viewSize`): the
    // cropped, turned picture with its long edge at `maxEdge`, or at its own
    // when that is smaller.
    static CorvelCore::Size viewSizeFor(std::uint32_t width, std::uint32_t height,
                                        const CorvelCore::ConversionSettings& settings,
                                        const std::optional<CorvelCore::CropRect>& crop, std::uint32_t maxEdge);

    struct State;

  private:
    std::shared_ptr<State> state_;
};
