// The end of the session: a SIGTERM (the session manager, a shutdown, `kill`)
// quits the application as File › Quit does, except that it waits for
// nothing: the edits still waiting are saved, or kept beside the catalogue
// for the next launch when another program holds it.
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

class SessionEnd : public QObject {
    Q_OBJECT

  public:
    // Watches for SIGTERM from now on, for as long as it lives; `window` is
    // the main window.
    explicit SessionEnd(QWidget& window);
    ~SessionEnd() override;

    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

  private:
    void ended();

    QWidget& window_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
};
