// The settings update of the current frame, its undo steps and the delayed
// saves, and the simple edits built on it.
#include <algorithm>
#include <chrono>
#include <utility>

#include <QPointer>

#include "app/document/EarlyEdits.h"
#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/services/Clock.h"

using namespace Qt::StringLiterals;

namespace {

// A frame is saved this long after its last change.
constexpr auto saveWait = std::chrono::milliseconds(400);

}  // namespace

bool RollStore::update(const SettingsChange& change) {
    const std::shared_ptr<Frame> current = frame();
    if (!current)
        return false;
    const EditState before{current->settings(), current->userEdited(), current->settingsConfirmed()};
    CorvelCore::ConversionSettings settings = before.settings;
    change(settings);
    if (settings == before.settings)
        return false;
    current->setSettings(std::move(settings));
    current->setSettingsConfirmed(true);
    current->setUserEdited(true);
    noteUndo(current, before);
    render();
    scheduleSave();
    return true;
}

void RollStore::setFilmType(CorvelCore::FilmType type) {
    update([type](CorvelCore::ConversionSettings& settings) { settings.filmType = type; });
    if (roll_)
        roll_->setChosenFilmType(type);
    disarmEyedropperIfUnusable();
}

void RollStore::setStraighten(float degrees) {
    // A box of an asked shape is placed anew by the engine at the new angle.
    update([degrees](CorvelCore::ConversionSettings& settings) { settings.straighten = degrees; });
    loadCropBox();
}

void RollStore::setLook(std::optional<CorvelCore::Look> look) {
    update([&look](CorvelCore::ConversionSettings& settings) { settings.look = look; });
}

void RollStore::rotate(int quarterTurns) {
    update([quarterTurns](CorvelCore::ConversionSettings& settings) {
        settings.orientation = turnedBy(settings.orientation, quarterTurns, false, false);
    });
    if (cropMode_)
        loadCropBox();
}

bool RollStore::isRendering() const {
    return renderTask_ != nullptr || renderAgain_;
}

void RollStore::flushEdits() {
    flushNotes();
    flushSaves();
}

// ---- Undo ------------------------------------------------------------------

void RollStore::endUndoBurst() {
    cancelTask(undoTimer_);
    undoBurst_.clear();
}

void RollStore::nameUndoStep(const QString& name) {
    if (UndoManager* undo = undoManager_.data())
        undo->setActionName(name);
}

void RollStore::inUndoGroup(const std::function<std::optional<QString>()>& body) {
    UndoManager* undo = undoManager_.data();
    if (undo != nullptr)
        undo->beginGroup();
    const std::optional<QString> name = body();
    if (undo != nullptr) {
        if (name)
            undo->setActionName(*name);
        undo->endGroup();
    }
}

void RollStore::noteUndo(const std::shared_ptr<Frame>& frame, EditState before) {
    const std::chrono::milliseconds window = services_.undoMergeWindow;
    if (window <= std::chrono::milliseconds::zero()) {
        // Nothing merges: the edit is a step of its own and leaves no burst.
        endUndoBurst();
        registerUndo(frame, std::move(before));
        return;
    }
    if (undoBurst_.data() != frame.get()) {
        registerUndo(frame, std::move(before));
        undoBurst_ = frame.get();
    }
    // Every change restarts the wait that ends the step.
    cancelTask(undoTimer_);
    TaskHandle task = newTask();
    undoTimer_ = task;
    services_.clock.schedule(window, [guard = QPointer<RollStore>(this), task] {
        RollStore* store = guard.data();
        if (store == nullptr || task->cancelled())
            return;
        store->undoBurst_.clear();
        store->undoTimer_.reset();
    });
}

void RollStore::registerUndo(const std::shared_ptr<Frame>& frame, EditState restoring) {
    // The first edit that confirms a frame before its file's own values are
    // known remembers what it held, to be read again on top of them.
    if (!restoring.confirmed && frame->settingsConfirmed() && !frame->guess() && !frame->earlyEdits()) {
        EarlyEdits early;
        early.base = restoring.settings;
        frame->setEarlyEdits(std::move(early));
    }
    restoring.early = frame->earlyEdits() && !frame->earlyEdits()->known();
    UndoManager* undo = undoManager_.data();
    if (undo == nullptr)
        return;
    undo->registerUndo(this, [guard = QPointer<RollStore>(this), frame, restoring = std::move(restoring)] {
        if (RollStore* store = guard.data())
            store->restoreEdit(frame, restoring);
    });
    // Also the name of every redo step.
    undo->setActionName(u"Adjustment"_s);
}

void RollStore::restoreEdit(const std::shared_ptr<Frame>& frame, const EditState& restoring) {
    endUndoBurst();
    const std::shared_ptr<Frame> target = openFrame(*frame);
    if (!target)
        return;
    EditState reverse{target->settings(), target->userEdited(), target->settingsConfirmed()};
    // A state recorded before the file's own values were known is read again
    // on top of them.
    const std::optional<EarlyEdits>& early = target->earlyEdits();
    target->setSettings(restoring.early && early ? rebased(restoring.settings, *early) : restoring.settings);
    target->setUserEdited(restoring.edited);
    // Settings that were never confirmed go back to the stored text the
    // catalogue keeps for them, rather than defaults written over it.
    target->setSettingsConfirmed(restoring.confirmed);

    // Saved now, with the edit mark; a waiting save would only repeat it.
    if (const auto waiting = pendingSaves_.find(target.get()); waiting != pendingSaves_.end()) {
        cancelTask(waiting->second.task);
        pendingSaves_.erase(waiting);
    }
    saveFrame(*target, true);
    registerUndo(target, std::move(reverse));

    if (!roll_)
        return;
    const FrameList& frames = roll_->frames();
    const auto at = std::ranges::find(frames, target);
    if (at == frames.end())
        return;
    if (at - frames.begin() != selected_) {
        makeThumbnails(roll_, FrameList{target});
        return;
    }
    render();
    // The crop box follows the restored crop and angle.
    if (cropMode_)
        loadCropBox();
}

void RollStore::dropUndoSteps() {
    if (UndoManager* undo = undoManager_.data())
        undo->removeAll(this);
}

// ---- Saving ----------------------------------------------------------------

void RollStore::saveFrame(Frame& frame, bool writingMark) {
    Library::save(frame, writingMark);
}

void RollStore::scheduleSave() {
    const std::shared_ptr<Frame> current = frame();
    if (!current)
        return;
    const Frame* key = current.get();
    if (const auto waiting = pendingSaves_.find(key); waiting != pendingSaves_.end())
        cancelTask(waiting->second.task);
    TaskHandle task = newTask();
    pendingSaves_[key] = PendingSave{current, task};
    current->setUnsaved(true);
    // The save writes the frame as it is when the wait ends.
    services_.clock.schedule(saveWait, [guard = QPointer<RollStore>(this), task, key] {
        RollStore* store = guard.data();
        if (store == nullptr || task->cancelled())
            return;
        const auto waiting = store->pendingSaves_.find(key);
        if (waiting == store->pendingSaves_.end() || waiting->second.task != task)
            return;
        const std::shared_ptr<Frame> saved = std::move(waiting->second.frame);
        store->pendingSaves_.erase(waiting);
        store->saveFrame(*saved, false);
    });
}

void RollStore::flushSaves() {
    PendingSaves waiting = std::exchange(pendingSaves_, {});
    for (auto& [key, pending] : waiting) {
        cancelTask(pending.task);
        saveFrame(*pending.frame, false);
    }
}
