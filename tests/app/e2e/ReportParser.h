// Judging a scripted run by what it printed. Lines of the checks and
// harnesses ("SELFTEST PASS name", "DUSTTEST FAIL name", …) become verdicts;
// a run fails on a FAIL that its test did not allow (each allowance carries
// its reason), on a first line or a line count other than the expected ones,
// on a line on standard error that is neither allowed nor one of the
// platform's own messages, on a status other than the expected one (1 where
// 0 was expected, when a line tells of a failed check, allowed or not), and
// when it ran out of time.
#pragma once

#include <optional>

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "ScriptedRun.h"

struct Verdict {
    QString tag;   // "SELFTEST", "DUSTTEST", "TRAININGTEST", "PANELSTEST", "FILMTYPETEST"
    bool pass = false;
    QString name;  // the check's name
    friend bool operator==(const Verdict&, const Verdict&) = default;
};

// A line that may appear: matched in full by the pattern, and why it may.
struct Allowance {
    QRegularExpression pattern;
    QString reason;
};

struct Expectations {
    std::optional<QRegularExpression> firstLine;  // matched in full
    std::optional<int> lineCount;
    int status = 0;  // with a failed check printed, 1 in place of 0
    QList<Allowance> fails;  // checks allowed to fail, matched against "TAG FAIL name"
    QList<Allowance> err;    // lines allowed on standard error, beyond the platform's
};

namespace ReportParser {

// The verdict lines of the output, in order.
QList<Verdict> verdicts(const QStringList& out);

// Whether a line of the output tells of a failed check (a tag, then FAIL),
// of a harness or of a step: the run then ends with status 1.
bool printedFailure(const QStringList& out);

// What the offscreen platform itself writes on standard error when a window
// is shown; not the application's.
const QList<Allowance>& platformMessages();

// Why the run fails; empty when it passes. Every allowance used is listed
// in `used` with its reason (for the test's log).
QStringList problems(const RunResult& run, const Expectations& expect, QStringList* used = nullptr);

// Fails the current test with the problems when the run does not pass, after
// logging both outputs; logs the allowances used either way.
void verifyPasses(const RunResult& run, const Expectations& expect);

}  // namespace ReportParser
