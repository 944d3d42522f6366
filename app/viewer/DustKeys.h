// The keys of dust mode, for exactly as long as the dust overlay exists:
// "[" and "]" step the brush (or the selected spot), Backspace and Delete
// remove the selected spot, Escape backs out of the selection, then the
// clone source. An application-wide filter sees every key press first; a
// key it uses goes no further (its shortcut override is taken too, so a
// menu shortcut on the same key does not fire), any other key goes on
// unchanged.
//
// Keys with Ctrl (or Meta) held are never taken, nor Backspace, Delete or
// Escape with Alt held, nor anything while a text field has the focus.
#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class RollStore;

class DustKeys : public QObject {
    Q_OBJECT

  public:
    explicit DustKeys(RollStore& store, QObject* parent = nullptr);
    ~DustKeys() override;

    // Acts on a key press; true when the key was used.
    bool handle(const QKeyEvent& event);
    // Whether `handle` would use the key, without acting.
    bool wants(const QKeyEvent& event) const;
    // Whether Escape has something to back out of: a selected spot the
    // current frame still has, or a clone source.
    static bool cancelPending(const RollStore& store);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Action { none, smaller, larger, remove, cancel };
    Action actionFor(const QKeyEvent& event) const;

    QPointer<RollStore> store_;
};
