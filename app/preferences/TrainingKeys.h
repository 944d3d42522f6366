// Escape skips the lesson on screen, unless something else in the window
// needs the key: only a plain, first press of Escape sent to the main window
// counts, with no dialog up, no text being edited, the callout drawn, and in
// the Heal tools no spot selected and no clone source or offset set (Escape
// clears those first). A skipped lesson is marked done.
#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;
class RollStore;
class Training;

class TrainingKeys : public QObject {
    Q_OBJECT

public:
    // Watches the application's key events; `store` may be gone later.
    TrainingKeys(QWidget& window, RollStore* store, Training& training, QObject* parent = nullptr);
    ~TrainingKeys() override;

    // Whether the lesson layer takes `event`, sent to `receiver`; taking it
    // skips the lesson.
    bool handle(const QKeyEvent& event, const QObject* receiver);
    // The same decision without skipping.
    bool wants(const QKeyEvent& event, const QObject* receiver) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    QPointer<RollStore> store_;
    Training& training_;
};
