// The roll colour and contrast locks: after roll analysis the colour
// negatives of a roll share its colour slopes and its density range, one
// frame at a time may keep its own contrast, and the user's choices are kept
// per roll in the defaults store. Also the film base's swatch and the
// request to sync one frame's settings to the roll.
//
// Whether a roll is locked is read from its frames' settings each time; the
// stored choice only tells a later roll analysis whether to lock again.
#include <algorithm>

#include <QFileInfo>
#include <QSettings>

#include "app/document/RollStore.h"
#include "app/services/AppDefaults.h"
#include "app/services/ImageEngine.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace {

const QString colorKind = u"color"_s;
const QString contrastKind = u"contrast"_s;
const QString ownContrastKind = u"contrast.own"_s;

bool isColorNegative(const Frame& frame) {
    return frame.settings().filmType == FilmType::colorNegative;
}

}  // namespace

FrameList RollStore::contrastLockFrames(const Roll& roll) {
    FrameList frames;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        if (isColorNegative(*frame) && frame->settings().processVersion >= 2)
            frames.push_back(frame);
    return frames;
}

QString RollStore::frameLockKey(const Frame& frame) {
    return frame.catalogID().value_or(QFileInfo(frame.file()).fileName());
}

// ---- Colour lock -------------------------------------------------------------

bool RollStore::rollColorLocked() const {
    if (!roll_)
        return false;
    const FrameList frames = colorLockFrames(*roll_);
    if (frames.empty())
        return false;
    return std::ranges::all_of(frames, [](const std::shared_ptr<Frame>& frame) {
        return frame->settings().slopes.has_value();
    });
}

void RollStore::setRollColorLock(bool locked) {
    endUndoBurst();
    if (!roll_ || (locked && !roll_->rollSlopes()))
        return;
    AppDefaults::store().setValue(rollLockKey(*roll_, colorKind), locked);
    const std::optional<CorvelCore::Rgb> slopes = locked ? roll_->rollSlopes() : std::nullopt;
    // Unlocking reaches every colour negative, also those the lock leaves out.
    changeLockFrames(locked ? colorLockFrames(*roll_) : roll_->frames(),
                     [&slopes](ConversionSettings& settings) { settings.slopes = slopes; }, u"Roll Color Balance"_s);
}

std::vector<int> RollStore::rollColorLockLeavesOut() const {
    if (!roll_)
        return {};
    const FrameList& frames = roll_->frames();
    const bool laterProcess = std::ranges::any_of(frames, [](const std::shared_ptr<Frame>& frame) {
        return isColorNegative(*frame) && frame->settings().processVersion >= 2;
    });
    if (!laterProcess)
        return {};
    std::vector<int> numbers;
    for (const std::shared_ptr<Frame>& frame : frames)
        if (isColorNegative(*frame) && frame->settings().processVersion <= 1 && !frame->settings().slopes)
            numbers.push_back(frame->number());
    return numbers;
}

// ---- Contrast lock -----------------------------------------------------------

bool RollStore::rollContrastLocked() const {
    if (!roll_)
        return false;
    const FrameList frames = contrastLockFrames(*roll_);
    const auto ranged = [](const std::shared_ptr<Frame>& frame) { return frame->settings().rollRange.has_value(); };
    if (std::ranges::none_of(frames, ranged))
        return false;
    const QStringList own = AppDefaults::stringList(AppDefaults::store(), rollLockKey(*roll_, ownContrastKind));
    return std::ranges::all_of(frames, [&](const std::shared_ptr<Frame>& frame) {
        return ranged(frame) || own.contains(frameLockKey(*frame));
    });
}

void RollStore::setRollContrastLock(bool locked) {
    endUndoBurst();
    if (!roll_ || (locked && !roll_->rollRange()))
        return;
    AppDefaults::store().setValue(rollLockKey(*roll_, contrastKind), locked);
    const std::optional<float> range = locked ? roll_->rollRange() : std::nullopt;
    // Locking gives the range to frames that kept their own contrast too.
    changeLockFrames(contrastLockFrames(*roll_),
                     [&range](ConversionSettings& settings) { settings.rollRange = range; }, u"Roll Contrast"_s);
}

void RollStore::useOwnContrast(int number) {
    endUndoBurst();
    if (!roll_)
        return;
    const FrameList& frames = roll_->frames();
    const auto found = std::ranges::find_if(
        frames, [number](const std::shared_ptr<Frame>& frame) { return frame->number() == number; });
    if (found == frames.end() || !(*found)->settings().rollRange)
        return;
    const std::shared_ptr<Frame> target = *found;

    QSettings& defaults = AppDefaults::store();
    const QString key = rollLockKey(*roll_, ownContrastKind);
    QStringList own = AppDefaults::stringList(defaults, key);
    if (!own.contains(frameLockKey(*target)))
        own << frameLockKey(*target);
    own.sort();
    defaults.setValue(key, own);

    const EditState before{target->settings(), target->userEdited(), target->settingsConfirmed()};
    ConversionSettings settings = before.settings;
    settings.rollRange = std::nullopt;
    target->setSettings(std::move(settings));
    target->setSettingsConfirmed(true);
    saveFrame(*target, false);
    registerUndo(target, before);
    nameUndoStep(u"Own Contrast"_s);

    if (target == frame())
        render();
    else
        makeThumbnails(roll_, FrameList{target});
}

// ---- Both locks ----------------------------------------------------------------

void RollStore::changeLockFrames(const FrameList& frames, const SettingsChange& change, const QString& name) {
    inUndoGroup([&]() -> std::optional<QString> {
        bool changed = false;
        for (const std::shared_ptr<Frame>& frame : frames) {
            if (!isColorNegative(*frame))
                continue;
            const EditState before{frame->settings(), frame->userEdited(), frame->settingsConfirmed()};
            ConversionSettings settings = before.settings;
            change(settings);
            if (settings == before.settings)
                continue;
            frame->setSettings(std::move(settings));
            // The edit mark stays as it was: a lock is no edit of the frame's own.
            frame->setSettingsConfirmed(true);
            saveFrame(*frame, false);
            registerUndo(frame, before);
            changed = true;
        }
        return changed ? std::optional(name) : std::nullopt;
    });
    render();
    makeThumbnails(roll_, std::nullopt);
}

// ---- Film base and the whole roll ----------------------------------------------

std::optional<CorvelCore::Rgb> RollStore::baseSwatch(const Frame& frame) const {
    const std::shared_ptr<Frame> current = this->frame();
    if (!current || current.get() != &frame || !scan_ || !frame.analysis())
        return std::nullopt;
    return scan_->baseSwatch(frame.settings(), frame.analysis()->base);
}

void RollStore::applyToRoll() {
    setConfirmSyncRoll(true);
}
