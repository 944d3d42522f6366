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

  private:
    friend void print(const QString& line);
    QStringList lines_;
    Capture* outer_;
};

}  // namespace ReportLines
