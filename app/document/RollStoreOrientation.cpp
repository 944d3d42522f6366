// Turning and mirroring: the current frame's mirrors through the settings
// update, and the selection turned or mirrored as one undo step. Only the
// current frame renders again; the other frames' thumbnails are turned in
// memory, and their cache files are replaced on the utility lane.
#include <QColorSpace>
#include <QTransform>

#include "app/document/EarlyEdits.h"
#include "app/document/RollStore.h"
#include "app/services/Jobs.h"
#include "app/services/ThumbnailCache.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;

namespace {

// Quarter turns as 0 to 3 clockwise, for any count either way.
int quarterTurns(int turns) {
    return (turns % 4 + 4) % 4;
}

}  // namespace

void RollStore::flipHorizontal() {
    update([](ConversionSettings& settings) {
        settings.orientation.flipHorizontal = !settings.orientation.flipHorizontal;
    });
    if (cropMode_)
        loadCropBox();
}

void RollStore::flipVertical() {
    update([](ConversionSettings& settings) { settings.orientation.flipVertical = !settings.orientation.flipVertical; });
    if (cropMode_)
        loadCropBox();
}

void RollStore::orientSelected(int turns, bool flipHorizontal, bool flipVertical) {
    endUndoBurst();
    const std::shared_ptr<Frame> current = frame();
    const FrameList targets = projectTargets();
    if (targets.empty())
        return;

    const int turn = quarterTurns(turns);
    bool currentTurned = false;
    inUndoGroup([&]() -> std::optional<QString> {
        for (const std::shared_ptr<Frame>& target : targets) {
            const EditState before{target->settings(), target->userEdited(), target->settingsConfirmed()};
            ConversionSettings settings = before.settings;
            settings.orientation = turnedBy(settings.orientation, turn, flipHorizontal, flipVertical);
            target->setSettings(std::move(settings));
            target->setSettingsConfirmed(true);
            target->setUserEdited(true);
            // Every target is saved and recorded, also when nothing changed.
            saveFrame(*target, false);
            registerUndo(target, before);
            turnThumbnail(*target, turn, flipHorizontal, flipVertical);
            currentTurned = currentTurned || target == current;
        }
        return turns != 0 ? u"Rotate"_s : u"Flip"_s;
    });

    if (currentTurned) {
        render();
        if (cropMode_)
            loadCropBox();
    }
}

// The thumbnail shows the picture as displayed, so it turns clockwise first
// and is mirrored after, as the drawing of the picture does.
void RollStore::turnThumbnail(Frame& frame, int turns, bool flipHorizontal, bool flipVertical) {
    const QImage old = frame.thumbnail();
    if (old.isNull())
        return;
    QImage turned = old.convertToFormat(QImage::Format_RGB32);
    if (turns % 4 != 0)
        turned = turned.transformed(QTransform().rotate(90.0 * quarterTurns(turns)));
    if (flipHorizontal || flipVertical)
        turned = turned.mirrored(flipHorizontal, flipVertical);
    if (turned.isNull())
        return;
    turned.setColorSpace(old.colorSpace().isValid() ? old.colorSpace() : QColorSpace(QColorSpace::DisplayP3));
    frame.setThumbnail(turned);

    const QString id = frame.catalogID() ? *frame.catalogID() : ThumbnailCache::pathID(frame.file());
    services_.jobs.run(
        Lane::utility, this,
        [turned, id, file = frame.file(), settings = frame.settings()] {
            ThumbnailCache::store(turned, settings.filmType, true, std::nullopt, id,
                                  ThumbnailCache::key(file, CorvelCore::settingsToJson(settings), true));
        },
        [](const std::expected<void, QString>&) {});
}
