// Tells the lesson controller about the main window's state: its mode, the
// inspector's tab, the current frame (readable, measured, negative or
// positive), the open roll's size, whether the right-hand panel is shown and
// whether a sheet or question is up. Every change of any of them that
// changes that state is handed to `Training::evaluate` at once. Sheets the
// store has a flag for are known from it; the sheets shown without one (the
// roll details, the smart-folder editor) are seen as dialogs of the window
// the trigger belongs to appearing and going.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>

#include "app/widgets/Training.h"

class LayoutStore;
class QEvent;
class QWidget;
class RollStore;

class TrainingTrigger : public QObject {
    Q_OBJECT

public:
    // Reports the state once at once.
    TrainingTrigger(RollStore& store, LayoutStore& layout, Training& training, AppMode mode,
                    QObject* parent = nullptr);

    // The window's new mode.
    void setMode(AppMode mode);

    // The lesson state of a window showing `mode` over the store and layout.
    static Training::Context context(const RollStore& store, const LayoutStore& layout, AppMode mode);

    // Works the state out again and reports it when it changed.
    void report();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followRoll();
    void followFrame();

    RollStore& store_;
    LayoutStore& layout_;
    Training& training_;
    AppMode mode_;
    bool reported_ = false;
    Training::Context last_;
    QList<QMetaObject::Connection> rollLinks_;
    QList<QMetaObject::Connection> frameLinks_;
    QWidget* window_ = nullptr;  // the window whose dialogs count as sheets
    bool dialogUp_ = false;      // one of its dialogs is shown
};
