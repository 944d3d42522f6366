// Pane pictures: twelve files in table order with one line each, the window
// put back afterwards, and no line for a picture that could not be written.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "HarnessWindow.h"
#include "app/harness/PaneShots.h"
#include "app/scripted/ReportLines.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Runs the pictures to their end on the fixture's clock, letting the window
// settle between the clock's steps.
void runToEnd(HarnessWindow& w, AppMode mode, const QString& folder, bool events = true) {
    RunContext context(w.fixture.clock);
    RunTask<> task = PaneShots::run(context, w.layout, mode, folder);
    task.start();
    for (int step = 0; step < 400 && !task.done(); ++step) {
        if (events)
            QCoreApplication::processEvents();
        w.fixture.clock.advance(100ms);
    }
    QVERIFY(task.done());
}

// The locked-folder check runs in a process of its own, started with this
// option and the folder: when the test runs as root, that process is started
// as the user "nobody", since root writes anywhere.
constexpr char lockedOption[] = "--locked-folder";

int lockedFolderRun(int argc, char** argv, const QString& folder) {
    if (::geteuid() == 0)
        return 250;  // root writes anywhere: the check would prove nothing
    QTemporaryDir home;
    if (!home.isValid())
        return 251;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        qputenv(name, QFile::encodeName(home.filePath(QString::fromLatin1(name))));
    QApplication app(argc, argv);
    HarnessWindow w;
    ReportLines::Capture lines;
    RunContext context(w.fixture.clock);
    RunTask<> task = PaneShots::run(context, w.layout, AppMode::Edit, folder);
    task.start();
    for (int step = 0; step < 400 && !task.done(); ++step) {
        QCoreApplication::processEvents();
        w.fixture.clock.advance(100ms);
    }
    if (!task.done())
        return 252;
    if (!lines.lines().isEmpty())
        return 253;
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty() ? 0 : 254;
}

QStringList expectedNames(const QString& mode) {
    QStringList names;
    for (const int width : {1200, 1440, 1720})
        for (const QString& arrangement : {u"open"_s, u"collapsed"_s, u"sidebar-collapsed"_s, u"right-collapsed"_s})
            names << u"%1-%2-%3.png"_s.arg(mode).arg(width).arg(arrangement);
    return names;
}

}  // namespace

class PaneShotsTest : public QObject {
    Q_OBJECT

private slots:
    void fileNamesCarryTheModeAndTheTableWidth() {
        QCOMPARE(PaneShots::fileName(AppMode::Edit, 1440, PaneShots::arrangements[2]),
                 u"edit-1440-sidebar-collapsed.png"_s);
        QCOMPARE(PaneShots::fileName(AppMode::Capture, 1200, PaneShots::arrangements[0]), u"capture-1200-open.png"_s);
    }

    void twelvePicturesInTableOrderThenTheWindowIsPutBack() {
        HarnessWindow w;
        PanelLayout hidden = w.layout.current();
        hidden.showSidebar = false;
        w.layout.setCurrent(hidden);
        w.window->resize(1300, 820);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"shots/edit"_s);

        ReportLines::Capture lines;
        runToEnd(w, AppMode::Edit, folder);

        const QStringList names = expectedNames(u"edit"_s);
        QCOMPARE(lines.lines().size(), 12);
        const QRegularExpression form(u"^PANESHOT (\\S+) window (\\d+x\\d+)$"_s);
        const QList<QSize> sizes{{1200, 800}, {1440, 900}, {1720, 1040}};
        for (int i = 0; i < 12; ++i) {
            const QRegularExpressionMatch match = form.match(lines.lines()[i]);
            QVERIFY2(match.hasMatch(), qPrintable(lines.lines()[i]));
            QCOMPARE(match.captured(1), names[i]);
            const QSize size = sizes[i / 4];
            QCOMPARE(match.captured(2), u"%1x%2"_s.arg(size.width()).arg(size.height()));
            const QImage picture(QDir(folder).filePath(names[i]), "PNG");
            QCOMPARE(picture.size(), size * w.window->devicePixelRatioF());
        }
        QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(written, sorted);
        // The panels did change between the pictures.
        QVERIFY(QImage(QDir(folder).filePath(names[0])) != QImage(QDir(folder).filePath(names[1])));

        QCOMPARE(w.window->size(), QSize(1440, 900));
        QVERIFY(w.layout.current().showSidebar);
        QVERIFY(w.layout.current().showInspector);
    }

    void theModeOnlyNamesTheFiles() {
        HarnessWindow w;
        QTemporaryDir dir;
        ReportLines::Capture lines;
        runToEnd(w, AppMode::Capture, dir.path());
        QCOMPARE(lines.lines().size(), 12);
        QVERIFY(lines.lines().first().startsWith(u"PANESHOT capture-1200-open.png "_s));
        QCOMPARE(w.window->mode(), AppMode::Edit);
    }

    void withoutAWindowNothingIsMade() {
        HarnessWindow w;
        w.window->hide();
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"never"_s);
        ReportLines::Capture lines;
        runToEnd(w, AppMode::Edit, folder);
        QVERIFY(lines.lines().isEmpty());
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A folder that cannot be made (its parent is a file), so that no user,
    // root included, can write the pictures.
    void aFolderThatCannotBeMadeGivesNoLines() {
        HarnessWindow w;
        QTemporaryDir dir;
        QFile file(dir.filePath(u"plain"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ReportLines::Capture lines;
        runToEnd(w, AppMode::Edit, dir.filePath(u"plain/shots"_s));
        QVERIFY(lines.lines().isEmpty());
        QCOMPARE(w.window->size(), QSize(1440, 900));
    }

    // A folder its user may not write (as "nobody" when the test is root).
    void aLockedFolderGivesNoLines() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"locked"_s);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"CORVEL_CATALOG_DIR"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList arguments{QCoreApplication::applicationFilePath(), QString::fromLatin1(lockedOption), folder};
        if (::geteuid() == 0)
            // As "nobody", still able to read (not write) everything, so that
            // a build tree in a private folder loads.
            child.start(u"setpriv"_s, QStringList{u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s,
                                                  u"--inh-caps=+dac_read_search"_s,
                                                  u"--ambient-caps=+dac_read_search"_s, u"--"_s} +
                                          arguments);
        else
            child.start(arguments.front(), arguments.mid(1));
        QVERIFY(child.waitForFinished(120'000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
};

#include "support/TestMain.h"
TEST_OWN_MAIN(PaneShotsTest) {
    if (argc == 3 && qstrcmp(argv[1], lockedOption) == 0)
        return lockedFolderRun(argc, argv, QFile::decodeName(argv[2]));
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PaneShotsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "PaneShotsTest.moc"
