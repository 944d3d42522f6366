#include "app/scripted/ReportLines.h"

#include <cstdio>

namespace ReportLines {

namespace {
// The newest capture; none outside tests.
Capture* capture = nullptr;
}  // namespace

Capture::Capture() : outer_(capture) { capture = this; }

Capture::~Capture() { capture = outer_; }

void print(const QString& line) {
    if (capture) {
        capture->lines_ << line;
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fputs(bytes.constData(), stdout);
    std::fflush(stdout);
}

}  // namespace ReportLines
