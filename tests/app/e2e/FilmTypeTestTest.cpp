// The film-type harness from a scripted run ("--film-type-test", which ends
// the program by itself) on a roll of two black-and-white negatives and two
// colour negatives: every check passes, the guesses line names each frame's
// film type as a sure guess, and the catalogue holds the same settings (film
// types and confirmed frames) after the run as before it.
//
// The roll's scans are TIFFs, and the guesser reads a TIFF by the tint of its
// brightest part (the film base of a negative). It reads it as a colour
// negative only when that base is clearly orange, surely so only when the
// picture's coolest tints stay orange too, as the made colour negatives'
// orange mask keeps them; and never as a slide, since a slide scanned to TIFF
// is already a positive picture. A TIFF never takes its roll's film-stock
// type either, so only a vote of at least four frames can outvote the odd
// frame of the one-film check.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "SavedSettings.h"
#include "TestRoll.h"

using namespace Qt::StringLiterals;

namespace {

// The roll's scans in roll order, as the roll tool wrote them.
QStringList madeFiles(const QString& roll) {
    QFile truth(roll + u"/truth.json"_s);
    if (!truth.open(QIODevice::ReadOnly))
        return {};
    QStringList files;
    for (const QJsonValue& frame : QJsonDocument::fromJson(truth.readAll()).object()[u"frames"_s].toArray())
        files << frame[u"file"_s].toString();
    files.sort();
    return files;
}

}  // namespace

class FilmTypeTestTest : public QObject {
    Q_OBJECT

  private slots:
    void everyCheckPassesAndTheCatalogueKeepsItsFilmTypes() {
        ScriptedRun run;
        const QString roll = run.path(u"Film types"_s);
        REQUIRE_TEST_ROLL(u"b,c,b,c"_s, roll);
        const QStringList files = madeFiles(roll);
        QCOMPARE(files.size(), 4);

        // A first run makes the roll a catalogue roll, as the harness finds it.
        const RunResult opened = run.run({u"--open"_s, roll, u"--screenshot"_s, run.path(u"opened.png"_s)});
        SavedSettings::verifyPasses(opened, Expectations{});
        const QMap<QString, QJsonObject> before = SavedSettings::byFile(run);

        const RunResult result = run.run({u"--open"_s, roll, u"--film-type-test"_s, u"b,c,b,c"_s});
        // No check may fail, and the program ends by itself.
        SavedSettings::verifyPasses(result, Expectations{});
        const QStringList lines = result.out.filter(QRegularExpression(u"^FILMTYPETEST "_s));
        // Seven checks without the roll, the guesses line, one check per
        // frame, the vote, three opened frames and four decisions.
        QCOMPARE(ReportParser::verdicts(result.out).size(), 7 + 4 + 1 + 3 + 4);
        QCOMPARE(lines.size(), 7 + 1 + 4 + 1 + 3 + 4);
        // The black-and-white frames, read from files without a profile as
        // sRGB, lie deeper under their base than a negative read as stored
        // can: their levels may be a print's, so their guesses are unsure.
        const QString guesses =
            u"FILMTYPETEST guesses %1=b? %2=c %3=b? %4=c"_s.arg(files[0], files[1], files[2], files[3]);
        QVERIFY2(lines.contains(guesses), qPrintable(lines.join(u'\n')));
        QVERIFY(lines.contains(u"FILMTYPETEST PASS after the thumbnails settle: b,c,b,c"_s));

        const QMap<QString, QJsonObject> after = SavedSettings::byFile(run);
        QCOMPARE(after.keys(), before.keys());
        for (auto saved = after.cbegin(); saved != after.cend(); ++saved)
            QVERIFY2(saved.value() == before.value(saved.key()),
                     qPrintable(saved.key() + u": "_s +
                                QString::fromUtf8(QJsonDocument(saved.value()).toJson(QJsonDocument::Compact))));
    }
};

#include "support/TestMain.h"
TEST_MAIN(FilmTypeTestTest)
#include "FilmTypeTestTest.moc"
