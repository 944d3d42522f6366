// The window's undo manager. A change is made first and then registered: the
// caller hands over a handler that puts the old state back, together with a
// target (the object the handler belongs to, for `removeAll`). Registrations
// form undo steps (groups): everything between `beginGroup` and `endGroup`
// is one step, and a registration outside a group is a step of its own.
//
// Undoing a step runs its handlers, newest first; whatever they register
// while the undo runs becomes the redo step, and whatever the handlers of a
// redo register becomes the undo step again. A step keeps the name its undo
// had unless a handler names it anew with `setActionName`. A group into which
// nothing was registered leaves no step behind. A new registration outside
// an undo or redo clears the redo steps.
//
// `setActionName` names the open group, or, with none open, the newest step
// (so a command may rename its step after it ended). The manager offers the
// Edit menu's Undo and Redo actions, whose texts name the steps.
//
// Everything runs on the GUI thread.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

class QAction;

class UndoManager : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    explicit UndoManager(QObject* parent = nullptr);
    ~UndoManager() override;

    // Registers a handler that undoes a change just made (or, while an undo
    // runs, redoes it). `target` only identifies the owner for `removeAll`.
    void registerUndo(const void* target, Handler handler);

    // Names the open group, else the newest step of the stack that the
    // current registrations go to (the redo steps while an undo runs).
    void setActionName(const QString& name);

    // Opens a group; nested groups collapse into the outermost one.
    void beginGroup();
    // Closes the innermost group; closing the outermost one makes it a step,
    // unless nothing was registered in it. Does nothing without an open group.
    void endGroup();
    int groupingLevel() const { return level_; }

    bool canUndo() const { return !undoSteps_.empty(); }
    bool canRedo() const { return !redoSteps_.empty(); }
    // The names of the steps `undo` and `redo` would carry out; empty when
    // there is none (or it has no name).
    QString undoActionName() const;
    QString redoActionName() const;
    // How many steps there are.
    int undoCount() const { return static_cast<int>(undoSteps_.size()); }
    int redoCount() const { return static_cast<int>(redoSteps_.size()); }

    // Carries out the newest undo (redo) step; an open group is closed
    // first. Does nothing when there is no step, or while a step runs.
    void undo();
    void redo();
    bool isUndoing() const { return mode_ == Mode::undoing; }
    bool isRedoing() const { return mode_ == Mode::redoing; }

    // Drops every registration of the target from both stacks and the open
    // group; steps left empty disappear.
    void removeAll(const void* target);

    // The Edit menu's actions: "Undo {name}" (Ctrl+Z) and "Redo {name}"
    // (Ctrl+Shift+Z), plain "Undo"/"Redo" without a name, disabled when
    // there is nothing to carry out. Owned by the manager.
    QAction* undoAction() const { return undoAction_; }
    QAction* redoAction() const { return redoAction_; }

signals:
    // A step was added, carried out, renamed or removed.
    void changed();

private:
    struct Registration {
        const void* target = nullptr;
        Handler handler;
    };
    struct Step {
        QString name;
        std::vector<Registration> registrations;
    };
    enum class Mode { normal, undoing, redoing };

    // Runs the newest step of `from` and files its reverse on `to`.
    void carryOut(std::vector<Step>& from, std::vector<Step>& to, Mode mode);
    // The stack a closed group goes to now.
    std::vector<Step>& receivingStack();
    void closeGroup();
    void update();

    std::vector<Step> undoSteps_;
    std::vector<Step> redoSteps_;
    std::optional<Step> open_;
    int level_ = 0;
    Mode mode_ = Mode::normal;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
};
