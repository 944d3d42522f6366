// Auto tone, Auto Convert and the neutral-point eyedropper.
#include <expected>
#include <memory>

#include "app/document/RollStore.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

// Measures tone for the current frame in the background and writes the six values back as one
// named undo step, with or without a reset to defaults first. The tone command and the convert
// command both end in startAutoTone, where autoToning_ lets one measurement run at a time. A
// result is used only if the same frame is still current when it arrives. The eyedropper part
// turns a click into a point on the scan and disarms itself when the frame can't take one.
void RollStore::autoTone(bool sameStep) {
    startAutoTone(sameStep, false);
}

// sameStep leaves the open undo burst alone, so the tone values join the edit just made;
// joinsReset says that this edit was a reset that really changed something.
void RollStore::startAutoTone(bool sameStep, bool joinsReset) {
    const std::shared_ptr<Frame> current = frame();
    if (!current || !scan_ || autoToning_)
        return;
    if (!sameStep)
        endUndoBurst();
    // Set before the job is queued: a second call returns at the check above until the callback
    // clears it.
    setAutoToning(true);
    // A fresh measurement for the settings of now; the stored one stays.
    services_.jobs.run(
        Lane::viewer, this,
        [scan = scan_, settings = current->settings()] { return scan->autoTone(settings, scan->analyze(settings)); },
        [this, current, sameStep, joinsReset](std::expected<CorvelCore::AutoTone, QString> tone) {
            // Cleared ahead of the checks, so that a failed measurement, or one for a frame the
            // user has left, doesn't block the next.
            setAutoToning(false);
            if (!tone || frame() != current)
                return;
            const bool changed = update([&tone](CorvelCore::ConversionSettings& settings) {
                settings.exposure = tone->exposure;
                settings.contrast = tone->contrast;
                settings.highlights = tone->highlights;
                settings.shadows = tone->shadows;
                settings.whites = tone->whites;
                settings.blacks = tone->blacks;
            });
            // Tone values that change nothing leave the user's last step
            // alone, unless that step is Auto Convert's own reset.
            const bool resetStepOpen = joinsReset && undoBurst_.data() == current.get();
            if (changed || resetStepOpen)
                nameUndoStep(sameStep ? u"Auto Convert"_s : u"Auto Tone"_s);
            endUndoBurst();
        });
}

void RollStore::autoConvert() {
    endUndoBurst();
    // Applied before measuring, because startAutoTone copies the frame's settings when it queues
    // the job and must copy the reset ones.
    const bool reset = update([](CorvelCore::ConversionSettings& settings) { settings = autoConverted(settings); });
    startAutoTone(true, reset);
}

// Starts from the defaults and copies back the film's and the frame's own facts. Whatever isn't
// listed here, such as exposure or the neutral point, returns to its default, so a new setting is
// reset unless it is added.
CorvelCore::ConversionSettings RollStore::autoConverted(const CorvelCore::ConversionSettings& settings) {
    CorvelCore::ConversionSettings reset = CorvelCore::defaultSettings();
    reset.filmType = settings.filmType;
    reset.base = settings.base;
    reset.slopes = settings.slopes;
    reset.rollRange = settings.rollRange;
    reset.filmStock = settings.filmStock;
    reset.autoCrop = settings.autoCrop;
    reset.crop = settings.crop;
    reset.cropRatio = settings.cropRatio;
    reset.straighten = settings.straighten;
    reset.spots = settings.spots;
    reset.lens = settings.lens;
    reset.orientation = settings.orientation;
    return reset;
}

bool RollStore::allowsNeutralPoint(const CorvelCore::ConversionSettings& settings) {
    switch (settings.filmType) {
    case CorvelCore::FilmType::colorNegative:
        return true;
    case CorvelCore::FilmType::blackAndWhite:
        return false;
    case CorvelCore::FilmType::slide:
    case CorvelCore::FilmType::positive:
        // Version 2 gives false, version 3 true.
        return settings.processVersion > 2;
    }
    return false;
}

void RollStore::pickNeutral(double x, double y) {
    const std::shared_ptr<Frame> current = frame();
    // A pick that can't be made (no frame that takes a neutral point, no
    // decoded scan or no analysis yet) leaves nothing armed.
    if (!current || !allowsNeutralPoint(current->settings()) || !scan_ || !current->analysis()) {
        setEyedropper(false);
        return;
    }
    const CorvelCore::Point point =
        scan_->displayToScan(current->settings(), *current->analysis(), static_cast<float>(x), static_cast<float>(y));
    setEyedropper(false);
    update([point](CorvelCore::ConversionSettings& settings) { settings.neutralPoint = point; });
}

void RollStore::disarmEyedropperIfUnusable() {
    if (!eyedropper_)
        return;
    const std::shared_ptr<Frame> current = frame();
    if (!current || !allowsNeutralPoint(current->settings()))
        setEyedropper(false);
}
