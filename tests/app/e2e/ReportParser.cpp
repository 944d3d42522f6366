/*
 * Turns the outcome of a scripted run into a list of problem texts, and that list into a test
 * failure. Standard output is read by two patterns: a strict one that yields verdicts, and a
 * looser one that only decides whether status 1 is due. Allowances excuse failed verdicts and
 * lines on standard error, but not a wrong status, line count or first line.
 */
#include "ReportParser.h"

#include <algorithm>

#include <QDebug>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Anchored, so the whole line must fit: "DUSTTEST FAIL two specks" gives the tag DUSTTEST and the
// name "two specks", while "DUSTTEST FAIL" without a name gives no verdict.
const QRegularExpression verdictLine(
    QRegularExpression::anchoredPattern(u"(SELFTEST|DUSTTEST|TRAININGTEST|PANELSTEST|FILMTYPETEST) (PASS|FAIL) (.+)"_s));

// Any line of a failed check, of a harness or a step: a run that printed
// one ends with a status other than 0.
const QRegularExpression failedLine(u"^[A-Z][A-Z-]* FAIL( |$)"_s);

// The first match wins. The result points into `allowances`, so the list must outlive it. Only the
// pattern's text is taken over, so a matching option has to be written inside it, as "(?i)".
const Allowance* allowing(const QList<Allowance>& allowances, const QString& line) {
    for (const Allowance& allowance : allowances)
        if (QRegularExpression(QRegularExpression::anchoredPattern(allowance.pattern.pattern())).match(line).hasMatch())
            return &allowance;
    return nullptr;
}

}  // namespace

namespace ReportParser {

QList<Verdict> verdicts(const QStringList& out) {
    QList<Verdict> found;
    for (const QString& line : out)
        if (const QRegularExpressionMatch match = verdictLine.match(line); match.hasMatch())
            found << Verdict{match.captured(1), match.captured(2) == u"PASS", match.captured(3)};
    return found;
}

bool printedFailure(const QStringList& out) {
    return std::any_of(out.begin(), out.end(), [](const QString& line) { return failedLine.match(line).hasMatch(); });
}

const QList<Allowance>& platformMessages() {
    static const QList<Allowance> messages{
        {QRegularExpression(QRegularExpression::escape(u"This plugin does not support propagateSizeHints()"_s)),
         u"the offscreen platform, when a window is shown"_s},
        {QRegularExpression(QRegularExpression::escape(u"This plugin does not support raise()"_s)),
         u"the offscreen platform, when a window is brought to the front"_s},
    };
    return messages;
}

QStringList problems(const RunResult& run, const Expectations& expect, QStringList* used) {
    QStringList found;
    auto note = [used](const QString& line, const Allowance& allowance) {
        if (used)
            *used << line + u" — allowed: "_s + allowance.reason;
    };
    // A failed check, allowed or not, makes the status 1 where 0 was
    // expected.
    const int status = printedFailure(run.out) && expect.status == 0 ? 1 : expect.status;
    // After a timeout the status is not compared, but the checks below still run.
    if (run.timedOut)
        found << u"the run did not end in time"_s;
    else if (run.status != status)
        found << u"the run ended with status %1, not %2"_s.arg(run.status).arg(status);
    // An expected count of 0 is checked too; only an unset one is skipped.
    if (expect.lineCount && run.out.size() != *expect.lineCount)
        found << u"%1 lines on standard output, not %2"_s.arg(run.out.size()).arg(*expect.lineCount);
    if (expect.firstLine) {
        const QRegularExpression whole(QRegularExpression::anchoredPattern(expect.firstLine->pattern()));
        if (run.out.isEmpty() || !whole.match(run.out.first()).hasMatch())
            found << u"the first line is not as expected: "_s + (run.out.isEmpty() ? u"(none)"_s : run.out.first());
    }
    for (const Verdict& verdict : verdicts(run.out)) {
        if (verdict.pass)
            continue;
        // Rebuilt in the form that the patterns in `expect.fails` are written for.
        const QString line = verdict.tag + u" FAIL "_s + verdict.name;
        if (const Allowance* allowance = allowing(expect.fails, line))
            note(line, *allowance);
        else
            found << line;
    }
    for (const QString& line : run.err) {
        // The platform's messages come first, so their reason is logged when both lists match.
        if (const Allowance* allowance = allowing(platformMessages(), line))
            note(line, *allowance);
        else if (const Allowance* own = allowing(expect.err, line))
            note(line, *own);
        else
            found << u"on standard error: "_s + line;
    }
    return found;
}

void verifyPasses(const RunResult& run, const Expectations& expect) {
    QStringList used;
    const QStringList found = problems(run, expect, &used);
    for (const QString& line : used)
        qInfo().noquote() << line;
    if (!found.isEmpty()) {
        qInfo().noquote() << "standard output:" << run.out.join(u"\n"_s);
        qInfo().noquote() << "standard error:" << run.err.join(u"\n"_s);
    }
    // On failure the macro returns from this function only, so everything is logged before it and
    // the calling test carries on after the call.
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_s)));
}

}  // namespace ReportParser
