// The crop tool: the crop box the overlay draws (in displayed coordinates:
// straightened, turned and mirrored, uncropped) and its way into the
// frame's settings (the unturned, straightened scan) and back, the level
// line, the aspect asked for the crop, crop mode, and copying one frame's
// crop to other frames. An aspect is kept in the frame's settings as its
// crop ratio, and the engine places the box of that shape at every render,
// so the shape holds whatever changes the frame's angle, lens correction
// or size; Free lets go of the shape, keeping the box where it stood.
// Single-frame edits go through the settings update; the engine is asked
// once per committed box, never while a box is dragged. Crop mode shows the
// picture uncropped, so its renders leave the thumbnail alone: a change of
// the current frame made there renders the thumbnail from the open scan.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <QAction>
#include <QKeySequence>

#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/services/ImageEngine.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::CropRect;

namespace {

// A drawn line this short (in overlay points) or shorter is a click.
constexpr double shortestLevelLine = 8;
// Straightening stays within this many degrees either way.
constexpr float largestStraighten = 45;

// The box of two corners, whichever way round they came.
CropRect ordered(const CorvelCore::Point& a, const CorvelCore::Point& b) {
    return CropRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

CropRect RollStore::displayedBox(const CropRect& crop, const CorvelCore::Orientation& orientation,
                                 const CropRect& shown) {
    const float w = shown.x1 - shown.x0;
    const float h = shown.y1 - shown.y0;
    if (!(w > 0) || !(h > 0))
        return CropRect{0, 0, 1, 1};
    const auto inShown = [&](float x, float y) {
        return CorvelCore::orientPoint(orientation, (x - shown.x0) / w, (y - shown.y0) / h, false);
    };
    return ordered(inShown(crop.x0, crop.y0), inShown(crop.x1, crop.y1));
}

CropRect RollStore::cropOfBox(const CropRect& box, const CorvelCore::Orientation& orientation, const CropRect& shown) {
    const auto onScan = [&](float x, float y) {
        const CorvelCore::Point p = CorvelCore::orientPoint(orientation, x, y, true);
        return CorvelCore::Point{shown.x0 + p.x * (shown.x1 - shown.x0), shown.y0 + p.y * (shown.y1 - shown.y0)};
    };
    return ordered(onScan(box.x0, box.y0), onScan(box.x1, box.y1));
}

CropRect RollStore::croppingArea(const Frame& frame) const {
    // What the render in crop mode shows: the frame without its crop, which
    // the engine still trims to the turned scan.
    ConversionSettings whole = frame.settings();
    whole.autoCrop = false;
    whole.crop = std::nullopt;
    whole.cropRatio = std::nullopt;
    return scan_->effectiveCrop(whole, *frame.analysis()).value_or(CropRect{0, 0, 1, 1});
}

std::optional<float> RollStore::shownRatio(const Frame& frame) const {
    if (!scan_ || !info_ || !frame.analysis())
        return std::nullopt;
    const CropRect area = croppingArea(frame);
    const double width = (static_cast<double>(area.x1) - area.x0) * info_->width;
    const double height = (static_cast<double>(area.y1) - area.y0) * info_->height;
    if (!(width > 0) || !(height > 0))
        return std::nullopt;
    return static_cast<float>(width / height);
}

float RollStore::ratioBeforeTurning(double displayed, const CorvelCore::Orientation& orientation) {
    return static_cast<float>(orientation.quarterTurns % 2 == 1 ? 1 / displayed : displayed);
}

std::optional<float> RollStore::chosenRatio(const Frame& frame) const {
    if (cropAspect_ == CropAspect::original)
        return shownRatio(frame);
    const std::optional<double> displayed = aspectRatio(cropAspect_, cropPortrait_, 1.0);
    if (!displayed)
        return std::nullopt;
    return ratioBeforeTurning(*displayed, frame.settings().orientation);
}

void RollStore::loadCropBox() {
    const std::shared_ptr<Frame> current = frame();
    if (!current || !scan_ || !current->analysis())
        return;
    const CropRect crop =
        scan_->effectiveCrop(current->settings(), *current->analysis()).value_or(CropRect{0, 0, 1, 1});
    setCropBox(displayedBox(crop, current->settings().orientation, croppingArea(*current)));
    cropThumbnailDue();
}

void RollStore::noteCropFrame() {
    const std::shared_ptr<Frame> current = frame();
    if (cropMode_ && current && (!cropThumbnailFor_ || cropThumbnailFor_->file != current->file()))
        cropThumbnailFor_ = FileSettings{current->file(), current->settings()};
}

void RollStore::cropThumbnailDue() {
    const std::shared_ptr<Frame> current = frame();
    if (!cropMode_ || !current)
        return;
    FileSettings now{current->file(), current->settings()};
    const bool changed = cropThumbnailFor_ && cropThumbnailFor_->file == now.file && *cropThumbnailFor_ != now;
    cropThumbnailFor_ = std::move(now);
    if (changed)
        thumbnailFromScan(current);
}

void RollStore::commitCropBox(const CropRect& box) {
    const std::shared_ptr<Frame> current = frame();
    if (!current || !scan_ || !current->analysis())
        return;
    // The crop's own value plays no part in the area.
    const CropRect area = croppingArea(*current);
    const CropRect proposed = cropOfBox(box, current->settings().orientation, area);
    // A box drawn under a chosen aspect keeps that shape wherever it goes.
    const std::optional<float> ratio = chosenRatio(*current);
    noteCropFrame();
    ConversionSettings trial = current->settings();
    trial.crop = proposed;
    trial.cropRatio = ratio;
    // The engine keeps the crop inside the straightened scan.
    const CropRect stored = scan_->effectiveCrop(trial, *current->analysis()).value_or(proposed);
    update([&stored, ratio](ConversionSettings& settings) {
        settings.crop = stored;
        settings.cropRatio = ratio;
    });
    setCropBox(displayedBox(stored, current->settings().orientation, area));
    cropThumbnailDue();
}

void RollStore::straighten(QPointF from, QPointF to) {
    setLevelTool(false);
    const std::shared_ptr<Frame> current = frame();
    if (!current)
        return;
    noteCropFrame();
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    if (std::hypot(dx, dy) <= shortestLevelLine)
        return;
    double angle = std::atan2(dy, dx) * 180 / std::numbers::pi;
    if (angle > 90)
        angle -= 180;
    else if (angle <= -90)
        angle += 180;
    // Within 45 degrees of level the line is a horizon, else a vertical.
    const double correction = std::abs(angle) <= 45 ? angle : (angle > 0 ? angle - 90 : angle + 90);
    // A picture mirrored once turns the other way on screen.
    const CorvelCore::Orientation& orientation = current->settings().orientation;
    const double change = orientation.flipHorizontal != orientation.flipVertical ? correction : -correction;
    const float degrees = std::clamp(current->settings().straighten + static_cast<float>(change),
                                     -largestStraighten, largestStraighten);
    setStraighten(degrees);
}

std::optional<double> RollStore::aspectRatio(CropAspect aspect, bool portrait, double imageAspect) {
    double ratio = 0;
    switch (aspect) {
        case CropAspect::free:
            return std::nullopt;
        case CropAspect::original:
            return imageAspect;  // the picture's own shape, also upright
        case CropAspect::square:
            ratio = 1.0;
            break;
        case CropAspect::r3x2:
            ratio = 1.5;
            break;
        case CropAspect::r4x3:
            ratio = 4.0 / 3.0;
            break;
        case CropAspect::r5x4:
            ratio = 1.25;
            break;
        case CropAspect::r16x9:
            ratio = 16.0 / 9.0;
            break;
    }
    return portrait ? 1 / ratio : ratio;
}

void RollStore::applyAspect(CropAspect aspect) {
    setCropAspect(aspect);
    const std::shared_ptr<Frame> current = frame();
    if (!current)
        return;
    noteCropFrame();
    if (aspect == CropAspect::free) {
        // No shape is kept any more: the box stays where the last shape put
        // it, and straightening, lens changes and copies leave it free.
        if (!current->settings().cropRatio)
            return;
        std::optional<CropRect> placed = current->settings().crop;
        if (scan_ && current->analysis())
            if (const std::optional<CropRect> shaped = scan_->effectiveCrop(current->settings(), *current->analysis()))
                placed = shaped;
        update([&placed](ConversionSettings& settings) {
            settings.crop = placed;
            settings.cropRatio = std::nullopt;
        });
        loadCropBox();
        return;
    }
    // Without a crop of its own, the frame's own shape is no shape asked.
    std::optional<float> ratio;
    if (aspect != CropAspect::original || current->settings().crop) {
        ratio = chosenRatio(*current);
        if (!ratio)
            return;
    }
    update([ratio](ConversionSettings& settings) { settings.cropRatio = ratio; });
    loadCropBox();
}

// Crop mode renders the whole picture under the overlay and the crop again
// when it ends.
void RollStore::enterCropMode(bool on) {
    if (on == cropMode_)
        return;
    setCropMode(on);
    // Outside crop mode the thumbnail follows the renders again.
    cropThumbnailFor_.reset();
    noteCropFrame();
    if (on)
        loadCropBox();
    render();
}

void RollStore::resetCrop() {
    noteCropFrame();
    update([](ConversionSettings& settings) {
        settings.crop = std::nullopt;
        settings.cropRatio = std::nullopt;
        settings.straighten = 0;
    });
}

// ---- Copying the crop ------------------------------------------------------------

void RollStore::applyCropAsking() {
    if (selection_.size() < 2) {
        setConfirmCropRoll(true);
        return;
    }
    applyCrop();
}

void RollStore::applyCrop() {
    const std::shared_ptr<Frame> current = frame();
    if (!current || !roll_)
        return;
    const bool autoCrop = current->settings().autoCrop;
    const std::optional<CropRect> crop = current->settings().crop;
    const std::optional<float> ratio = current->settings().cropRatio;
    const float angle = current->settings().straighten;
    endUndoBurst();

    const FrameList candidates = selection_.size() < 2 ? roll_->frames() : selectedFrames();
    FrameList targets;
    for (const std::shared_ptr<Frame>& candidate : candidates)
        if (candidate != current && !candidate->unreadable())
            targets.push_back(candidate);

    inUndoGroup([&]() -> std::optional<QString> {
        bool changed = false;
        for (const std::shared_ptr<Frame>& target : targets) {
            const EditState before{target->settings(), target->userEdited(), target->settingsConfirmed()};
            ConversionSettings settings = before.settings;
            settings.crop = crop;
            settings.cropRatio = ratio;
            settings.autoCrop = autoCrop;
            settings.straighten = angle;
            if (settings == before.settings)
                continue;
            target->setSettings(std::move(settings));
            target->setSettingsConfirmed(true);
            target->setUserEdited(true);
            saveFrame(*target, false);
            registerUndo(target, before);
            changed = true;
        }
        return changed ? std::optional(u"Apply Crop"_s) : std::nullopt;
    });

    if (targets.empty()) {
        announce(u"No other frames to crop"_s);
        return;
    }
    makeThumbnails(roll_, targets);
    const qsizetype count = static_cast<qsizetype>(targets.size());
    announce((count == 1 ? u"Applied this frame's crop to %1 frame %2"_s : u"Applied this frame's crop to %1 frames %2"_s)
                 .arg(count)
                 .arg(undoesHint()));
}

QString RollStore::undoesHint() const {
    QKeySequence keys;
    if (const UndoManager* undo = undoManager_.data())
        keys = undo->undoAction()->shortcut();
    if (keys.isEmpty())
        keys = QKeySequence(QKeySequence::Undo);
    if (keys.isEmpty())
        keys = QKeySequence(Qt::CTRL | Qt::Key_Z);
    return u"("_s + keys.toString(QKeySequence::NativeText) + u" undoes)"_s;
}
