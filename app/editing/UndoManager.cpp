/*
 * Keeps undo and redo steps on two stacks, with a mode that decides which stack new steps land on.
 * Registrations join the open group or become a step at once. Undo and redo share carryOut with
 * the stacks exchanged: it pops a step, runs its handlers inside a fresh group and files what they
 * registered on the opposite stack. Changes to the steps finish in update, which refreshes both
 * actions and emits changed.
 */
#include "app/editing/UndoManager.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QKeySequence>

using namespace Qt::StringLiterals;

namespace {

QString actionText(const QString& verb, const QString& name) {
    return name.isEmpty() ? verb : verb + u' ' + name;
}

}  // namespace

UndoManager::UndoManager(QObject* parent)
    : QObject(parent),
      undoAction_(new QAction(u"Undo"_s, this)),
      redoAction_(new QAction(u"Redo"_s, this)) {
    undoAction_->setShortcuts(QKeySequence::Undo);
    redoAction_->setShortcuts(QKeySequence::Redo);
    connect(undoAction_, &QAction::triggered, this, &UndoManager::undo);
    connect(redoAction_, &QAction::triggered, this, &UndoManager::redo);
    update();
}

UndoManager::~UndoManager() = default;

void UndoManager::registerUndo(const void* target, Handler handler) {
    // Calling an empty std::function throws, so one is refused here, before it can clear the redo
    // steps.
    if (!handler) return;
    // A new change outside an undo or redo makes the redo steps meaningless.
    if (mode_ == Mode::normal) redoSteps_.clear();
    Registration registration{target, std::move(handler)};
    if (open_) {
        open_->registrations.push_back(std::move(registration));
    } else {
        Step step;
        step.registrations.push_back(std::move(registration));
        receivingStack().push_back(std::move(step));
    }
    update();
}

void UndoManager::setActionName(const QString& name) {
    if (open_) {
        open_->name = name;
    } else {
        auto& stack = receivingStack();
        if (stack.empty()) return;
        stack.back().name = name;
    }
    update();
}

void UndoManager::beginGroup() {
    // Only the outermost call starts a step; inner calls just raise the level, so the matching
    // endGroup calls don't close it early.
    if (level_++ == 0) open_ = Step{};
}

void UndoManager::endGroup() {
    if (level_ == 0) return;
    if (--level_ == 0) closeGroup();
}

QString UndoManager::undoActionName() const {
    return undoSteps_.empty() ? QString() : undoSteps_.back().name;
}

QString UndoManager::redoActionName() const {
    return redoSteps_.empty() ? QString() : redoSteps_.back().name;
}

void UndoManager::undo() {
    carryOut(undoSteps_, redoSteps_, Mode::undoing);
}

void UndoManager::redo() {
    carryOut(redoSteps_, undoSteps_, Mode::redoing);
}

void UndoManager::carryOut(std::vector<Step>& from, std::vector<Step>& to, Mode mode) {
    // A handler that calls undo or redo is ignored; otherwise it would replace the group that is
    // gathering the running step's reverse.
    if (mode_ != Mode::normal) return;
    while (level_ > 0) endGroup();
    // Tested after the groups are closed, since closing one may just have pushed the very step to
    // undo.
    if (from.empty()) return;
    // Taken off the stack before its handlers run, so a handler that calls removeAll can't change
    // the list being walked.
    Step step = std::move(from.back());
    from.pop_back();

    // The handlers' own registrations gather in a group that goes to the
    // other stack, under the step's name unless a handler renames it.
    mode_ = mode;
    // Stands in for beginGroup: balanced begin and end calls in the handlers nest inside this
    // level and leave the group open.
    level_ = 1;
    open_ = Step{step.name, {}};
    for (auto it = step.registrations.rbegin(); it != step.registrations.rend(); ++it) {
        it->handler();
    }
    // A handler that left groups open does not keep them past the step.
    level_ = 0;
    // The group is already gone if a handler called endGroup once too often; closeGroup has then
    // filed it on this same stack.
    if (open_ && !open_->registrations.empty()) to.push_back(std::move(*open_));
    open_.reset();
    mode_ = Mode::normal;
    update();
}

std::vector<UndoManager::Step>& UndoManager::receivingStack() {
    // While redoing, new steps go to the undo stack, just as in normal mode.
    return mode_ == Mode::undoing ? redoSteps_ : undoSteps_;
}

void UndoManager::closeGroup() {
    if (!open_) return;
    Step step = std::move(*open_);
    open_.reset();
    if (!step.registrations.empty()) receivingStack().push_back(std::move(step));
    update();
}

void UndoManager::removeAll(const void* target) {
    // The target is compared by address and never dereferenced.
    const auto ofTarget = [target](const Registration& r) { return r.target == target; };
    for (auto* stack : {&undoSteps_, &redoSteps_}) {
        for (auto& step : *stack) std::erase_if(step.registrations, ofTarget);
        std::erase_if(*stack, [](const Step& step) { return step.registrations.empty(); });
    }
    // An emptied group stays open, as its endGroup is still to come; closeGroup then drops it.
    if (open_) std::erase_if(open_->registrations, ofTarget);
    update();
}

void UndoManager::update() {
    undoAction_->setText(actionText(u"Undo"_s, undoActionName()));
    undoAction_->setEnabled(canUndo());
    redoAction_->setText(actionText(u"Redo"_s, redoActionName()));
    redoAction_->setEnabled(canRedo());
    emit changed();
}
