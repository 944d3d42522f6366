// Pane pictures: twelve files in table order with one line each, the window
// put back afterwards, and no line for a picture that could not be written.
#include <chrono>

#include <QDir>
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
};

QTEST_MAIN(PaneShotsTest)
#include "PaneShotsTest.moc"
