// A process that writes one report line, waits until its standard input
// ends, then writes a second line: its parent checks that the first line
// arrives through the pipe while the process still runs.
#include <cstdio>

#include <QCoreApplication>

#include "app/scripted/ReportLines.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ReportLines::print(u"THEN-OPEN first \u2192 ready"_s);
    while (std::fgetc(stdin) != EOF) {
    }
    ReportLines::print(u"END"_s);
    return 0;
}
