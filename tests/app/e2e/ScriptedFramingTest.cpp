// Rolls of scans whose film types are left to the guess, as a new user
// exports them from one command line: each export is its picture cut to
// itself, not inverted where it is a print, and the bare light of a light
// table moves no colour.
#include <QDir>
#include <QImage>
#include <QRectF>
#include <QTest>

#include "PictureMatch.h"
#include "ReportParser.h"
#include "ScriptedRun.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// Why an export is not its picture cut to itself: larger than the picture
// by more than `slack` pixels, or under 97 % of it, on a side; empty when it
// is.
QString sizeProblem(const QString& name, const QImage& image, const QRect& picture, int slack) {
    const bool within = image.width() <= picture.width() + slack && image.height() <= picture.height() + slack;
    const bool most = image.width() >= 0.97 * picture.width() && image.height() >= 0.97 * picture.height();
    if (within && most)
        return {};
    return u"%1: %2 × %3 of a %4 × %5 picture"_s.arg(name)
        .arg(image.width())
        .arg(image.height())
        .arg(picture.width())
        .arg(picture.height());
}

}  // namespace

class ScriptedFramingTest : public QObject {
    Q_OBJECT

  private slots:
    // Each frame of a roll exports as its picture cut to itself:
    // - a roll without a holder, the film's rebate reaching the scans' edges
    //   (a scanner cropped to the strip), with a black-and-white landscape
    //   whose bright sky is dense on the negative, sky and all, with no
    //   rebate round it;
    // - a holder that lets some light through, on a light table, and a strip
    //   whose next frame touches this one past the film gap, their film
    //   types left to the guess: the photo as a positive, with neither the
    //   holder, the bare light nor the next frame;
    // - 35 mm strips showing their sprocket holes and a picture with a black
    //   band across it in a holder, left to the guess: the photo, without the
    //   holes, rebates or holder; a grey print with its white border: the
    //   photo, not inverted.
    void rollsAreCutToTheirPictures_data() {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<bool>("typed");     // the true film types given, not guessed
        QTest::addColumn<int>("slack");      // pixels an export may be larger than its picture
        QTest::addColumn<bool>("positives"); // each export checked against its photo
        QTest::newRow("a strip without a holder") << u"c,b,b,s"_s << true << 0 << false;
        QTest::newRow("colour negatives held and touching") << u"c+light,c+touching"_s << false << 2 << true;
        QTest::newRow("black-and-white negatives held and touching") << u"b+light,b+touching"_s << false << 2 << true;
        QTest::newRow("strips showing their sprocket holes") << u"c+holes,b+holes"_s << false << 2 << true;
        QTest::newRow("a black band across the picture, in a holder") << u"c+band"_s << false << 2 << true;
        // A black-and-white negative's clear band prints black and sets the
        // print's black point, lifting the rest of it away from the photo's
        // tones: only its cut is checked (left a positive, it keeps its
        // holder).
        QTest::newRow("a black band across a black-and-white picture") << u"b+band,b+band"_s << false << 2 << false;
        // A print's white border may stay (it is cropped by hand); the
        // picture must not be inverted.
        QTest::newRow("grey prints with their white border") << u"p,p"_s << false << 120 << true;
    }
    void rollsAreCutToTheirPictures() {
        QFETCH(QString, kinds);
        QFETCH(bool, typed);
        QFETCH(int, slack);
        QFETCH(bool, positives);
        ScriptedRun run;
        const QString roll = run.path(u"Strip"_s);
        REQUIRE_TEST_ROLL(kinds, roll);
        if (typed)
            QCOMPARE(TestRoll::writeFilmTypes(roll), QString());
        const QString out = run.path(u"out"_s);
        const RunResult result = run.run({u"--open"_s, roll, u"--select-all"_s, u"1"_s, u"--export-to"_s, out,
                                          u"--screenshot"_s, run.path(u"s.png"_s)});
        ReportParser::verifyPasses(result, Expectations{});
        const QList<TestRoll::Frame> made = TestRoll::frames(roll);
        const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written.size(), made.size());
        for (qsizetype i = 0; i < made.size(); ++i) {
            const QString path = QDir(out).filePath(written[i]);
            const QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(written[i]));
            const QString size = sizeProblem(written[i], image, made[i].picture, slack);
            QVERIFY2(size.isEmpty(), qPrintable(size));
            if (!positives)
                continue;
            const bool colour = made[i].film == u"colorNegative"_s || made[i].film == u"slide"_s;
            const QString problem =
                PictureMatch::exportProblem(path, made[i].photo, made[i].size, made[i].picture, colour);
            QVERIFY2(problem.isEmpty(), qPrintable(written[i] + u": "_s + problem));
        }
    }

    // A black-and-white roll read from its scanner's files without a
    // profile, whose first frame is black in the scene along its left fifth
    // (thin on the negative, near its base), or along its top and bottom
    // fifths (a letterbox: its clear film runs on into the rebate as a
    // print's white runs on into its border). Read so, that frame alone
    // passes for a print, but no surer than the others pass for negatives,
    // so the roll's own film rights it and it exports as a positive of its
    // photo, as its neighbours do. Its black prints black: the rest of it
    // is read against the photo.
    void aFrameThatPassesForAPrintTakesItsRollsFilm_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QRectF>("part");  // what of the picture is read, as shares of it
        QTest::newRow("black along its left fifth") << u"b+dark"_s << QRectF(0.25, 0, 0.75, 1);
        QTest::newRow("letterboxed") << u"b+letterbox"_s << QRectF(0, 0.3, 1, 0.4);
    }
    void aFrameThatPassesForAPrintTakesItsRollsFilm() {
        QFETCH(QString, first);
        QFETCH(QRectF, part);
        ScriptedRun run;
        const QString roll = run.path(u"Roll"_s);
        REQUIRE_TEST_ROLL(first + u",b+light,b+touching,b+holes"_s, roll);
        const QString out = run.path(u"out"_s);
        const RunResult result = run.run({u"--open"_s, roll, u"--select-all"_s, u"1"_s, u"--export-to"_s, out});
        ReportParser::verifyPasses(result, Expectations{});
        const QList<TestRoll::Frame> made = TestRoll::frames(roll);
        const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
        QCOMPARE(written.size(), made.size());
        for (qsizetype i = 0; i < made.size(); ++i) {
            const QString path = QDir(out).filePath(written[i]);
            if (i > 0) {
                const QString problem = PictureMatch::exportProblem(path, made[i].photo, made[i].size, made[i].picture,
                                                                    false);
                QVERIFY2(problem.isEmpty(), qPrintable(written[i] + u": "_s + problem));
                continue;
            }
            const QImage exported(path);
            QVERIFY2(!exported.isNull(), qPrintable(written[i]));
            const QImage picture = PictureMatch::photoPart(exported, made[i].size, made[i].picture);
            const QImage photo(made[i].photo);
            QVERIFY(!photo.isNull());
            const auto partOf = [&part](const QImage& image) {
                const QSizeF size = image.size();
                return image.copy(QRectF(part.x() * size.width(), part.y() * size.height(),
                                         part.width() * size.width(), part.height() * size.height())
                                      .toRect());
            };
            const PictureMatch::Score score = PictureMatch::compare(partOf(picture), partOf(photo));
            qInfo().noquote() << written[i] << u"past its black:"_s << PictureMatch::describe(score);
            const QString problem = PictureMatch::greyProblem(score);
            QVERIFY2(problem.isEmpty(), qPrintable(written[i] + u": "_s + problem));
        }
    }

    // The same colour negative in a plain holder and in a holder on a light
    // table, its film type left to the guess: the bare light round it moves
    // no colour, so the two exports of its picture match within 1 CIEDE2000.
    void aLightTableMovesNoColour() {
        bool skip = false;
        QString problem;
        const auto exported = [&skip, &problem](const QString& kinds) -> QImage {
            ScriptedRun run;
            const QString roll = run.path(u"Roll"_s);
            problem = TestRoll::make(kinds, roll, &skip);
            if (!problem.isEmpty())
                return {};
            const QString out = run.path(u"out"_s);
            const RunResult result = run.run({u"--open"_s, roll, u"--select-all"_s, u"1"_s, u"--export-to"_s, out});
            ReportParser::verifyPasses(result, Expectations{});
            const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
            return written.size() == 1 ? QImage(QDir(out).filePath(written.first())) : QImage();
        };
        const QImage held = exported(u"c+holder"_s);
        if (skip)
            QSKIP(qPrintable(problem));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const QImage lit = exported(u"c+light"_s);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY(!held.isNull() && !lit.isNull());
        const PictureMatch::Score score = PictureMatch::compare(lit, held);
        qInfo().noquote() << u"light table against plain holder:"_s << PictureMatch::describe(score);
        QVERIFY2(score.meanDeltaE < 1.0, qPrintable(PictureMatch::describe(score)));
    }
};

#include "support/TestMain.h"
TEST_MAIN(ScriptedFramingTest)
#include "ScriptedFramingTest.moc"
