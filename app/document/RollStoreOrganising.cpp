// Ratings, colour labels and notes of frames, the frames organising
// commands act on, and adopting a browsed folder before its photos are
// organised.
#include <algorithm>
#include <chrono>
#include <utility>

#include <QPointer>

#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/Library.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

namespace {

// A frame's notes are saved this long after their last change.
constexpr auto notesWait = std::chrono::milliseconds(500);

QString notesOperation(const Frame& frame) {
    return u"save the notes for \u201C"_s + frame.fileName() + u"\u201D"_s;
}

}  // namespace

// ---- Targets ---------------------------------------------------------------

FrameList RollStore::projectTargets() const {
    if (selection_.size() >= 2)
        return selectedFrames();
    if (std::shared_ptr<Frame> current = frame())
        return FrameList{std::move(current)};
    return {};
}

FrameList RollStore::tagTargets() const {
    FrameList chosen = selectedFrames();
    if (!chosen.empty())
        return chosen;
    if (std::shared_ptr<Frame> current = frame())
        return FrameList{std::move(current)};
    return {};
}

bool RollStore::catalogMissing() {
    // Another program keeps the catalogue from opening: edits wait for it.
    if (Library::catalog() != nullptr || Library::heldAtOpening())
        return false;
    if (!catalogProblem_)
        setCatalogProblem(Library::openProblem());
    return true;
}

void RollStore::adoptBeforeOrganising(const FrameList& frames) {
    if (!roll_)
        return;
    const FrameList& own = roll_->frames();
    const bool belongs = std::ranges::any_of(frames, [&](const std::shared_ptr<Frame>& frame) {
        return std::ranges::find(own, frame) != own.end();
    });
    if (!belongs)
        return;
    if (roll_->isBrowsing()) {
        adopt(roll_, false);
        return;
    }
    if (roll_->isResults())
        for (const std::shared_ptr<Frame>& frame : frames)
            if (!frame->catalogID())
                adoptFolder(*frame);
}

// ---- Ratings and labels ----------------------------------------------------

void RollStore::setRating(int rating) {
    if (const std::shared_ptr<Frame> current = frame())
        setRating(rating, *current);
}

void RollStore::setRating(int rating, Frame& frame) {
    if (catalogMissing())
        return;
    frame.setRating(std::clamp(rating, 0, 5));
    // Saved also when the rating stays: the user asked for it.
    saveFrame(frame, false);
}

void RollStore::rateSelection(int rating) {
    for (const std::shared_ptr<Frame>& target : projectTargets())
        setRating(rating, *target);
}

void RollStore::setLabel(std::optional<ColorLabel> label, Frame& frame) {
    if (catalogMissing())
        return;
    frame.setLabel(label);
    saveFrame(frame, false);
}

void RollStore::toggleLabel(ColorLabel label) {
    const std::shared_ptr<Frame> current = frame();
    if (!current)
        return;
    setLabel(current->label() == label ? std::nullopt : std::optional(label), *current);
}

void RollStore::labelSelection(ColorLabel label) {
    labelSelection(std::optional(label));
}

void RollStore::labelSelection(std::optional<ColorLabel> label) {
    if (catalogMissing())
        return;
    const FrameList targets = projectTargets();
    std::optional<ColorLabel> given = label;
    if (label && std::ranges::all_of(targets, [&](const std::shared_ptr<Frame>& f) { return f->label() == label; }))
        given = std::nullopt;
    for (const std::shared_ptr<Frame>& target : targets) {
        target->setLabel(given);
        saveFrame(*target, false);
    }
}

// ---- Notes -----------------------------------------------------------------

void RollStore::setNotes(const std::shared_ptr<Frame>& frame, const QString& notes) {
    if (!frame || frame->notes() == notes)
        return;
    frame->setNotes(notes);
    adoptBeforeOrganising(FrameList{frame});

    const Frame* key = frame.get();
    if (const auto waiting = notesTasks_.find(key); waiting != notesTasks_.end())
        cancelTask(waiting->second.task);
    TaskHandle task = newTask();
    notesTasks_[key] = PendingSave{frame, task};
    services_.clock.schedule(notesWait, [guard = QPointer<RollStore>(this), task, key] {
        RollStore* store = guard.data();
        if (store == nullptr || task->cancelled())
            return;
        const auto waiting = store->notesTasks_.find(key);
        if (waiting == store->notesTasks_.end() || waiting->second.task != task)
            return;
        // A failed write stays pending, without a wait, for the next flush.
        waiting->second.task.reset();
        const std::shared_ptr<Frame> saved = waiting->second.frame;
        if (store->writeNotes(*saved))
            store->notesTasks_.erase(key);
    });
}

bool RollStore::writeNotes(Frame& frame, bool failureSaid) {
    // Another program's lock keeps the notes waiting with the frames' saves;
    // an image that has no catalogue id yet waits by its file.
    Library::KeptChange change;
    change.kind = Library::KeptChange::Kind::notes;
    change.what = notesOperation(frame);
    if (const std::optional<QString> id = frame.catalogID())
        change.ids = {id->toStdString()};
    else
        change.files = {frame.file().toStdString()};
    change.text = frame.notes().toStdString();
    return Library::change(std::move(change), failureSaid);
}

void RollStore::flushNotes() {
    PendingSaves waiting = std::exchange(notesTasks_, {});
    for (auto& [key, pending] : waiting) {
        // Notes without a wait failed before, and were said then: tried
        // again without a word.
        const bool failedBefore = pending.task == nullptr;
        cancelTask(pending.task);
        // Kept for the next flush when the catalogue refused them.
        if (!writeNotes(*pending.frame, failedBefore))
            notesTasks_.emplace(key, PendingSave{std::move(pending.frame), nullptr});
    }
}
