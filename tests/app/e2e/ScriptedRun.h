// The real program started for one scripted run, the way a developer starts
// it from a shell: developer mode on, a fresh catalogue, home and per-user
// folders in a temporary folder of its own, the C locale, and the offscreen
// platform on one 1920 × 1200 screen at scale 1 with windows drawn without
// frames. Run as root, the program runs as the unprivileged user 65534 (the
// temporary folder is handed to it), so that file permissions count as they
// do for a user.
#pragma once

#include <chrono>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What one run gave.
struct RunResult {
    int status = -1;         // the exit status; -1 when it did not exit normally
    int signal = 0;          // the signal that ended it, when one did
    bool timedOut = false;   // killed at the time limit
    QStringList out;         // standard output, one element a line
    QStringList err;         // standard error, one element a line
    QStringList crash;       // the program's own crash report, one element a line,
                             // when it died of a signal and wrote one
};

class ScriptedRun {
  public:
    // Why the run is broken whatever it was asked: it died of a signal other
    // than the time limit's, or reported memory errors or a heap abort on
    // standard error. Empty for a sound run.
    static QStringList brokenBy(const RunResult& result);

    ScriptedRun();

    bool ready() const { return dir_.isValid(); }
    // A path in the run's temporary folder (which the run may write).
    QString path(const QString& relative) const;
    // The catalogue folder the program is pointed at; with none (an empty
    // text) it keeps its catalogue in the run's per-user folders, as outside
    // developer runs.
    QString catalogFolder() const { return catalog_; }
    void setCatalogFolder(const QString& folder) { catalog_ = folder; }
    // Makes a folder in the run's temporary folder that the program may use.
    QString makeFolder(const QString& relative) const;

    // The program and the environment it gets (tests may change both).
    QString program;
    QProcessEnvironment environment() const;

    // Starts the program with the arguments and waits for it to end, at most
    // `limit`. A run that dies of a signal it was not sent, or whose standard
    // error carries a memory checker's report or the C library's heap abort,
    // fails the test that started it, whatever else the test reads of it.
    // The program's crash handler runs before any memory checker's, so a
    // crash's backtrace is in its report: that is printed with the failure,
    // since the run's folders go with the test.
    RunResult run(const QStringList& arguments, std::chrono::milliseconds limit = std::chrono::minutes(10));

  private:
    QTemporaryDir dir_;
    QString catalog_;

  public:
    // Adds a variable to the environment the program gets.
    void setVariable(const QString& name, const QString& value) { variables_.insert(name, value); }

  private:
    QProcessEnvironment variables_;
};
