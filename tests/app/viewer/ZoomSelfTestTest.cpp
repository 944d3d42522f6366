// The developer zoom self test, run in-process over a viewer in a window:
// every check passes over a readable frame, whose settings are as they were
// afterwards; without a photo the run writes only its one failure line.
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include "app/editing/EditingSetup.h"
#include "app/viewer/ViewerGestures.h"
#include "app/viewer/ViewerView.h"
#include "app/viewer/ZoomSelfTest.h"

using namespace Qt::StringLiterals;

namespace {

struct Outcome {
    QStringList lines;
    bool quit = false;
};

// The swipe's line, passed or not: its zoom, the zoom expected, and how far
// the picture moved after settling.
const QRegularExpression swipeLine(
    u"^ZOOMTEST (?:PASS|FAIL) a 41-event swipe: ×(\\d+\\.\\d{3}) \\(expected ×(\\d+\\.\\d{3})\\), moved "
    u"(\\d+\\.\\d{2}) pt after settling \\(-?\\d+\\.\\d{2} between events\\); per event \\d+\\.\\d{2} ms mean, "
    u"\\d+\\.\\d{2} ms max$"_s);

ZoomSelfTest::Hooks hooksFor(Outcome& outcome) {
    return {[&outcome](const QString& line) { outcome.lines << line; }, [&outcome] { outcome.quit = true; }};
}

}  // namespace

class ZoomSelfTestTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    void everyCheckPassesAndTheFrameIsLeftAsItWas() {
        EditingSetup setup(1);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* viewer = new ViewerView(setup.store, &window);
        column->addWidget(viewer);
        window.resize(480, 440);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const CorvelCore::ConversionSettings before = setup.store.frame()->settings();
        const bool edited = setup.store.frame()->userEdited();

        Outcome outcome;
        ZoomSelfTest::start(*viewer->gestures(), setup.store, hooksFor(outcome));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.quit, 120000);
        QCOMPARE(outcome.lines.size(), 35);
        QStringList failed;
        int swipes = 0;
        for (const QString& line : outcome.lines) {
            QVERIFY(line.startsWith(u"ZOOMTEST PASS "_s) || line.startsWith(u"ZOOMTEST FAIL "_s));
            // The swipe's time per event depends on the machine's load (speed
            // is judged in bench/); its zoom and where the picture settles
            // are judged here all the same.
            const QRegularExpressionMatch swipe = swipeLine.match(line);
            if (swipe.hasMatch()) {
                ++swipes;
                QCOMPARE(swipe.captured(1), swipe.captured(2));
                QVERIFY2(swipe.captured(3).toDouble() < 1.0, qPrintable(line));
                if (line.startsWith(u"ZOOMTEST FAIL"_s))
                    qInfo("%s", qPrintable(line));
                continue;
            }
            if (line.startsWith(u"ZOOMTEST FAIL"_s))
                failed << line;
        }
        QCOMPARE(swipes, 1);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
        QVERIFY(setup.store.frame()->settings() == before);
        QCOMPARE(setup.store.frame()->userEdited(), edited);
    }

    void withoutAPhotoOnlyOneLineIsWritten() {
        StoreFixture fixture;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* viewer = new ViewerView(fixture.store(), &window);
        column->addWidget(viewer);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Outcome outcome;
        ZoomSelfTest::start(*viewer->gestures(), fixture.store(), hooksFor(outcome));
        QTRY_VERIFY_WITH_TIMEOUT(outcome.quit, 30000);
        QCOMPARE(outcome.lines, QStringList{u"ZOOMTEST FAIL no photo"_s});
    }
};

#include "support/TestMain.h"
TEST_MAIN(ZoomSelfTestTest)
#include "ZoomSelfTestTest.moc"
