#include "app/selfcheck/SteppingChecks.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QImage>
#include <QSizeF>

#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/selfcheck/ConversionDefaultChecks.h"
#include "app/selfcheck/KeptEdits.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/services/AppMode.h"
#include "app/services/Library.h"
#include "app/viewer/ViewerFit.h"
#include "app/widgets/Training.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace SteppingChecksParts {
namespace {

constexpr int fastSteps = 12;
constexpr float renameExposure = 0.6f;
constexpr double movedDivider = 0.8;
constexpr double centredDivider = 0.5;
// The picture area of a window the divider is measured over.
constexpr double dividerAreaWidth = 1200;
constexpr double dividerAreaHeight = 800;

bool loadPending(const RollStore& store) { return store.loading() || !store.info(); }

// The selected frame is not open and drawn yet, and work for it is under
// way: a decode, one queued behind it, or a render. Without any, what is
// pending never comes (a failed decode leaves the frame without its info).
bool loadUnderWay(const RollStore& store) {
    return loadPending(store) && (store.decoding() || store.wantedDecode() || store.isRendering());
}

// A direct write of the view mode followed by the change call, as the user's
// choice would be: the store makes the Before image the mode needs.
void writeViewModeAndTell(RollStore& store, ViewMode mode) {
    if (store.viewMode() == mode)
        emit store.viewModeChanged();
    else
        store.setViewMode(mode);
}

bool sameDividerPlace(double measured, double wanted) { return std::abs(measured - wanted) <= 1e-6; }

// The settings the catalogue holds for the frame; none without a catalogue,
// a record, or readable settings.
std::optional<CorvelCore::ConversionSettings> catalogueSettingsOf(const CorvelCore::Catalog* catalog, const Roll& roll,
                                                                  const Frame& frame) {
    if (catalog == nullptr || !frame.catalogID())
        return std::nullopt;
    const std::string imageID = frame.catalogID()->toStdString();
    try {
        for (const CorvelCore::ImageRecord& record :
             catalog->rollImages(roll.catalogID().value_or(QString()).toStdString())) {
            if (record.id != imageID)
                continue;
            if (!record.settingsJson)
                return std::nullopt;
            return CorvelCore::settingsFromJson(*record.settingsJson);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::nullopt;
}

// Auto Convert of frame 0's settings with a given base, a crop, a straighten
// and an exposure of their own keeps the first four and takes the default
// exposure.
bool autoConvertKeepsFrameValues(CorvelCore::ConversionSettings input) {
    input.base = CorvelCore::BaseSetting{CorvelCore::BaseSetting::Values{CorvelCore::Rgb{0.5f, 0.4f, 0.3f}}};
    input.crop = CorvelCore::CropRect{0.1f, 0.1f, 0.9f, 0.85f};
    input.straighten = 1.5f;
    input.exposure = 0.9f;
    const CorvelCore::ConversionSettings output = RollStore::autoConverted(input);
    return output.base == input.base && output.crop == input.crop && output.straighten == 1.5f &&
           output.filmType == input.filmType && output.exposure == CorvelCore::defaultSettings().exposure;
}

}  // namespace
}  // namespace SteppingChecksParts

namespace SteppingChecks {

DividerMapping viewerDivider() {
    return {[](double split, const QRectF& photo) { return ViewerFit::splitLineX(split, photo); },
            [](double x, const QRectF& photo) { return ViewerFit::splitAt(x - photo.left(), photo.width()); }};
}

QRectF shownPhoto(const RollStore& store) {
    const QImage& after = store.after();
    const QSizeF image = after.isNull() ? QSizeF(3, 2) : QSizeF(after.size());
    return ViewerFit::fittedRect(
        image, QSizeF(SteppingChecksParts::dividerAreaWidth, SteppingChecksParts::dividerAreaHeight));
}

bool dividerReachesEdges(const DividerMapping& mapping, const QRectF& photo) {
    using SteppingChecksParts::sameDividerPlace;
    if (!mapping.lineAt || !mapping.splitAt || !(photo.width() > 0))
        return false;
    return sameDividerPlace(mapping.lineAt(0, photo), photo.left()) &&
           sameDividerPlace(mapping.lineAt(1, photo), photo.right()) &&
           sameDividerPlace(mapping.splitAt(photo.left(), photo), 0) &&
           sameDividerPlace(mapping.splitAt(photo.right(), photo), 1);
}

std::optional<QString> failedWriteBanner(RollStore& store) {
    const std::optional<QString> savedBanner = store.catalogProblem();
    const std::optional<QString> savedItem = store.problemItem();
    // The banner takes only the first problem: it must be empty for this one.
    store.setCatalogProblem(std::nullopt);
    Library::write(QStringView(failedWriteName).toString(), [](const CorvelCore::Catalog&) {
        throw std::system_error(std::make_error_code(std::errc::no_space_on_device));
    });
    const std::optional<QString> shown = store.catalogProblem();
    store.setCatalogProblem(savedBanner);
    store.setProblemItem(savedItem);
    return shown;
}

bool tellsDiskFull(const std::optional<QString>& banner) {
    return banner && banner->startsWith(QStringView(failedWriteStart)) && banner->contains(QStringView(diskFullAdvice));
}

}  // namespace SteppingChecks

RunTask<> steppingChecks(SelfCheckRun& run) {
    using namespace SteppingChecksParts;
    RollStore& store = run.store;
    const std::shared_ptr<Roll> roll = run.roll;
    const SelfCheckReporter& check = run.check;
    if (!roll || roll->frames().size() < 3)
        co_return;
    const std::function<bool()> loading = [&store] { return loadUnderWay(store); };

    // Frame 0 as the group found it; rating, edited mark and settings come
    // back at the end, also into the frame the rebuild makes.
    const std::vector<FrameSnapshot> kept = KeptEdits::keepFrames(*roll, {0});
    const CorvelCore::ConversionSettings savedFirst = run.savedCopy.empty() ? kept[0].settings : run.savedCopy[0];

    // Fast stepping: twelve steps, faster than scans decode.
    store.select(0);
    for (int step = 0; step < fastSteps; ++step) {
        store.step(1);
        co_await run.pause(40ms);
    }
    co_await run.waitWhile(loading, 100ms);
    check(u"fast stepping ends on the last frame, loaded"_s,
          store.selected() == static_cast<int>(roll->frames().size()) - 1 && store.info() && !store.loading() &&
              !store.after().isNull());

    // The Before image is made again for a frame selected in the After view.
    const ViewMode savedMode = store.viewMode();
    writeViewModeAndTell(store, ViewMode::after);
    store.select(0);
    co_await run.waitWhile(loading, 100ms);
    const bool beforeWhileAfter = store.beforeImageCurrent();
    writeViewModeAndTell(store, ViewMode::split);
    const std::function<bool()> beforeMissing = [&store] {
        return !store.beforeImageCurrent() && (store.isRendering() || loadUnderWay(store));
    };
    co_await run.waitWhile(beforeMissing, 50ms);
    check(u"Before/After back on shows the new frame's Before"_s, !beforeWhileAfter && store.beforeImageCurrent());

    // A view picked in Edit stays from frame to frame; Edit reopens on After.
    const std::function<void(AppMode)> switchMode = Training::shared().switchMode;
    if (!switchMode) {
        check(u"Library and Edit can be switched for the test"_s, false);
    } else {
        store.setSplit(movedDivider);
        store.step(1);
        co_await run.waitWhile(loading, 100ms);
        const bool viewKept = store.shownViewMode() == ViewMode::split && store.split() == movedDivider;
        switchMode(AppMode::Library);
        co_await run.pause(400ms);
        switchMode(AppMode::Edit);
        co_await run.pause(400ms);
        check(u"a view picked in Edit stays from frame to frame; back in Edit it opens on After, divider centered"_s,
              viewKept && store.viewMode() == ViewMode::after && store.split() == centredDivider);
        store.select(0);
    }

    check(u"the split's divider reaches both edges of the photo"_s,
          SteppingChecks::dividerReachesEdges(SteppingChecks::viewerDivider(), SteppingChecks::shownPhoto(store)));
    if (store.viewMode() != savedMode)
        store.setViewMode(savedMode);

    // Undo of an edit made before the roll's frames were rebuilt, as a batch
    // rename rebuilds them.
    {
        const std::shared_ptr<Frame> first = roll->frames()[0];
        first->setSettings(savedFirst);
        first->setRating(0);
        // Confirmed, so that the save writes these settings: the frame and
        // its catalogue row agree, also for a frame never saved before.
        first->setSettingsConfirmed(true);
        Library::save(*first, false);
    }
    store.select(0);
    store.update([](CorvelCore::ConversionSettings& settings) { settings.exposure = renameExposure; });
    store.flushEdits();
    const std::shared_ptr<Frame> edited = roll->frames()[0];
    roll->setFrames(RollStore::loadFrames(roll->folder(), roll->catalogID()));
    RollStore::syncFilmStock(*roll);
    // As after a rename, the new frames get their thumbnails and film-type
    // guesses again: a frame never saved would otherwise stay on the default
    // film type for the checks that follow.
    store.remakeThumbnails(roll);
    store.select(0);
    KeptEdits::undoOnce(store);
    const std::shared_ptr<Frame> rebuilt = roll->frames()[0];
    const std::optional<CorvelCore::ConversionSettings> stored = catalogueSettingsOf(run.catalog, *roll, *rebuilt);
    check(u"undo after Rename changes the frame on screen and the catalog"_s,
          rebuilt != edited && rebuilt->settings().exposure == savedFirst.exposure && stored &&
              stored->exposure == savedFirst.exposure);
    KeptEdits::redoOnce(store);
    check(u"and redo"_s, rebuilt->settings().exposure == renameExposure);
    KeptEdits::undoOnce(store);

    // A catalogue write that fails as on a full disk reaches the banner.
    check(u"a failed catalog write is shown, with what to do when the disk is full"_s,
          SteppingChecks::tellsDiskFull(SteppingChecks::failedWriteBanner(store)));

    check(u"Auto Convert keeps the film base, crop and straighten"_s,
          autoConvertKeepsFrameValues(roll->frames()[0]->settings()));

    // Frame 0 goes back to what it was, in the store and the catalogue, and
    // none of the group's steps is left to undo.
    KeptEdits::putFramesBack(store, *roll, kept);
    KeptEdits::dropUndoSteps(store);

    // The holder-edge measurement the next group judges first.
    run.holderEdge = co_await ConversionDefaultChecks::measureHolderEdges(run);
}
