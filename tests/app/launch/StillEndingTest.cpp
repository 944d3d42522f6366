/*
 * Checks two decisions made when a launch is held up: whether anyone is there to close a box, and
 * what is told when no one is. The first goes row by row through pairs of platform name and
 * options, parsed as a real command line would be. The second runs the unattended path with
 * standard error diverted into a temporary file, then compares the exit status, the time taken,
 * the open windows and the exact sentence.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QTest>

#include "app/launch/StillEnding.h"
#include "app/scripted/LaunchOptions.h"

using namespace Qt::StringLiterals;

namespace {

// What `write` puts on standard error.
QByteArray standardErrorOf(const std::function<void()>& write) {
    QTemporaryFile file;
    if (!file.open())
        return "(no file)";
    // Text buffered before the switch has to leave for the real standard error first, or it would
    // be captured as if `write` had printed it.
    std::fflush(stderr);
    // The duplicate is the only way back to the real standard error once dup2 has replaced the
    // descriptor.
    const int kept = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    write();
    // What `write` left in the buffer must reach the file before the descriptor is put back.
    std::fflush(stderr);
    ::dup2(kept, STDERR_FILENO);
    ::close(kept);
    // A second QFile, opened by name, reads from the start; the first handle's position stands
    // after the text just written. The temporary file still exists here, as it is removed only
    // when `file` is destroyed.
    QFile written(file.fileName());
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray("(unreadable)");
}

}  // namespace

class StillEndingTest : public QObject {
    Q_OBJECT

private slots:
    // A box waits for someone to close it: a scripted run that ends by
    // itself, and a run on a platform that shows no screen, have no one.
    void whoIsThereToCloseABox_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("unattended");
        QTest::newRow("a screen, no options") << u"xcb"_s << QStringList{} << false;
        QTest::newRow("a screen, a roll left open") << u"wayland"_s << QStringList{u"--open"_s, u"/r"_s} << false;
        QTest::newRow("no screen") << u"offscreen"_s << QStringList{} << true;
        QTest::newRow("the minimal platform") << u"minimal"_s << QStringList{} << true;
        QTest::newRow("a picture, then quit")
            << u"xcb"_s << QStringList{u"--open"_s, u"/r"_s, u"--screenshot"_s, u"/s.png"_s} << true;
        QTest::newRow("an export, then quit")
            << u"xcb"_s << QStringList{u"--open"_s, u"/r"_s, u"--export-to"_s, u"/out"_s} << true;
        QTest::newRow("a test that ends the run") << u"xcb"_s << QStringList{u"--film-type-test"_s, u"c"_s} << true;
    }
    void whoIsThereToCloseABox() {
        QFETCH(QString, platform);
        QFETCH(QStringList, options);
        QFETCH(bool, unattended);
        QProcessEnvironment env;
        env.insert(u"CORVEL_DEV"_s, u"1"_s);
        const LaunchOptions launch = LaunchOptions::parse(QStringList{u"orvane"_s} + options, env);
        QCOMPARE(StillEnding::unattended(launch, platform), unattended);
    }

    // With no one there, the sentence goes to standard error and the launch
    // ends with status 1 at once, showing no window.
    void unattendedItIsPrintedAndTheLaunchEnds() {
        QElapsedTimer took;
        took.start();
        int status = 0;
        const QByteArray printed = standardErrorOf([&] { status = StillEnding::tell(4242, true); });
        QCOMPARE(status, 1);
        // The bound is in milliseconds and catches a call that waits for someone instead of
        // returning.
        QCOMPARE_LT(took.elapsed(), 2000);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QCOMPARE(QString::fromUtf8(printed),
                 u"Orvane can\u2019t open yet: the Orvane that was quit is still ending (process 4242). Open Orvane "
                 u"again in a moment; if this keeps happening, end that process.\n"_s);
        // With 0 for the process number, the sentence must not name a process.
        QVERIFY(!StillEnding::sentence(0).contains(u"process 0"_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(StillEndingTest)
#include "StillEndingTest.moc"
