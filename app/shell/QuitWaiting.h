// Quitting while changes wait for another program's lock on the catalogue.
//
// The main window then stays open: a banner under the top bar says how many
// changes wait and who holds the catalogue, and the window closes by itself
// (so that the application quits) once they are saved; a close refused again
// then (the lock taken again, a change made meanwhile waiting for it) waits
// another round, as often as it takes. "Quit Anyway" on the
// banner, the end of a scripted run and the end of the session close it at
// once: what still waits is kept in the file of kept changes beside the
// catalogue, which the next launch saves. Hiding the banner calls the quit
// off.
#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>

class MessageBanner;
class QBoxLayout;
class QTimer;
class QWidget;
class RollStore;

class QuitWaiting : public QObject {
    Q_OBJECT

  public:
    // Watches `window`'s closing; its banner goes at the end of `stack`.
    QuitWaiting(QWidget& window, RollStore& store, QBoxLayout& stack);

    // Lets `window` close without waiting from now on.
    static void letGo(QWidget* window);

    // Whether a quit waits for the saves.
    bool waiting() const { return waiting_; }
    // The banner's sentence for `count` changes waiting for `holder`;
    // `unkept`: why they couldn't be kept beside the catalogue, so that
    // quitting anyway would lose them.
    static QString sentence(int count, const QString& holder, const std::optional<QString>& unkept = std::nullopt);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void wait();
    void update();
    void quitAnyway();
    void callOff();

    QWidget& window_;
    RollStore& store_;
    MessageBanner* banner_ = nullptr;
    QTimer* refresh_ = nullptr;
    bool waiting_ = false;
    bool anyway_ = false;
    // One a round of waiting: a round ends when its saves are in.
    int round_ = 0;
};
