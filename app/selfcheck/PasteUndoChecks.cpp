#include "app/selfcheck/PasteUndoChecks.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/document/Frame.h"
#include "app/document/FrameSaver.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/selfcheck/KeptEdits.h"
#include "app/selfcheck/LibrarySelfCheck.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/services/Library.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace PasteUndoChecksParts {

namespace {

// What the group may change on the frames of the roll under test, as they
// held it before the group's first edit.
std::vector<FrameSnapshot> keepFrames(const Roll& roll) {
    std::vector<FrameSnapshot> kept;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        kept.push_back(FrameSnapshot::of(frame));
    return kept;
}

// Puts every kept frame back as it was and saves it with its edit mark, so
// the catalogue holds the frame's settings, rating and mark of before.
void putFramesBack(RollStore& store, const std::vector<FrameSnapshot>& kept) {
    // A delayed save must not write a state of the checks after this.
    store.flushEdits();
    for (const FrameSnapshot& entry : kept) {
        entry.putBack();
        Library::save(*entry.frame, true);
    }
}

// Frame 0's record in the catalogue: rating 3 and settings at exposure 1.3.
bool projectEditKept(const Roll& roll, const Frame& frame) {
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (!frame.catalogID() || catalog == nullptr)
        return false;
    const std::string imageID = frame.catalogID()->toStdString();
    try {
        for (const CorvelCore::ImageRecord& record : catalog->rollImages(roll.catalogID().value_or(QString()).toStdString())) {
            if (record.id != imageID)
                continue;
            if (record.rating != 3 || !record.settingsJson)
                return false;
            const std::optional<CorvelCore::ConversionSettings> stored = CorvelCore::settingsFromJson(*record.settingsJson);
            return stored && stored->exposure == 1.3f;
        }
    } catch (const std::exception&) {
        return false;
    }
    return false;
}

}  // namespace
}  // namespace PasteUndoChecksParts

RunTask<bool> pasteUndoChecks(SelfCheckRun& run) {
    using namespace PasteUndoChecksParts;
    RollStore& store = run.store;
    const std::shared_ptr<Roll> roll = run.roll;
    const SelfCheckReporter& check = run.check;
    if (!roll || roll->frames().size() < 3)
        co_return true;
    const FrameList frames = roll->frames();
    const std::shared_ptr<Frame>& frame0 = frames[0];
    const std::shared_ptr<Frame>& frame1 = frames[1];
    const std::shared_ptr<Frame>& frame2 = frames[2];

    // Set-up: the saved copy, then a burst of two quick edits on frame 0.
    const std::vector<FrameSnapshot> kept = keepFrames(*roll);
    run.savedCopy.clear();
    for (const FrameSnapshot& entry : kept)
        run.savedCopy.push_back(entry.settings);
    const std::vector<CorvelCore::ConversionSettings>& saved = run.savedCopy;

    store.select(0);
    store.update([](CorvelCore::ConversionSettings& settings) {
        settings.exposure = 0.7f;
        settings.saturation = 20.f;
    });
    store.update([](CorvelCore::ConversionSettings& settings) { settings.exposure = 0.8f; });
    check(u"edit applied"_s, frame0->settings().exposure == 0.8f);
    // Longer than the merge window and the save delay: the burst is closed
    // and saved before the paste.
    co_await run.pause(800ms);

    // Paste onto frames 1 and 2; frame 2 turned and black and white first.
    store.copySettings();
    {
        CorvelCore::ConversionSettings settings = frame2->settings();
        settings.orientation.quarterTurns = 1;
        frame2->setSettings(settings);
        settings.filmType = CorvelCore::FilmType::blackAndWhite;
        frame2->setSettings(settings);
    }
    store.setSelection(TextSet{frame1->file(), frame2->file()});
    store.pasteSettings();
    check(u"paste keeps each frame's rotation and film type"_s,
          frame2->settings().orientation.quarterTurns == 1 &&
              frame2->settings().filmType == CorvelCore::FilmType::blackAndWhite);
    check(u"paste exposure"_s, frame1->settings().exposure == 0.8f && frame2->settings().saturation == 20.f);
    check(u"paste keeps per-frame base"_s, frame1->settings().base == saved[1].base);

    // Undo and redo.
    KeptEdits::undoOnce(store);
    check(u"undo paste"_s,
          frame1->settings().exposure == saved[1].exposure && frame2->settings().exposure == saved[2].exposure);
    {
        CorvelCore::ConversionSettings settings = frame2->settings();
        settings.orientation = saved[2].orientation;
        frame2->setSettings(settings);
        settings.filmType = saved[2].filmType;
        frame2->setSettings(settings);
    }
    KeptEdits::undoOnce(store);
    check(u"undo edit (one step for the burst)"_s, frame0->settings().exposure == saved[0].exposure);
    KeptEdits::redoOnce(store);
    check(u"redo edit"_s, frame0->settings().exposure == 0.8f);

    store.select(1);
    store.update([](CorvelCore::ConversionSettings& settings) { settings.contrast = 25.f; });
    KeptEdits::undoOnce(store);
    check(u"quick undo undoes the edit just made"_s, frame1->settings().contrast == saved[1].contrast);
    KeptEdits::redoOnce(store);
    check(u"and redo brings it back"_s, frame1->settings().contrast == 25.f);

    putFramesBack(store, kept);

    // An edit and a rating made in a project reach the photo's roll and
    // outlive the roll's own save.
    store.select(0);
    store.adopt(roll, false);
    const std::optional<CorvelCore::ProjectRecord> project = store.createProject(u"Self-test"_s, FrameList{frame0});
    if (!project) {
        check(u"project created"_s, false);
        KeptEdits::dropUndoSteps(store);
        co_return false;
    }
    store.openProject(*project);
    store.select(0);
    store.update([](CorvelCore::ConversionSettings& settings) { settings.exposure = 1.3f; });
    store.setRating(4);
    store.show(roll, 0);
    if (UndoManager* undo = store.undoManager().data(); undo != nullptr && undo->canUndo())
        undo->undo();
    check(u"project edit shows in the roll"_s, frame0->settings().exposure == 1.3f && frame0->rating() == 4);

    store.select(0);
    store.setRating(3);
    store.flushEdits();
    check(u"and isn't overwritten by the roll"_s, projectEditKept(*roll, *frame0));

    // Frame 0 goes back to what it was, the project goes, and none of the
    // group's steps is left to undo.
    putFramesBack(store, kept);
    store.settingsChanged(false);
    run.catalog = Library::catalog();
    if (run.catalog != nullptr)
        store.removeProject(*project);
    KeptEdits::dropUndoSteps(store);

    librarySelfCheck(store, check);

    // The first of the fast steps the stepping checks go on with.
    store.select(0);
    store.step(1);
    co_await run.pause(40ms);
    co_return true;
}
