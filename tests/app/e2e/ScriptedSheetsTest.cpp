// The sheets a scripted run opens, seen in its final picture: the window
// dimmed behind them and the sheet drawn undimmed at its place. The roll
// details are hosted at 480 × 700 points, centred over the window.
#include <cstdlib>

#include <QImage>
#include <QTest>

#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// Whether `shot` shows `plain` behind the sheet shade: black at a quarter
// opacity over it.
bool dimmed(QRgb plain, QRgb shot) {
    auto near = [](int under, int over) { return std::abs(under * 191 / 255 - over) <= 3; };
    return near(qRed(plain), qRed(shot)) && near(qGreen(plain), qGreen(shot)) && near(qBlue(plain), qBlue(shot));
}

// The share of the pixels inside (or outside) `area` that are not the
// plain picture dimmed.
double undimmedShare(const QImage& plain, const QImage& shot, const QRect& area, bool inside) {
    qint64 undimmed = 0;
    qint64 all = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            if (area.contains(x, y) != inside)
                continue;
            ++all;
            if (!dimmed(plain.pixel(x, y), shot.pixel(x, y)))
                ++undimmed;
        }
    return all ? double(undimmed) / double(all) : 0;
}

}  // namespace

class ScriptedSheetsTest : public QObject {
    Q_OBJECT

    QImage plain_;

    // The final picture of a run over the test roll with these options.
    QImage picture(const QStringList& options) {
        ScriptedRun run;
        const QString roll = run.path(u"Roll"_s);
        bool skip = false;
        const QString problem = TestRoll::make(u"c,b"_s, roll, &skip);
        if (skip)
            return {};
        const QString file = run.path(u"s.png"_s);
        const RunResult result = run.run(QStringList{u"--open"_s, roll} + options + QStringList{u"--screenshot"_s, file});
        ReportParser::verifyPasses(result, Expectations{});
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }

  private slots:
    void initTestCase() {
        ScriptedRun run;
        bool skip = false;
        const QString problem = TestRoll::make(u"c,b"_s, run.path(u"probe"_s), &skip);
        if (skip)
            QSKIP(qPrintable(problem));
        plain_ = picture({});
        QVERIFY(!plain_.isNull());
    }

    void theRollDetailsAreUndimmedAtTheirPlace() {
        const QImage shot = picture({u"--show-roll-details"_s, u"1"_s});
        QCOMPARE(shot.size(), plain_.size());
        const QRect sheet(QPoint((shot.width() - 480) / 2, (shot.height() - 700) / 2), QSize(480, 700));
        // Inside: the sheet; outside: the window under the shade.
        QVERIFY2(undimmedShare(plain_, shot, sheet.adjusted(4, 4, -4, -4), true) > 0.9,
                 qPrintable(QString::number(undimmedShare(plain_, shot, sheet, true))));
        QVERIFY2(undimmedShare(plain_, shot, sheet.adjusted(-4, -4, 4, 4), false) < 0.05,
                 qPrintable(QString::number(undimmedShare(plain_, shot, sheet, false))));
    }

    void theExportSheetIsShown() {
        const QImage shot = picture({u"--show-export"_s, u"1"_s});
        QCOMPARE(shot.size(), plain_.size());
        // The corners are the window under the shade; the middle is the
        // sheet.
        const QRect middle(QPoint(shot.width() / 2 - 40, shot.height() / 2 - 40), QSize(80, 80));
        const QRect corners(QPoint(0, 0), QSize(shot.width() / 6, shot.height() / 8));
        QVERIFY(undimmedShare(plain_, shot, corners, true) < 0.02);
        QVERIFY(undimmedShare(plain_, shot, corners.translated(shot.width() - corners.width(), 0), true) < 0.02);
        QVERIFY(undimmedShare(plain_, shot, middle, true) > 0.5);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedSheetsTest)
#include "ScriptedSheetsTest.moc"
