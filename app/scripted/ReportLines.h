// The one writer of a scripted run's report lines on standard output. Each
// line goes out as UTF-8 with its newline and is flushed at once, so that a
// reader on a pipe (block-buffered) sees it while the run goes on. Report
// lines never go through qDebug or the message handler.
#pragma once

#include <QString>
#include <QStringList>

namespace ReportLines {

// Writes the line and a newline, then flushes.
void print(const QString& line);

// Whether the line tells of a failed check: an upper-case tag, then "FAIL"
// ("SELFTEST FAIL need 3 frames", "THEN-OPEN FAIL every thumbnail …").
bool failedCheck(const QString& line);
// How many lines of failed checks the process has printed so far (captured
// ones too): a run that printed one ends with a status other than 0.
int failedChecks();

// A note for whoever started the run, on standard error, one line, flushed:
// only where a run cannot deliver what it was asked for.
void note(const QString& line);

// The text made fit for one report line: line breaks, tabs and the other
// control characters become visible escapes ("\n", "\t", "\x1b", "\u2028"),
// so a text read from disk can neither end a line early nor pass for a line
// of its own. Everything else stays as it is.
QString oneLine(const QString& text);

// While one exists, the lines are kept in it instead of being written: for
// tests that run report-writing code in-process. Captures nest; the newest
// one takes the lines. Main thread only.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const QStringList& lines() const { return lines_; }
    const QStringList& notes() const { return notes_; }

  private:
    friend void print(const QString& line);
    friend void note(const QString& line);
    QStringList lines_;
    Capture* outer_;
    QStringList notes_;
};

}  // namespace ReportLines
