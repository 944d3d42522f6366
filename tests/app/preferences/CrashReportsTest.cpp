// The crash report: a child process installs the handler and crashes; the
// report names the signal and holds a backtrace, and the signal still ends
// the process. A stack worn out by runaway recursion is reported too: the
// handler runs on a stack of its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/preferences/CrashReports.h"

using namespace Qt::StringLiterals;

namespace {

volatile int depthLimit = 1 << 30;

// Recursion that wears the stack out long before its limit.
[[gnu::noinline]] int deeper(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= depthLimit)
        return frame[0];
    return deeper(depth + 1) + frame[0];
}

enum class Crash { recursion, abort };

}  // namespace

class CrashReportsTest : public QObject {
    Q_OBJECT

  private slots:
    void aCrashLeavesAReport_data() {
        QTest::addColumn<Crash>("crash");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("named");
        QTest::newRow("stack worn out") << Crash::recursion << SIGSEGV << u"Orvane crashed: SEGV"_s;
        QTest::newRow("abort") << Crash::abort << SIGABRT << u"Orvane crashed: ABRT"_s;
    }
    void aCrashLeavesAReport() {
        QFETCH(Crash, crash);
        QFETCH(int, signal);
        QFETCH(QString, named);
        QTemporaryDir state;
        QVERIFY(state.isValid());
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::setenv("XDG_STATE_HOME", QFile::encodeName(state.path()).constData(), 1);
            // A small stack wears out quickly.
            const rlimit small{1 << 20, 1 << 20};
            ::setrlimit(RLIMIT_STACK, &small);
            CrashReports::install();
            if (crash == Crash::recursion)
                ::_exit(deeper(0) == 0 ? 3 : 4);
            std::abort();
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(WIFSIGNALED(status), qPrintable(u"status %1"_s.arg(status)));
        QCOMPARE(WTERMSIG(status), signal);
        const QDir crashes(state.filePath(u"Orvane/crashes"_s));
        const QStringList reports = crashes.entryList({u"Orvane-*.crash"_s}, QDir::Files);
        QCOMPARE(reports.size(), 1);
        QFile report(crashes.filePath(reports.front()));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        QVERIFY2(text.startsWith(named + u"\n\nBacktrace:\n"_s), qPrintable(text.left(200)));
        QVERIFY(text.count(u'\n') > 4);
    }
};

#include "support/TestMain.h"
TEST_GUILESS_MAIN(CrashReportsTest)
#include "CrashReportsTest.moc"
