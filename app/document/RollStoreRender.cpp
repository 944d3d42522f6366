// The one render path of the viewer: the after image and its histogram, the
// sharp tile while zoomed and the before image of the split and before
// views. One render runs at a time on the viewer lane; requests meanwhile
// collapse into one more render, and no render is ever called off.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>

#include "app/document/DisplayImage.h"
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/ThumbnailCache.h"
#include "app/services/Timing.h"
#include "client/Engine.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Each render request that finds the after image stale while zoomed starts this wait anew, so that
// image is redone only once the changes pause.
constexpr auto backdropWait = std::chrono::milliseconds(300);

// Nine significant digits keep any two different floats apart in the keys built below.
QString number(double value) {
    return QString::number(value, 'g', 9);
}

QString orientationText(const CorvelCore::Orientation& orientation) {
    return u"%1,%2,%3"_s.arg(orientation.quarterTurns)
        .arg(orientation.flipHorizontal ? 1 : 0)
        .arg(orientation.flipVertical ? 1 : 0);
}

QString cropText(const std::optional<CorvelCore::CropRect>& crop) {
    if (!crop)
        return u"none"_s;
    return QStringList{number(crop->x0), number(crop->y0), number(crop->x1), number(crop->y1)}.join(u',');
}

QString lensText(const CorvelCore::LensCorrection& lens) {
    return QStringList{lens.flatField ? QString::fromStdString(*lens.flatField) : u"-"_s, number(lens.vignetting),
                       number(lens.vignettingMidpoint), number(lens.distortion), number(lens.redCyan),
                       number(lens.blueYellow)}
        .join(u',');
}

// The settings of the before image: the scan as positive film with only the
// geometry of the render's settings.
CorvelCore::ConversionSettings beforeSettings(const CorvelCore::ConversionSettings& settings,
                                              std::optional<CorvelCore::CropRect> crop) {
    // Starting from the defaults keeps tone and colour edits out; only the fields copied here come
    // through. The crop arrives already worked out, so autoCrop and cropRatio are left at their
    // defaults.
    CorvelCore::ConversionSettings before = CorvelCore::defaultSettings();
    before.filmType = CorvelCore::FilmType::positive;
    before.orientation = settings.orientation;
    before.straighten = settings.straighten;
    before.spots = settings.spots;
    before.lens = settings.lens;
    before.crop = crop;
    return before;
}

}  // namespace

// A snapshot taken by render() and not changed afterwards: the job and renderEnded share it, so
// edits made while the job runs can't mix into it. The job doesn't touch the frame; renderEnded
// uses it to tell whether the result is still wanted.
struct RollStore::RenderInputs {
    std::shared_ptr<Frame> frame;
    std::shared_ptr<const OpenedScan> scan;
    CorvelCore::ConversionSettings settings;
    std::string analysisKey;
    std::optional<CorvelCore::Analysis> analysis;
    bool wantAfter = false;
    std::uint32_t previewEdge = 0;
    bool wantTile = false;
    QRectF region;
    std::uint32_t tileEdge = 0;
    bool wantBefore = false;
    QString beforeKey;
    bool timing = false;
};

struct RollStore::RenderResults {
    CorvelCore::Analysis analysis;
    std::optional<CorvelCore::PreviewImage> after;
    // The after image may stand for the frame's thumbnail: it is at least as
    // large as a view at the thumbnail's size. One reduced further (for a
    // viewer too small to show more) is not.
    bool afterThumbnail = false;
    std::optional<ZoomTile> tile;
    std::optional<QSize> fullSize;
    std::optional<CorvelCore::PreviewImage> before;
};

// Crop mode needs the whole picture on screen, so all three crop settings are cleared, in a copy;
// the frame keeps its own.
CorvelCore::ConversionSettings RollStore::renderSettings(const Frame& frame) const {
    CorvelCore::ConversionSettings settings = frame.settings();
    if (cropMode_) {
        settings.autoCrop = false;
        settings.crop = std::nullopt;
        settings.cropRatio = std::nullopt;
    }
    return settings;
}

// Lists what the before image depends on; a setting that alters that image but is missing here
// would leave an old one on screen. The analysis key belongs in it because the crop is worked out
// from the analysis.
QString RollStore::beforeKeyFor(const CorvelCore::ConversionSettings& settings) const {
    const std::shared_ptr<Frame> current = frame();
    return QStringList{current ? current->file() : QString(),
                       QString::number(previewEdge_),
                       orientationText(settings.orientation),
                       cropText(settings.crop),
                       settings.cropRatio ? number(*settings.cropRatio) : u"-"_s,
                       settings.autoCrop ? u"true"_s : u"false"_s,
                       number(settings.straighten),
                       lensText(settings.lens),
                       QString::fromStdString(CorvelCore::analysisKey(settings))}
        .join(u'|');
}

bool RollStore::beforeIsCurrent() const {
    const std::shared_ptr<Frame> current = frame();
    if (!current || before_.isNull() || !beforeKey_)
        return false;
    return *beforeKey_ == beforeKeyFor(renderSettings(*current));
}

// The longest side at which a tile is rendered. Steps of an eighth let small zoom changes keep the
// tile: with a long edge of 6000, magnifications 0.26 and 0.37 both round up to 3/8 and give 2250.
// Rounding up rather than down keeps the tile from being too coarse.
std::uint32_t RollStore::tileEdge() const {
    std::uint64_t longEdge = 0;
    // zoomSize_ is the full size of the view as cropped, known once a tile has been rendered;
    // until then the scan's own size is used.
    if (zoomSize_)
        longEdge = static_cast<std::uint64_t>(std::max(zoomSize_->width(), zoomSize_->height()));
    else if (info_)
        longEdge = std::max(info_->width, info_->height);
    else
        return OpenedScan::fullResolution;
    // Written as a negation so that a magnification that isn't a number also gets full resolution.
    if (!(zoomMagnification_ < 0.99))
        return OpenedScan::fullResolution;
    const double eighths = std::ceil(zoomMagnification_ * 8) / 8;
    return static_cast<std::uint32_t>(static_cast<double>(longEdge) * eighths);
}

void RollStore::scheduleBackdrop() {
    if (backdropTask_)
        backdropTask_->cancel();
    TaskHandle task = newTask();
    setBackdropTask(task);
    services_.clock.schedule(backdropWait, [guard = QPointer<RollStore>(this), task] {
        RollStore* store = guard.data();
        if (store == nullptr || task->cancelled())
            return;
        // Without this flag render() would find the same stale image and only schedule another
        // wait.
        store->setBackdropDue(true);
        store->render();
    });
}

void RollStore::render() {
    // However many requests come during a render, they leave one flag; renderEnded then calls
    // render() once, which reads the state as it is by then.
    if (renderTask_) {
        setRenderAgain(true);
        return;
    }
    const std::shared_ptr<Frame> current = frame();
    if (!scan_ || !current)
        return;

    RenderInputs in;
    in.frame = current;
    in.scan = scan_;
    in.settings = renderSettings(*current);
    in.analysisKey = CorvelCore::analysisKey(in.settings);
    // An analysis is reused only for the key it was made for; otherwise the job makes a new one.
    if (analysisKey_ == in.analysisKey)
        in.analysis = current->analysis();
    in.previewEdge = previewEdge_;
    const bool zoomed = zoom_.has_value() && !cropMode_;

    const bool afterStale = !(afterRendered_ && afterRendered_->file == current->file() &&
                              afterRendered_->settings == in.settings && afterRendered_->edge == previewEdge_);
    // While zoomed, the sharp tile goes first. A stale after image behind it waits for
    // scheduleBackdrop and a current one is left alone. It is rendered at once only when there is
    // none yet, when the wait is over or when the view isn't zoomed.
    if (zoomed && !after_.isNull() && afterStale && !backdropDue_) {
        scheduleBackdrop();
        in.wantAfter = false;
    } else if (zoomed && !after_.isNull() && !afterStale) {
        in.wantAfter = false;
    } else {
        setBackdropDue(false);
        in.wantAfter = true;
    }

    const bool tileStale =
        !(tileRendered_ && tileRendered_->file == current->file() && tileRendered_->settings == in.settings);
    in.tileEdge = tileEdge();
    // The tile also has to cover the visible part. The tolerance of 0.001 allows for the rounding
    // of its rectangle to whole pixels, which could otherwise ask for the same tile again and
    // again.
    in.wantTile = zoomed && (tileStale || !zoomTile_ ||
                             !zoomTile_->rect.adjusted(-0.001, -0.001, 0.001, 0.001).contains(zoomVisible_) ||
                             zoomTile_->maxEdge != in.tileEdge);

    in.beforeKey = beforeKeyFor(in.settings);
    in.wantBefore = viewMode_ != ViewMode::after && !cropMode_ && !dustMode_ && !zoom_ &&
                    (before_.isNull() || !beforeKey_ || *beforeKey_ != in.beforeKey);

    // A margin of a tenth on each side lets short pans stay inside the tile: a visible span from
    // 0.4 to 0.6 is rendered from 0.38 to 0.62, cut off at the picture's edges.
    const double marginX = zoomVisible_.width() * 0.1;
    const double marginY = zoomVisible_.height() * 0.1;
    in.region = zoomVisible_.adjusted(-marginX, -marginY, marginX, marginY).intersected(QRectF(0, 0, 1, 1));
    in.timing = qEnvironmentVariableIsSet("CORVEL_TIMING");

    // Set before the job is queued, so that requests from here on collapse into the flag.
    setRenderTask(newTask());
    auto shared = std::make_shared<const RenderInputs>(std::move(in));
    services_.jobs.run(
        Lane::viewer, this,
        [shared] {
            const RenderInputs& inputs = *shared;
            QElapsedTimer clock;
            clock.start();
            RenderResults out;
            out.analysis = inputs.analysis ? *inputs.analysis : inputs.scan->analyze(inputs.settings);
            const auto space = CorvelCore::OutputSpace::displayP3;
            if (inputs.wantAfter) {
                out.after = inputs.scan->renderView(inputs.settings, out.analysis, inputs.previewEdge, std::nullopt, space);
                const std::uint32_t longest = std::max(out.after->width, out.after->height);
                // A picture that reaches the thumbnail's largest side will do. A smaller one will
                // do only if the view itself comes out no larger when asked for at thumbnail size,
                // as with a tiny crop.
                if (longest >= std::uint32_t{ThumbnailCache::largestSide}) {
                    out.afterThumbnail = true;
                } else if (longest > 0) {
                    const CorvelCore::Size own =
                        inputs.scan->viewSize(inputs.settings, out.analysis, ThumbnailCache::largestSide);
                    out.afterThumbnail = longest >= std::max(own.width, own.height);
                }
            }
            if (inputs.wantTile) {
                const CorvelCore::Size full = inputs.scan->viewSize(inputs.settings, out.analysis, OpenedScan::fullResolution);
                out.fullSize = QSize(static_cast<int>(full.width), static_cast<int>(full.height));
                const CorvelCore::CropRect region{static_cast<float>(inputs.region.left()),
                                                  static_cast<float>(inputs.region.top()),
                                                  static_cast<float>(inputs.region.right()),
                                                  static_cast<float>(inputs.region.bottom())};
                const CorvelCore::PreviewImage preview =
                    inputs.scan->renderView(inputs.settings, out.analysis, inputs.tileEdge, region, space);
                QImage image = DisplayImage::fromPreview(preview);
                if (!image.isNull() && preview.fullWidth > 0 && preview.fullHeight > 0) {
                    const double fullWidth = preview.fullWidth;
                    const double fullHeight = preview.fullHeight;
                    // The place the pixels really cover: the origin is rounded down to a whole
                    // pixel and the size comes from the rendered image. With a full width of 1000,
                    // a left edge of 0.3333 becomes 0.333 and 250 rendered pixels become 0.25.
                    const QRectF rect(std::floor(double{region.x0} * fullWidth) / fullWidth,
                                      std::floor(double{region.y0} * fullHeight) / fullHeight,
                                      preview.width / fullWidth, preview.height / fullHeight);
                    out.tile = ZoomTile{std::move(image), rect, inputs.tileEdge};
                }
            }
            // The crop is resolved from the after image's settings and analysis, so both halves of
            // a split show the same area.
            if (inputs.wantBefore)
                out.before = inputs.scan->renderViewUnhealed(
                    beforeSettings(inputs.settings, inputs.scan->effectiveCrop(inputs.settings, out.analysis)), std::nullopt,
                    inputs.previewEdge, space);
            if (inputs.timing && Timing::on()) {
                const QString text = u"render %1%2%3 %4 ms"_s.arg(out.after ? u"fit "_s : QString(),
                                                                    out.tile ? u"tile "_s : QString(),
                                                                    out.before ? u"before "_s : QString())
                                         .arg(static_cast<double>(clock.nsecsElapsed()) / 1e6, 0, 'f', 0);
                Timing::line(text);
            }
            return out;
        },
        [this, shared](std::expected<RenderResults, QString> results) { renderEnded(*shared, std::move(results)); });
}

void RollStore::renderEnded(const RenderInputs& in, std::expected<RenderResults, QString> results) {
    // Results for a frame that is no longer shown are dropped, but the steps after both blocks
    // still run: the task must be cleared and a waiting request served.
    if (!results && frame() == in.frame) {
        // The engine gave up on this picture: the viewer stops waiting and
        // says why instead.
        setError(results.error());
        setLoading(false);
    }
    if (results && frame() == in.frame) {
        if (error_)
            setError(std::nullopt);
        Frame& current = *in.frame;
        current.setAnalysis(results->analysis);
        current.setAnalysisFor(in.analysisKey);
        setAnalysisKey(in.analysisKey);
        if (results->after) {
            QImage image = DisplayImage::fromPreview(*results->after);
            setAfter(image);
            setHistogram(results->after->histogram);
            // Records the settings the image was made with, not the present ones, so an edit made
            // meanwhile leaves it stale and the next render redoes it.
            setAfterRendered(RenderedWith{current.file(), in.settings, in.previewEdge});
            // An image made in crop mode lacks the crop. The comparison of settings keeps it from
            // becoming a cropped frame's thumbnail even when the mode was left during the render.
            if (!cropMode_ && current.settings() == in.settings && results->afterThumbnail && !image.isNull())
                thumbnailFromRender(in.frame, image);
        }
        if (in.wantTile && zoom_) {
            setZoomTile(results->tile);
            setZoomSize(results->fullSize);
            setTileRendered(FileSettings{current.file(), in.settings});
        }
        if (results->before) {
            setBefore(DisplayImage::fromPreview(*results->before));
            setBeforeKey(in.beforeKey);
        }
        setLoading(false);
    }
    // Has to come before render() below, which would otherwise only set the flag again.
    setRenderTask(nullptr);
    if (dustVisualize_ && dustMode_ && in.wantAfter)
        refreshDustView();
    if (renderAgain_) {
        setRenderAgain(false);
        render();
    } else {
        refreshLookThumbs();
    }
}
