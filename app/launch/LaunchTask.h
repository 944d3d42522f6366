// The work that follows the main window's first showing: wiring the
// delegate's hooks to the document store, restoring the rolls, starting the
// background services, showing a launch-time catalogue problem and running
// the scripted run, in that order.
//
// The task is resumed by the two steps that take time (the roll restore and
// the scripted run); the window stays live meanwhile. Destroying the task
// ends it: steps not yet made are not made. The fingerprinting 15 s later is
// a wait of its own on the clock and outlives the task, so `steps` must too.
#pragma once

#include <QObject>
#include <QStringList>

#include "app/scripted/LaunchOptions.h"

class Clock;
class LaunchSteps;

class LaunchTask : public QObject {
    Q_OBJECT

public:
    struct Launch {
        LaunchOptions options;
        bool didWelcome = false;
        QStringList arguments;  // the process's raw arguments
    };

    LaunchTask(LaunchSteps& steps, Clock& clock, Launch launch, QObject* parent = nullptr);

    // Makes the steps up to the first wait; the rest follow as the waits end.
    void start();
    bool finished() const { return finished_; }

    // The first-run sheet shows: forced by "--welcome", else on a first run
    // that no option sends elsewhere.
    static bool showsWelcome(const Launch& launch);
    // No option opens a folder or asks for the first-run or feedback sheet
    // ("--browse" does not count).
    static bool ordinary(const LaunchOptions& options);

signals:
    void done();

private:
    void afterRestore();
    void finish();

    LaunchSteps& steps_;
    Clock& clock_;
    Launch launch_;
    bool started_ = false;
    bool finished_ = false;
};
