/*
 * Plays the image engine from scripted tables instead of decoding and converting pictures. `open`
 * turns a path into a `FakeScan`, whose answers come from those tables or from fixed defaults and
 * whose pictures are plain grey fields of computed size. The engine, its scans and its clip
 * samples share one `State`, which holds the scripts, the recorded calls, the latches and the
 * memory accounts. Tests script answers first, hold a latch to freeze work half way, and then read
 * the records back. An open passes its latch before it waits for memory, and the bytes it takes
 * stay counted until the scan is destroyed.
 */
#include "support/FakeImageEngine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include <QFile>

#include "client/Engine.h"
#include "client/Errors.h"

using namespace CorvelCore;

// ---- Latch -----------------------------------------------------------------

void Latch::hold() {
    // Leaves `allowed_` alone, so passes granted by `allow` before the hold still count once the
    // latch is held.
    const std::lock_guard lock(mutex_);
    held_ = true;
}

// Drops unused passes too, so the next `hold` starts from none. Without that, an `allow(3)` of
// which one was used would let two callers slip through a later hold.
void Latch::release() {
    {
        const std::lock_guard lock(mutex_);
        held_ = false;
        allowed_ = 0;
    }
    changed_.notify_all();
}

// Passes add up until they are used or `release` clears them. With three callers waiting,
// `allow(2)` lets two go on and leaves the third.
void Latch::allow(int count) {
    {
        const std::lock_guard lock(mutex_);
        allowed_ += count;
    }
    changed_.notify_all();
}

bool Latch::held() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

// Counts the callers blocked in either `pass`; one that finds a pass ready goes through without
// being counted.
int Latch::waiting() const {
    const std::lock_guard lock(mutex_);
    return waiting_;
}

// Returns false if fewer than `count` callers are waiting when `limit` runs out. It sleeps on the
// same condition variable as the callers in `pass`, which is why changes are announced with
// `notify_all`: a single wake-up could reach the wrong sleeper.
bool Latch::waitForWaiting(int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return waiting_ >= count; });
}

void Latch::pass() {
    std::unique_lock lock(mutex_);
    if (!held_)
        return;
    // A ready pass is spent without waiting, and nobody needs waking since no waiter gains from
    // it.
    if (allowed_ > 0) {
        --allowed_;
        return;
    }
    ++waiting_;
    // Wakes a test in `waitForWaiting`; the lock is given up only in the wait below, so the test
    // sees this caller as waiting.
    changed_.notify_all();
    // The wait ends by a release or by a pass. Only the second spends one: after a release
    // `allowed_` is 0, and taking one off would leave it negative for the next hold.
    changed_.wait(lock, [&] { return !held_ || allowed_ > 0; });
    if (held_)
        --allowed_;
    --waiting_;
    changed_.notify_all();
}

// Returns true if the caller may go on and false if it gave up. `giveUp` runs with `mutex_`
// locked, so it must not call into this latch, nor take a lock under which others do.
bool Latch::pass(const std::function<bool()>& giveUp) {
    std::unique_lock lock(mutex_);
    // Asked before the latch is looked at, so a caller already told to stop gets false even when
    // nothing is held.
    if (giveUp())
        return false;
    if (!held_)
        return true;
    if (allowed_ > 0) {
        --allowed_;
        return true;
    }
    ++waiting_;
    changed_.notify_all();
    bool gaveUp = false;
    // Whatever `giveUp` looks at changes without a notification here, so the wait wakes every 5 ms
    // to ask again.
    while (held_ && allowed_ == 0) {
        if (giveUp()) {
            gaveUp = true;
            break;
        }
        changed_.wait_for(lock, std::chrono::milliseconds(5));
    }
    // A caller that gave up leaves the pass for another; one let through by a release has none to
    // spend.
    if (!gaveUp && held_)
        --allowed_;
    --waiting_;
    changed_.notify_all();
    return !gaveUp;
}

// ---- The engine's state ----------------------------------------------------

namespace {
// Whether a stop flag, written by its owner on another thread, is raised.
bool raised(const std::int32_t* stop) {
    // A null pointer means there is no flag and counts as not raised. The `const_cast` is there
    // only to form the `atomic_ref`; the flag is loaded, never written.
    return stop != nullptr && std::atomic_ref<std::int32_t>(*const_cast<std::int32_t*>(stop)).load() != 0;
}
}  // namespace

// Held by `shared_ptr` from the engine, its scans and its clip samples, so a scan can outlive the
// engine that opened it.
struct FakeImageEngine::State {
    // Guards the plain members; the latches lock themselves and the atomics need no lock. It is
    // not recursive: `scripted`, `count`, `record` and `freeImages` lock it themselves and must
    // not be called with it held.
    mutable std::mutex mutex;
    // Used for paths that have no entry in `scans`.
    ScanSpec defaultScan;
    std::map<QString, ScanSpec> scans;
    std::map<QString, QString> openFailures;
    std::map<QString, FilmGuess> guesses;
    std::map<QString, Analysis> analyses;
    std::map<QString, AutoTone> tones;
    std::map<QString, std::vector<DustCandidate>> dust;
    std::map<QString, std::function<float(const ConversionSettings&)>> whiteShares;
    // Keyed by the file written to, while `renderFailures` is keyed by the scan's own path.
    std::map<QString, QString> exportFailures;
    std::map<QString, QString> renderFailures;

    Calls calls;
    QStringList opened;
    std::vector<Render> renders;
    std::vector<Export> exports;
    std::vector<std::uint32_t> dustLimits;
    std::vector<std::vector<Spot>> closeupSpots;

    Latch opens;
    // Only reported back by `frameWaitsForMemory`; it holds up no open.
    std::atomic<bool> waitsForMemory{false};
    // Polled by opens and exports while they wait; renders do not look at it.
    std::atomic<bool> quitting{false};
    // The opens seen, each with its stop flag while it runs (null after).
    struct OpenRecord {
        FakeImageEngine::SeenOpen seen;
        const std::int32_t* running = nullptr;
    };
    // Only ever appended to, so an index into it stays valid while a reference could dangle when
    // the vector grows.
    std::vector<OpenRecord> openRecords;
    // The stop flags of the opens held at the open latch, one a held open.
    std::vector<const std::int32_t*> heldStops;
    Latch rendering;
    // Previews inside `renderPreview` now, those held at the render latch included, and below it
    // the highest number reached.
    int previewsNow = 0;
    int mostPreviews = 0;
    Latch exporting;
    int exportsNow = 0;
    int mostExports = 0;
    // The images held against `budget` (see `setMemoryBudget`): those of
    // background work and those of the frame on screen.
    std::uint64_t budget = 0;
    // Bytes of background work. This is the account the peak is taken from, and an open may exceed
    // the budget while it is 0.
    std::uint64_t images = 0;
    std::uint64_t shown = 0;
    std::uint64_t mostImages = 0;
    // Waited on with `mutex`; signalled when bytes are freed or the budget changes.
    std::condition_variable imagesFreed;
    // One entry for each open waiting for room, null for an open without a stop flag.
    std::vector<const std::int32_t*> budgetStops;

    // Under the lock.
    void holdImages(std::uint64_t bytes, bool onScreen) {
        (onScreen ? shown : images) += bytes;
        // The peak follows background images only; bytes of the frame on screen never raise it.
        mostImages = std::max(mostImages, images);
    }
    // Takes the lock itself, unlike `holdImages`, and wakes waiting opens after letting it go so
    // they can check for room at once.
    void freeImages(std::uint64_t bytes, bool onScreen) {
        {
            const std::lock_guard lock(mutex);
            (onScreen ? shown : images) -= bytes;
        }
        imagesFreed.notify_all();
    }

    // Returns a copy, so the caller can use the answer after the lock is gone while a test changes
    // the table. Failure lookups pass a null `QString` as `otherwise`, meaning no failure.
    template <class T>
    T scripted(const std::map<QString, T>& table, const QString& path, T otherwise) const {
        const std::lock_guard lock(mutex);
        const auto found = table.find(path);
        return found == table.end() ? std::move(otherwise) : found->second;
    }

    void count(int Calls::* which) {
        const std::lock_guard lock(mutex);
        ++(calls.*which);
    }

    void record(Render render) {
        const std::lock_guard lock(mutex);
        renders.push_back(std::move(render));
    }
};

namespace {

using Fill = std::uint8_t;

// The smallest whole factor that brings the long side down to `edge`, which is the division
// rounded up. For 6000 and 2048 the quotient is 2 with a rest, so the factor is 3. An edge of 0
// counts as 1.
std::uint32_t reducedBy(std::uint32_t width, std::uint32_t height, std::uint32_t edge) {
    const std::uint32_t e = std::max(edge, 1u);
    const std::uint32_t longSide = std::max(width, height);
    if (longSide <= e)
        return 1;
    return longSide / e + (longSide % e != 0 ? 1u : 0u);
}

// Both sides are divided by the same factor and rounded down: 6000 x 4000 at edge 2048 gives 2000
// x 1333. A very thin side stays at least 1 pixel, while a picture with a zero side is returned as
// it is.
std::pair<std::uint32_t, std::uint32_t> reduced(std::uint32_t width, std::uint32_t height, std::uint32_t edge) {
    const std::uint32_t f = reducedBy(width, height, edge);
    if (f == 1 || width == 0 || height == 0)
        return {width, height};
    return {std::max(width / f, 1u), std::max(height / f, 1u)};
}

// NaN becomes 0 here because `std::clamp` would let it through, and turning it into an integer
// later is undefined.
float unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Rounds to the nearest pixel border, from 0 up to `size` itself, so the result can serve as an
// exclusive end.
std::uint32_t toPixel(float fraction, std::uint32_t size) {
    const double p = std::round(double{unit(fraction)} * size);
    return std::min(static_cast<std::uint32_t>(p), size);
}

// The crop's pixels; the whole picture for one less than 2 pixels across.
struct Box {
    // `x1` and `y1` lie one past the last pixel, so the differences are the width and height.
    std::uint32_t x0, y0, x1, y1;
};
Box cropBox(std::uint32_t width, std::uint32_t height, const CropRect& rect) {
    const Box box{toPixel(rect.x0, width), toPixel(rect.y0, height), toPixel(rect.x1, width),
                  toPixel(rect.y1, height)};
    // Compared without subtracting, as these are unsigned and a reversed crop would wrap round. In
    // a width of 100, a crop from 0.5 to 0.504 gives 50 and 50, so the whole picture is taken.
    if (box.x1 <= box.x0 + 1 || box.y1 <= box.y0 + 1)
        return Box{0, 0, width, height};
    return box;
}

// `fullWidth` and `fullHeight` are the size of the whole picture and differ from the first two
// only when a region of it is drawn.
PreviewImage filled(std::uint32_t width, std::uint32_t height, std::uint32_t fullWidth, std::uint32_t fullHeight,
                    Fill grey, bool withHistogram) {
    PreviewImage image{width, height, fullWidth, fullHeight, {}, {}};
    const std::size_t pixels = std::size_t{width} * height;
    image.rgba.resize(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        image.rgba[i * 4] = grey;
        image.rgba[i * 4 + 1] = grey;
        image.rgba[i * 4 + 2] = grey;
        image.rgba[i * 4 + 3] = 255;
    }
    if (withHistogram) {
        // Three runs of 256 bins, one a colour channel. With a single grey, each run has one
        // filled bin: a 4 x 3 picture puts 12 at `grey`, 256 + `grey` and 512 + `grey`.
        image.histogram.assign(768, 0);
        const auto count = static_cast<std::uint32_t>(pixels);
        image.histogram[grey] = count;
        image.histogram[256u + grey] = count;
        image.histogram[512u + grey] = count;
    }
    return image;
}

// Used for a region's start, with `ceilPixel` for its end, so pixels touched only in part are
// included. In a width of 10, 0.25 to 0.26 becomes 2 to 3, one pixel.
std::uint32_t floorPixel(float fraction, std::uint32_t size) {
    return static_cast<std::uint32_t>(std::floor(double{unit(fraction)} * size));
}
std::uint32_t ceilPixel(float fraction, std::uint32_t size) {
    return static_cast<std::uint32_t>(std::ceil(double{unit(fraction)} * size));
}

// Keeps the function that was scripted when the probe was taken; a later `setWhiteShare` does not
// reach samples already handed out.
class FakeClipSample final : public ClipSample {
  public:
    FakeClipSample(std::shared_ptr<FakeImageEngine::State> state,
                   std::function<float(const ConversionSettings&)> share)
        : state_(std::move(state)), share_(std::move(share)) {}

    float whiteShare(const ConversionSettings& settings) const override {
        state_->count(&FakeImageEngine::Calls::whiteShare);
        // An unscripted path has an empty function here, and calling one would throw.
        return share_ ? share_(settings) : 0.0f;
    }

  private:
    std::shared_ptr<FakeImageEngine::State> state_;
    std::function<float(const ConversionSettings&)> share_;
};

// Takes over bytes that `open` has already counted and gives them back when destroyed. The spec is
// fixed at opening, but the other answers are looked up at each call, so scripting them anew also
// changes a scan already open.
class FakeScan final : public OpenedScan {
  public:
    // `held` bytes of images counted for it, `conversion` of them for an
    // export's converted picture.
    FakeScan(std::shared_ptr<FakeImageEngine::State> state, QString path, FakeImageEngine::ScanSpec spec,
             bool onScreen, std::uint64_t held, std::uint64_t conversion)
        : state_(std::move(state)), path_(std::move(path)), spec_(std::move(spec)), onScreen_(onScreen),
          image_(held - conversion), conversion_(conversion) {}
    // Frees the conversion's bytes only if no export has taken them; `exportFile` leaves 0 there.
    ~FakeScan() override { state_->freeImages(image_ + conversion_.load(), onScreen_); }
    // A copy would free the same bytes a second time.
    FakeScan(const FakeScan&) = delete;
    FakeScan& operator=(const FakeScan&) = delete;

    // The size is the one after any halving in `open`, not necessarily the scripted one.
    ScanInfo info() const override {
        state_->count(&FakeImageEngine::Calls::info);
        return ScanInfo{spec_.width, spec_.height, spec_.cameraRaw, spec_.make, spec_.model, spec_.note,
                        spec_.orientation};
    }

    FilmGuess guessFilm() const override {
        state_->count(&FakeImageEngine::Calls::guessFilm);
        return guess();
    }

    // Counted as a `guessFilm` call too, so the counter covers both ways of asking.
    FilmType guessFilmType() const override {
        state_->count(&FakeImageEngine::Calls::guessFilm);
        return guess().filmType;
    }

    Analysis analyze(const ConversionSettings&) const override {
        state_->count(&FakeImageEngine::Calls::analyze);
        return measured();
    }

    AutoTone autoTone(const ConversionSettings&, const Analysis&) const override {
        state_->count(&FakeImageEngine::Calls::autoTone);
        return state_->scripted(state_->tones, path_, FakeImageEngine::defaultAutoTone());
    }

    Rgb baseSwatch(const ConversionSettings&, const Rgb& base) const override {
        state_->count(&FakeImageEngine::Calls::baseSwatch);
        return Rgb{unit(base.r), unit(base.g), unit(base.b)};
    }

    std::optional<CropRect> effectiveCrop(const ConversionSettings& settings,
                                          const Analysis& analysis) const override {
        state_->count(&FakeImageEngine::Calls::effectiveCrop);
        return cropOf(settings, analysis);
    }

    // Takes the steps of `scanToDisplay` in reverse: orientation first, then the place within the
    // crop. Without a turn, x = 0.5 in a crop from 0.2 to 0.6 lands at 0.4 of the scan.
    Point displayToScan(const ConversionSettings& settings, const Analysis& analysis, float x,
                        float y) const override {
        state_->count(&FakeImageEngine::Calls::mapPoint);
        const Point p = orientPoint(settings.orientation, x, y, true);
        const CropRect c = cropOf(settings, analysis).value_or(CropRect{0, 0, 1, 1});
        return Point{c.x0 + p.x * (c.x1 - c.x0), c.y0 + p.y * (c.y1 - c.y0)};
    }

    std::optional<Point> scanToDisplay(const ConversionSettings& settings, const Analysis& analysis, float x,
                                       float y) const override {
        state_->count(&FakeImageEngine::Calls::mapPoint);
        const CropRect c = cropOf(settings, analysis).value_or(CropRect{0, 0, 1, 1});
        const float w = c.x1 - c.x0, h = c.y1 - c.y0;
        // Written as a negated comparison so that a NaN side is refused along with an empty or
        // reversed crop, before it is divided by.
        if (!(w > 0) || !(h > 0))
            return std::nullopt;
        const float px = (x - c.x0) / w, py = (y - c.y0) / h;
        if (px < 0 || px > 1 || py < 0 || py > 1)
            return std::nullopt;
        return orientPoint(settings.orientation, px, py, false);
    }

    // Three radii to the right, or to the left if that would leave the scan, but not below 0. For
    // x = 0.9 and radius 0.05 the right side gives 1.05, so the source is at 0.75.
    Point suggestSpotSource(float x, float y, float radius) const override {
        state_->count(&FakeImageEngine::Calls::suggestSpotSource);
        const float step = 3 * radius;
        return Point{x + step <= 1 ? x + step : std::max(0.0f, x - step), y};
    }

    std::vector<DustCandidate> findDust(const ConversionSettings& settings, const std::optional<Analysis>&, float,
                                        std::uint32_t limit) const override {
        state_->count(&FakeImageEngine::Calls::findDust);
        {
            // Locked in its own block because `scripted` below takes the same mutex.
            const std::lock_guard lock(state_->mutex);
            state_->dustLimits.push_back(limit);
        }
        std::vector<DustCandidate> found;
        // Specks already under a spot are skipped before they count towards `limit`. With three
        // scripted, the first covered and a limit of 2, the second and third are returned.
        for (const DustCandidate& speck : state_->scripted(state_->dust, path_, {})) {
            if (found.size() >= limit)
                break;
            const bool covered = std::any_of(settings.spots.begin(), settings.spots.end(), [&](const Spot& spot) {
                return std::hypot(spot.x - speck.x, spot.y - speck.y) < spot.radius;
            });
            if (!covered)
                found.push_back(speck);
        }
        return found;
    }

    PreviewImage renderDustView(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                                std::uint32_t maxEdge, float) const override {
        state_->count(&FakeImageEngine::Calls::renderDustView);
        // Drawn through `render` for its record, latch, scripted failure and size; only the size
        // of the result is used.
        const PreviewImage whole = render(FakeImageEngine::RenderKind::dustView, settings, analysis, maxEdge, {});
        // A map without specks: black, and no histogram, as the engine's.
        return filled(whole.width, whole.height, whole.width, whole.height, 0, false);
    }

    // Does not go through `render`, so `failRender` has no effect here. One call leaves one render
    // record, however many spots it is given.
    std::vector<PreviewImage> spotCloseups(const ConversionSettings& settings, const Analysis&,
                                           const std::vector<Spot>& spots, std::uint32_t size,
                                           OutputSpace) const override {
        state_->count(&FakeImageEngine::Calls::spotCloseups);
        {
            const std::lock_guard lock(state_->mutex);
            state_->closeupSpots.push_back(spots);
        }
        state_->record({path_, FakeImageEngine::RenderKind::closeups, size, std::nullopt, settings.exposure, true,
                        settings.lookAmount});
        state_->rendering.pass();
        // As the engine: a square of three radii (at least 16 pixels) about
        // the spot's centre on the scan, kept inside it, reduced by a whole
        // factor to fit `size` (8 to 512); no histogram.
        std::vector<PreviewImage> closeups;
        const std::uint32_t edge = std::clamp(size, 8u, 512u);
        const float longEdge = static_cast<float>(std::max(spec_.width, spec_.height));
        // On a 6000 x 4000 scan, a spot of radius 0.01 in the middle has r = 60 and half = 180, a
        // box of 360 x 360. At size 128 the factor is 3, which gives 120 x 120.
        for (const Spot& spot : spots) {
            const float r = std::max(spot.radius * longEdge, 2.0f);
            const float half = std::max(3.0f * r, 16.0f);
            const float cx = spot.x * static_cast<float>(spec_.width), cy = spot.y * static_cast<float>(spec_.height);
            const float w = static_cast<float>(std::max(spec_.width, 1u)),
                        h = static_cast<float>(std::max(spec_.height, 1u));
            // `cropBox` limits the fractions to 0 to 1, so a square reaching over the scan's edge
            // is cut off there, not moved, and the closeup is no longer square.
            const Box box = cropBox(spec_.width, spec_.height,
                                    CropRect{(cx - half) / w, (cy - half) / h, (cx + half) / w, (cy + half) / h});
            const auto [cw, ch] = reduced(box.x1 - box.x0, box.y1 - box.y0, edge);
            closeups.push_back(filled(cw, ch, cw, ch, FakeImageEngine::fillFor(settings.exposure), false));
        }
        return closeups;
    }

    PreviewImage renderPreview(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                               std::uint32_t maxEdge, OutputSpace) const override {
        state_->count(&FakeImageEngine::Calls::renderPreview);
        {
            const std::lock_guard lock(state_->mutex);
            // Counted before `render` can block at its latch, so a test that holds previews there
            // sees how many ran at once.
            state_->mostPreviews = std::max(state_->mostPreviews, ++state_->previewsNow);
        }
        PreviewImage image = render(FakeImageEngine::RenderKind::preview, settings, analysis, maxEdge, std::nullopt);
        const std::lock_guard lock(state_->mutex);
        --state_->previewsNow;
        return image;
    }

    PreviewImage renderView(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                            std::uint32_t maxEdge, const std::optional<CropRect>& region,
                            OutputSpace) const override {
        state_->count(&FakeImageEngine::Calls::renderView);
        return render(FakeImageEngine::RenderKind::view, settings, analysis, maxEdge, region);
    }

    PreviewImage renderViewUnhealed(const ConversionSettings& settings, const std::optional<Analysis>& analysis,
                                    std::uint32_t maxEdge, OutputSpace) const override {
        state_->count(&FakeImageEngine::Calls::renderViewUnhealed);
        return render(FakeImageEngine::RenderKind::unhealed, settings, analysis, maxEdge, std::nullopt);
    }

    // Uses the same crop and size function as `render` does for views, so the size matches the
    // picture drawn from the same settings and analysis.
    Size viewSize(const ConversionSettings& settings, const Analysis& analysis,
                  std::uint32_t maxEdge) const override {
        state_->count(&FakeImageEngine::Calls::viewSize);
        return FakeImageEngine::viewSizeFor(spec_.width, spec_.height, settings, cropOf(settings, analysis), maxEdge);
    }

    std::shared_ptr<const ClipSample> clipProbe(const ConversionSettings&) const override {
        state_->count(&FakeImageEngine::Calls::clipProbe);
        return std::make_shared<const FakeClipSample>(
            state_, state_->scripted(state_->whiteShares, path_,
                                     std::function<float(const ConversionSettings&)>{}));
    }

    // Goes through the export latch, then the scripted failure, and only then touches the target,
    // so an export that is stopped or scripted to fail leaves no file behind.
    void exportFile(const ConversionSettings& settings, const std::optional<Analysis>&, const QString& path,
                    const ExportFormat&, OutputSpace space, const std::optional<std::uint32_t>& maxEdge,
                    const ExportMetadata& metadata, bool replace) const override {
        state_->count(&FakeImageEngine::Calls::exportFile);
        // The converted picture: what the open took for it, else counted now.
        struct Converted {
            FakeImageEngine::State& state;
            // Taken out of `conversion_` in one atomic step, so two exports of one scan cannot
            // both use the opening's share and the scan's destructor does not free it again.
            std::uint64_t bytes;
            // Runs when the export throws as well. It locks the state's mutex, which is why the
            // locks below are confined to inner blocks.
            ~Converted() { state.freeImages(bytes, false); }
        } converted{*state_, conversion_.exchange(0)};
        {
            const std::lock_guard lock(state_->mutex);
            state_->exports.push_back({path_, path, maxEdge, settings.orientation, metadata, space, settings.filmType});
            state_->mostExports = std::max(state_->mostExports, ++state_->exportsNow);
            // Zero when the scan was opened without a conversion or an earlier export used it up.
            // The bytes are then added without waiting for the budget.
            if (converted.bytes == 0) {
                converted.bytes = image_;
                state_->holdImages(converted.bytes, false);
            }
        }
        // The state's mutex is not held here, so other exports can arrive and be counted while
        // this one is blocked.
        const bool passed = state_->exporting.pass([this] { return state_->quitting.load(); });
        {
            const std::lock_guard lock(state_->mutex);
            // Done before any of the throws below, so a failed or cancelled export does not stay
            // counted as running.
            --state_->exportsNow;
        }
        if (!passed)
            throw CorvelError(CorvelError::Kind::Export, "io: Operation canceled");
        // Tested for null, not for empty: an empty but non-null message still makes the export
        // fail.
        const QString failure = state_->scripted(state_->exportFailures, path, QString());
        if (!failure.isNull())
            throw CorvelError(CorvelError::Kind::Export, failure.toStdString());
        // Like the engine, a kept file is checked when the export is
        // written, after the conversion.
        QFile file(path);
        if (!replace && file.exists())
            throw CorvelError(CorvelError::Kind::Export, "exists: " + path.toStdString());
        // `NewOnly` makes the open itself fail if the file has appeared since the check above, so
        // a kept file is not overwritten in between.
        if (!file.open(replace ? QIODevice::WriteOnly | QIODevice::Truncate : QIODevice::WriteOnly | QIODevice::NewOnly))
            throw CorvelError(CorvelError::Kind::Export, file.errorString().toStdString());
        // The content names the source scan, so a test can tell from the file which one was
        // exported.
        file.write("exported from ");
        file.write(path_.toUtf8());
    }

  private:
    // This and `measured` do not count a call, so the counters show only what the caller asked
    // for.
    FilmGuess guess() const { return state_->scripted(state_->guesses, path_, FakeImageEngine::defaultGuess()); }
    Analysis measured() const {
        return state_->scripted(state_->analyses, path_, FakeImageEngine::defaultAnalysis());
    }

    // The manual crop, else with auto crop the measured frame; with a crop
    // ratio, the largest box of that shape centred in it (or in the whole
    // scan). Nothing is straightened here.
    std::optional<CropRect> cropOf(const ConversionSettings& settings, const Analysis& analysis) const {
        // A manual crop wins over auto crop, which takes `analysis.picture` if there is one and
        // `analysis.frame` otherwise. The result may stay empty, meaning the whole scan.
        std::optional<CropRect> crop;
        if (settings.crop)
            crop = CropRect{unit(settings.crop->x0), unit(settings.crop->y0), unit(settings.crop->x1),
                            unit(settings.crop->y1)};
        else if (settings.autoCrop)
            crop = analysis.picture ? analysis.picture : analysis.frame;
        // A ratio that is zero, negative, NaN or infinite is ignored; the negated comparison is
        // what catches NaN.
        if (!settings.cropRatio || !(*settings.cropRatio > 0) || !std::isfinite(*settings.cropRatio))
            return crop;
        const CropRect area = crop.value_or(CropRect{0, 0, 1, 1});
        const double width = double{area.x1} - area.x0;
        const double height = double{area.y1} - area.y0;
        if (!(width > 0) || !(height > 0))
            return crop;
        // Fractions of the scan's width and height.
        const double shape = static_cast<double>(*settings.cropRatio) * spec_.height / spec_.width;
        // `shape` is the ratio turned from pixels into fractions. For a ratio of 1 on a whole 6000
        // x 4000 scan it is 2/3, so the height is min(1, 1.5) = 1 and the width 2/3: 4000 x 4000
        // pixels, from 1/6 to 5/6 across.
        const double boxHeight = std::min(height, width / shape);
        const double boxWidth = boxHeight * shape;
        const double cx = (double{area.x0} + area.x1) / 2, cy = (double{area.y0} + area.y1) / 2;
        return CropRect{static_cast<float>(cx - boxWidth / 2), static_cast<float>(cy - boxHeight / 2),
                        static_cast<float>(cx + boxWidth / 2), static_cast<float>(cy + boxHeight / 2)};
    }

    PreviewImage render(FakeImageEngine::RenderKind kind, const ConversionSettings& settings,
                        const std::optional<Analysis>& given, std::uint32_t maxEdge,
                        const std::optional<CropRect>& region) const {
        // Recorded before the latch, so a test can see a render that is still held there.
        state_->record({path_, kind, maxEdge, region, settings.exposure, given.has_value(), settings.lookAmount});
        state_->rendering.pass();
        // Looked up after the latch, so a failure scripted while the render is held still takes
        // effect.
        const QString failure = state_->scripted(state_->renderFailures, path_, QString());
        if (!failure.isNull())
            throw std::runtime_error(failure.toStdString());
        // Without an analysis the scripted one is used, as if the engine had measured it itself.
        const Analysis analysis = given ? *given : measured();
        // The viewer's pictures bring the picture's long edge to the edge
        // asked; previews reduce the scan by whole factors.
        const bool view = kind == FakeImageEngine::RenderKind::view || kind == FakeImageEngine::RenderKind::unhealed;
        const std::optional<CropRect> crop = cropOf(settings, analysis);
        const Size whole = view ? FakeImageEngine::viewSizeFor(spec_.width, spec_.height, settings, crop, maxEdge)
                                : FakeImageEngine::renderSize(spec_.width, spec_.height, settings, crop, maxEdge);
        const Fill grey = FakeImageEngine::fillFor(settings.exposure);
        if (!region || whole.width == 0 || whole.height == 0)
            return filled(whole.width, whole.height, whole.width, whole.height, grey, true);
        const std::uint32_t w = whole.width, h = whole.height;
        // Kept to the last pixel at most, so a region starting at 1.0 still yields one pixel. `w`
        // is not 0 here, which the return above ensures and `w - 1` relies on.
        const std::uint32_t x0 = std::min(floorPixel(region->x0, w), w - 1);
        const std::uint32_t y0 = std::min(floorPixel(region->y0, h), h - 1);
        std::uint32_t x1 = std::min(ceilPixel(region->x1, w), w);
        std::uint32_t y1 = std::min(ceilPixel(region->y1, h), h);
        if (x1 <= x0)
            x1 = x0 + 1;
        if (y1 <= y0)
            y1 = y0 + 1;
        // For a whole of 2000 across, a region from 0.25 to 0.5 is 500 pixels wide, with 2000
        // reported as the full width.
        return filled(x1 - x0, y1 - y0, w, h, grey, true);
    }

    std::shared_ptr<FakeImageEngine::State> state_;
    QString path_;
    FakeImageEngine::ScanSpec spec_;
    const bool onScreen_;
    const std::uint64_t image_;
    // Mutable and atomic because `exportFile` is const and empties it, possibly on several threads
    // at once.
    mutable std::atomic<std::uint64_t> conversion_;
};

}  // namespace

// ---- FakeImageEngine ---------------------------------------------------------

FakeImageEngine::FakeImageEngine() : state_(std::make_shared<State>()) {}

// Lets go of threads still blocked at a latch, which would otherwise wait on with nobody left to
// release them.
FakeImageEngine::~FakeImageEngine() {
    state_->opens.release();
    state_->rendering.release();
    state_->exporting.release();
}

// Passes through four stages: it records itself, waits at the open latch, throws a scripted
// failure, and waits for memory. The spec and failure are read at the start, so scripting them
// while the open is held comes too late for it.
std::shared_ptr<const OpenedScan> FakeImageEngine::open(const QString& path, bool halfSize, OpenWatch watch) const {
    ScanSpec spec;
    QString failure;
    std::size_t record = 0;
    {
        const std::lock_guard lock(state_->mutex);
        ++state_->calls.open;
        state_->opened << path;
        record = state_->openRecords.size();
        state_->openRecords.push_back({{watch.stop != nullptr, watch.foreground, false}, watch.stop});
        // Entered before the latch is reached, so `waitsForMemory` can find a held open by its
        // flag.
        state_->heldStops.push_back(watch.stop);
        const auto found = state_->scans.find(path);
        spec = found == state_->scans.end() ? state_->defaultScan : found->second;
        const auto failed = state_->openFailures.find(path);
        if (failed != state_->openFailures.end())
            failure = failed->second;
    }
    // Reads atomics only. It is called with the latch's mutex or the state's mutex held, so it
    // must lock neither.
    const auto stopped = [&] { return state_->quitting.load() || raised(watch.stop); };
    const bool passed = state_->opens.pass(stopped);
    {
        const std::lock_guard lock(state_->mutex);
        // The search cannot fail, as this open added the entry. Several opens may share a flag or
        // have none; equal entries are interchangeable, so removing the first is enough.
        state_->heldStops.erase(std::find(state_->heldStops.begin(), state_->heldStops.end(), watch.stop));
        // The flag's last value is copied before the pointer is dropped, since its owner may
        // destroy it once this call has returned.
        state_->openRecords[record].seen.stopped = raised(watch.stop);
        state_->openRecords[record].running = nullptr;
    }
    if (!passed)
        throw CorvelError(CorvelError::Kind::Decode, "The decode was stopped: its image is no longer wanted.");
    // Thrown before any memory is counted, so a failed open has nothing to give back.
    if (!failure.isNull())
        throw CorvelError(CorvelError::Kind::Decode, failure.toStdString());
    // Only camera raws are opened at half size, rounded down: 6001 x 4000 becomes 3000 x 2000.
    // Other scans keep their full size.
    if (halfSize && spec.cameraRaw) {
        spec.width = std::max(spec.width / 2, 1u);
        spec.height = std::max(spec.height / 2, 1u);
    }
    // The images' memory, waited for as the engine's decode waits.
    const std::uint64_t image = imageBytes(spec.width, spec.height);
    // An open meant for conversion takes room for the converted picture at once: 6000 x 4000 needs
    // 288,000,000 bytes for the image and 576,000,000 in all.
    const std::uint64_t need = watch.converts ? 2 * image : image;
    {
        std::unique_lock lock(state_->mutex);
        // Foreground opens never wait, and a budget of 0 means no limit. With no background image
        // held, one is let in whatever its size, or an image larger than the budget would wait for
        // ever. Otherwise, with a budget of 600, 300 held in the background and 100 on screen, a
        // need of 200 just fits and 201 waits.
        const auto fits = [&] {
            return watch.foreground || state_->budget == 0 || state_->images == 0 ||
                   state_->images + state_->shown + need <= state_->budget;
        };
        if (!fits()) {
            // Listed only while it waits for room, so `waitsForMemory` can tell this open from one
            // that is decoding.
            state_->budgetStops.push_back(watch.stop);
            while (!fits() && !stopped())
                state_->imagesFreed.wait_for(lock, std::chrono::milliseconds(5));
            state_->budgetStops.erase(
                std::find(state_->budgetStops.begin(), state_->budgetStops.end(), watch.stop));
            // Room is checked once more, not the stop flag: an open that was stopped just as it
            // came to fit still goes on.
            if (!fits())
                throw CorvelError(CorvelError::Kind::Decode, "The decode was stopped: its image is no longer wanted.");
        }
        // Under the same lock as the last `fits`, so two opens cannot both take the same free
        // room.
        state_->holdImages(need, watch.foreground);
    }
    // From here the scan owns the counted bytes and its destructor returns them. The last argument
    // is the conversion's share, 0 for an open that does not convert.
    return std::make_shared<const FakeScan>(state_, path, std::move(spec), watch.foreground, need, need - image);
}

void FakeImageEngine::setDefaultScan(ScanSpec spec) {
    const std::lock_guard lock(state_->mutex);
    state_->defaultScan = std::move(spec);
}

// Applies to opens that start later; scans already open keep the spec they were given.
void FakeImageEngine::setScan(const QString& path, ScanSpec spec) {
    const std::lock_guard lock(state_->mutex);
    state_->scans[path] = std::move(spec);
}

// A null message makes the path open again, since `open` throws only for a non-null one.
void FakeImageEngine::failOpen(const QString& path, const QString& message) {
    const std::lock_guard lock(state_->mutex);
    state_->openFailures[path] = message;
}

void FakeImageEngine::setGuess(const QString& path, FilmGuess guess) {
    const std::lock_guard lock(state_->mutex);
    state_->guesses[path] = guess;
}

void FakeImageEngine::setAnalysis(const QString& path, Analysis analysis) {
    const std::lock_guard lock(state_->mutex);
    state_->analyses[path] = std::move(analysis);
}

void FakeImageEngine::setAutoTone(const QString& path, AutoTone tone) {
    const std::lock_guard lock(state_->mutex);
    state_->tones[path] = tone;
}

void FakeImageEngine::setDust(const QString& path, std::vector<DustCandidate> candidates) {
    const std::lock_guard lock(state_->mutex);
    state_->dust[path] = std::move(candidates);
}

// The function is called without the state's lock, on whichever thread asks the sample, so it has
// to cope with that itself.
void FakeImageEngine::setWhiteShare(const QString& path, std::function<float(const ConversionSettings&)> share) {
    const std::lock_guard lock(state_->mutex);
    state_->whiteShares[path] = std::move(share);
}

// `target` must equal the path passed to `exportFile` exactly, as it is a plain key lookup.
void FakeImageEngine::failExport(const QString& target, const QString& message) {
    const std::lock_guard lock(state_->mutex);
    state_->exportFailures[target] = message;
}

void FakeImageEngine::failRender(const QString& path, const QString& message) {
    const std::lock_guard lock(state_->mutex);
    if (message.isNull())
        state_->renderFailures.erase(path);
    else
        state_->renderFailures[path] = message;
}

Latch& FakeImageEngine::openLatch() const { return state_->opens; }

bool FakeImageEngine::frameWaitsForMemory() const { return state_->waitsForMemory.load(); }

// True for an open waiting for the budget, and also for one held at the open latch, which lets a
// test stage a memory wait without a budget.
bool FakeImageEngine::waitsForMemory(const std::int32_t* stop) const {
    if (stop == nullptr)
        return false;
    // The latch's mutex is taken inside this lock by `held`. The reverse order must not occur
    // anywhere, or the two could deadlock.
    const std::lock_guard lock(state_->mutex);
    if (std::find(state_->budgetStops.begin(), state_->budgetStops.end(), stop) != state_->budgetStops.end())
        return true;
    // `heldStops` also lists opens that are just passing through a free latch, so the latch must
    // really be held.
    return state_->opens.held() &&
           std::find(state_->heldStops.begin(), state_->heldStops.end(), stop) != state_->heldStops.end();
}

// Starts the peak afresh from what is held now, so `mostImageBytes` speaks of the time since the
// last call. Waiting opens are woken because a larger budget may let them in.
void FakeImageEngine::setMemoryBudget(std::uint64_t bytes) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->budget = bytes;
        state_->mostImages = state_->images;
    }
    state_->imagesFreed.notify_all();
}

std::uint64_t FakeImageEngine::mostImageBytes() const {
    const std::lock_guard lock(state_->mutex);
    return state_->mostImages;
}

// Three floats a pixel. The width is widened first, so the product is worked out in 64 bits and
// does not overflow for large scans.
std::uint64_t FakeImageEngine::imageBytes(std::uint32_t width, std::uint32_t height) {
    return std::uint64_t{width} * height * 3 * sizeof(float);
}

// Wakes nobody: held opens and exports notice within their 5 ms polls, while renders stay at their
// latch.
void FakeImageEngine::quit() const { state_->quitting.store(true); }

bool FakeImageEngine::quitting() const { return state_->quitting.load(); }

// For an open still at the latch the flag is read live, so a stop shows before the open has
// reacted to it.
std::vector<FakeImageEngine::SeenOpen> FakeImageEngine::seenOpens() const {
    const std::lock_guard lock(state_->mutex);
    std::vector<SeenOpen> seen;
    seen.reserve(state_->openRecords.size());
    for (const State::OpenRecord& record : state_->openRecords) {
        seen.push_back(record.seen);
        // A running open's flag is alive: it ends only after its record
        // is closed under this lock.
        if (record.running != nullptr)
            seen.back().stopped = raised(record.running);
    }
    return seen;
}

void FakeImageEngine::setFrameWaitsForMemory(bool waits) { state_->waitsForMemory.store(waits); }
Latch& FakeImageEngine::renderLatch() const { return state_->rendering; }
Latch& FakeImageEngine::exportLatch() const { return state_->exporting; }

// A copy taken under the lock, like the other records returned below, so the numbers stay still
// while work goes on.
FakeImageEngine::Calls FakeImageEngine::calls() const {
    const std::lock_guard lock(state_->mutex);
    return state_->calls;
}

QStringList FakeImageEngine::opened() const {
    const std::lock_guard lock(state_->mutex);
    return state_->opened;
}

std::vector<FakeImageEngine::Render> FakeImageEngine::renders() const {
    const std::lock_guard lock(state_->mutex);
    return state_->renders;
}

std::vector<FakeImageEngine::Export> FakeImageEngine::exports() const {
    const std::lock_guard lock(state_->mutex);
    return state_->exports;
}

int FakeImageEngine::mostExportsAtOnce() const {
    const std::lock_guard lock(state_->mutex);
    return state_->mostExports;
}

int FakeImageEngine::mostPreviewsAtOnce() const {
    const std::lock_guard lock(state_->mutex);
    return state_->mostPreviews;
}

std::vector<std::uint32_t> FakeImageEngine::dustLimits() const {
    const std::lock_guard lock(state_->mutex);
    return state_->dustLimits;
}

std::vector<std::vector<Spot>> FakeImageEngine::closeupSpots() const {
    const std::lock_guard lock(state_->mutex);
    return state_->closeupSpots;
}

Analysis FakeImageEngine::defaultAnalysis() {
    Analysis analysis{};
    analysis.base = Rgb{0.82f, 0.55f, 0.33f};
    analysis.black = Rgb{0.02f, 0.02f, 0.02f};
    analysis.white = Rgb{0.95f, 0.95f, 0.95f};
    analysis.autoExposure = 0.0f;
    analysis.neutralShift = Rgb{0, 0, 0};
    analysis.slopes = Rgb{1, 1, 1};
    analysis.autoColor = Rgb{0, 0, 0};
    return analysis;
}

AutoTone FakeImageEngine::defaultAutoTone() { return AutoTone{0.5f, 10.0f, -20.0f, 15.0f, 5.0f, -5.0f}; }

FilmGuess FakeImageEngine::defaultGuess() { return FilmGuess{FilmType::colorNegative, true}; }

// One stop doubles or halves the grey, so a test can read the exposure off a pixel: 0 gives 118, 1
// gives 236, -1 gives 59, and 2 is cut from 472 to 255. NaN counts as 0.
std::uint8_t FakeImageEngine::fillFor(float exposure) {
    const double grey = 118.0 * std::exp2(double{std::isnan(exposure) ? 0.0f : exposure});
    return static_cast<std::uint8_t>(std::clamp(std::round(grey), 0.0, 255.0));
}

// Reduces first and crops after, so a cropped result is usually smaller than `maxEdge`. The two
// roundings matter: 5000 x 3000 at edge 1000 goes to 1666 x 1000 for the proxy and then to 833 x
// 500, where a single step would give 1000 x 600.
Size FakeImageEngine::renderSize(std::uint32_t width, std::uint32_t height, const ConversionSettings& settings,
                                 const std::optional<CropRect>& crop, std::uint32_t maxEdge) {
    // Up to the engine's 2048-pixel proxy the render starts from the proxy.
    constexpr std::uint32_t proxyEdge = 2048;
    maxEdge = std::max(maxEdge, 1u);
    auto [w, h] = maxEdge <= proxyEdge ? reduced(width, height, proxyEdge) : std::pair{width, height};
    std::tie(w, h) = reduced(w, h, maxEdge);
    if (w == 0 || h == 0)
        return Size{w, h};
    const Box box = crop ? cropBox(w, h, *crop) : Box{0, 0, w, h};
    const std::uint32_t cw = box.x1 - box.x0, ch = box.y1 - box.y0;
    // An odd number of quarter turns swaps the sides; the crop itself is in the scan's unturned
    // directions.
    return settings.orientation.quarterTurns % 2 == 1 ? Size{ch, cw} : Size{cw, ch};
}

// Crops first and scales after, so the crop's long side meets `maxEdge`. The left half of 6000 x
// 4000 is 3000 x 4000, which at edge 1000 becomes 750 x 1000.
Size FakeImageEngine::viewSizeFor(std::uint32_t width, std::uint32_t height, const ConversionSettings& settings,
                                  const std::optional<CropRect>& crop, std::uint32_t maxEdge) {
    maxEdge = std::max(maxEdge, 1u);
    if (width == 0 || height == 0)
        return Size{width, height};
    const Box box = crop ? cropBox(width, height, *crop) : Box{0, 0, width, height};
    const std::uint32_t cw = box.x1 - box.x0, ch = box.y1 - box.y0;
    // Capped at 1, so a small crop is shown at its own size and not enlarged.
    const double scale = std::min(double(maxEdge) / double(std::max(cw, ch)), 1.0);
    const auto side = [scale](std::uint32_t of) {
        return std::max(static_cast<std::uint32_t>(std::round(double(of) * scale)), 1u);
    };
    return settings.orientation.quarterTurns % 2 == 1 ? Size{side(ch), side(cw)} : Size{side(cw), side(ch)};
}
