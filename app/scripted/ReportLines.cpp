/*
 * Sends each report line or note to the newest `Capture` if there is one, otherwise to the
 * standard streams, and counts failed checks in both cases. Captures form a stack linked through
 * `outer_`, so they must be destroyed in the reverse order of their creation.
 */
#include "app/scripted/ReportLines.h"

#include <cstdio>

namespace ReportLines {

namespace {
// The newest capture; none outside tests.
Capture* capture = nullptr;
// The lines of failed checks printed so far.
int failures = 0;
}  // namespace

Capture::Capture() : outer_(capture) { capture = this; }

Capture::~Capture() { capture = outer_; }

bool failedCheck(const QString& line) {
    const qsizetype space = line.indexOf(u' ');
    if (space <= 0 || !QStringView(line).mid(space + 1).startsWith(u"FAIL"))
        return false;
    // In "SELFTEST FAIL need 3 frames" the space is at 8, so FAIL covers 9 to 12 and `end` is 13.
    // A space or the end of the line must be there, which rules out "FAILED".
    const qsizetype end = space + 5;
    if (end < line.size() && line.at(end) != u' ')
        return false;
    for (const QChar c : QStringView(line).first(space))
        if (!(c >= u'A' && c <= u'Z') && c != u'-')
            return false;
    return true;
}

int failedChecks() { return failures; }

void print(const QString& line) {
    if (failedCheck(line))
        ++failures;
    if (capture) {
        capture->lines_ << line;
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fputs(bytes.constData(), stdout);
    std::fflush(stdout);
}

void note(const QString& line) {
    if (capture) {
        capture->notes_ << line;
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fputs(bytes.constData(), stderr);
    std::fflush(stderr);
}

QString oneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // `continue` goes on with the next character of the text, so an escaped one is not also
        // appended below.
        switch (u) {
        case u'\n': out += u"\\n"; continue;
        case u'\r': out += u"\\r"; continue;
        case u'\t': out += u"\\t"; continue;
        default: break;
        }
        if (u < 0x20 || u == 0x7f)
            out += QString::asprintf("\\x%02x", unsigned(u));
        else if ((u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            out += QString::asprintf("\\u%04x", unsigned(u));
        else
            out += c;
    }
    return out;
}

}  // namespace ReportLines
