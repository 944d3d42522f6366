// The film-type harness over the fixture's store: the vote rules it checks,
// the runs that end after the checks without a roll, and whole runs over
// rolls whose guesses the fake engine gives, with what they put back.
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include <QDir>
#include <QTest>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/harness/FilmTypeTest.h"
#include "app/scripted/ReportLines.h"
#include "app/services/ThumbnailCache.h"
#include "support/StoreFixture.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using CorvelCore::FilmGuess;
using CorvelCore::FilmType;

namespace {

constexpr FilmType ftc = FilmType::colorNegative;
constexpr FilmType ftb = FilmType::blackAndWhite;
constexpr FilmType fts = FilmType::slide;

// The check lines without a roll, in the order they print.
const QStringList& stageOneLines() {
    static const QStringList lines{
        u"FILMTYPETEST PASS a one-film roll's unsure frame follows the roll"_s,
        u"FILMTYPETEST PASS a sure frame of another film means a mixed roll: no vote"_s,
        u"FILMTYPETEST PASS no clear majority: no vote"_s,
        u"FILMTYPETEST PASS fewer than four frames: no vote"_s,
        u"FILMTYPETEST PASS the roll's film (Kodak Ektar 100) settles unsure RAW guesses, not a sure frame's other "
        u"film (C-1)"_s,
        u"FILMTYPETEST PASS the thumbnail cache keeps an unsure guess unsure"_s,
        u"FILMTYPETEST PASS an unedited file's orientation tag is kept with its thumbnail, not in its key (S-10)"_s,
    };
    return lines;
}

// Runs the harness to its end, the background work finishing before each
// step of the clock.
QStringList ftRunHarness(StoreFixture& fixture, std::vector<FilmType> expected) {
    ReportLines::Capture lines;
    RunContext context(fixture.clock);
    RunTask<> task = FilmTypeTest::run(context, fixture.store(), std::move(expected));
    task.start();
    for (int step = 0; step < 4000 && !task.done(); ++step) {
        fixture.jobs.waitForIdle();
        fixture.clock.advance(50ms);
    }
    if (!task.done())
        return {u"the run did not end"_s};
    return lines.lines();
}

// What the harness must leave of each frame and of the roll.
struct FtKept {
    std::vector<std::optional<FilmGuess>> guesses;
    std::vector<CorvelCore::ConversionSettings> settings;
    std::vector<bool> confirmed;
    std::optional<FilmType> chosen;
    friend bool operator==(const FtKept&, const FtKept&) = default;

    explicit FtKept(const Roll& roll) : chosen(roll.chosenFilmType()) {
        for (const std::shared_ptr<Frame>& frame : roll.frames()) {
            guesses.push_back(frame->guess());
            settings.push_back(frame->settings());
            confirmed.push_back(frame->settingsConfirmed());
        }
    }
};

}  // namespace

class FilmTypeTestTest : public QObject {
    Q_OBJECT

  private slots:
    // The four lists of the vote checks, and the edges of the rule.
    void rollVoteRules_data() {
        QTest::addColumn<std::vector<FilmGuess>>("votes");
        QTest::addColumn<std::optional<FilmType>>("vote");
        const auto row = [](const char* name, std::vector<FilmGuess> votes, std::optional<FilmType> vote) {
            QTest::newRow(name) << votes << vote;
        };
        row("one film, an unsure other", {{ftc, true}, {ftc, true}, {ftc, false}, {ftc, true}, {ftc, true}, {ftb, false}},
            ftc);
        row("a sure other film", {{ftc, true}, {ftc, true}, {ftc, true}, {ftc, true}, {ftc, true}, {fts, true}},
            std::nullopt);
        row("no clear majority",
            {{ftc, true}, {ftb, true}, {fts, false}, {ftb, true}, {fts, true}, {ftb, true}, {ftb, true}, {fts, true}},
            std::nullopt);
        row("three frames", {{ftc, true}, {ftc, true}, {ftb, false}}, std::nullopt);
        row("exactly two thirds", {{ftb, true}, {ftb, true}, {ftb, true}, {ftb, true}, {fts, false}, {ftc, false}},
            ftb);
        row("just under two thirds", {{ftb, true}, {ftb, true}, {ftb, true}, {fts, false}, {ftc, false}},
            std::nullopt);
        row("four unsure of one film", {{fts, false}, {fts, false}, {fts, false}, {fts, false}}, fts);
    }
    void rollVoteRules() {
        QFETCH(std::vector<FilmGuess>, votes);
        QFETCH(std::optional<FilmType>, vote);
        QCOMPARE(RollStore::rollVote(votes), vote);
    }

    // Without a roll of one frame per letter (or of at least two frames)
    // the run ends after the checks that need no roll, with one failure.
    void endsAfterTheChecksWithoutARoll_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<std::vector<FilmType>>("expected");
        QTest::addColumn<QString>("last");
        QTest::newRow("no roll") << QStringList{} << std::vector{ftc, ftb, fts}
                                 << u"FILMTYPETEST FAIL the open roll has 3 frames (has 0)"_s;
        QTest::newRow("five frames, four letters")
            << QStringList{u"1.tif"_s, u"2.tif"_s, u"3.tif"_s, u"4.tif"_s, u"5.tif"_s} << std::vector{ftc, ftc, ftc, ftc}
            << u"FILMTYPETEST FAIL the open roll has 4 frames (has 5)"_s;
        QTest::newRow("one frame") << QStringList{u"1.tif"_s} << std::vector{ftc}
                                   << u"FILMTYPETEST FAIL the open roll has at least 2 frames (has 1)"_s;
    }
    void endsAfterTheChecksWithoutARoll() {
        QFETCH(QStringList, files);
        QFETCH(std::vector<FilmType>, expected);
        QFETCH(QString, last);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        if (!files.isEmpty()) {
            store.openFolder(fixture.makeRoll(u"roll"_s, files));
            fixture.jobs.waitForIdle();
            QVERIFY(store.roll());
        }
        const std::optional<FtKept> before =
            store.roll() ? std::optional(FtKept(*store.roll())) : std::nullopt;

        const QStringList lines = ftRunHarness(fixture, expected);
        QCOMPARE(lines, stageOneLines() + QStringList{last});
        // The cache fixture is gone, and a short roll is left alone.
        QVERIFY(QDir(ThumbnailCache::folder()).entryList({u"filmtypetest-*"_s}, QDir::Files).isEmpty());
        if (before)
            QVERIFY(FtKept(*store.roll()) == *before);
    }

    // Whole runs: every check passes and the frames and the roll end as the
    // second stage found them. Four TIFFs are outvoted by the frames; three
    // RAW files of a roll named for a colour negative by the stock.
    void aWholeRunPassesAndPutsBack_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<std::vector<FilmType>>("expected");
        QTest::addColumn<bool>("firstConfirmed");
        QTest::addColumn<QString>("moved");
        const QStringList four{u"a.tif"_s, u"b.tif"_s, u"c.tif"_s, u"d.tif"_s};
        const QStringList raw{u"a.NEF"_s, u"b.NEF"_s, u"c.NEF"_s};
        QTest::newRow("four TIFFs") << u"roll"_s << four << std::vector{ftc, ftc, ftb, fts} << false
                                    << u"(0 of 4; roll vote -)"_s;
        QTest::newRow("four TIFFs, the first confirmed")
            << u"roll"_s << four << std::vector{ftc, ftc, ftb, fts} << true << u"(0 of 4; roll vote -)"_s;
        QTest::newRow("three RAW files of an Ektar roll")
            << u"25-030_detroit_mp_ektar100"_s << raw << std::vector{ftc, ftb, fts} << false
            << u"(0 of 3; roll vote -)"_s;
    }
    void aWholeRunPassesAndPutsBack() {
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        QFETCH(std::vector<FilmType>, expected);
        QFETCH(bool, firstConfirmed);
        QFETCH(QString, moved);
        StoreFixture fixture;
        RollStore& store = fixture.store();
        const QString path = fixture.makeRoll(folder, files);
        for (qsizetype i = 0; i < files.size(); ++i)
            fixture.engine.setGuess(path + u'/' + files[i], FilmGuess{expected[static_cast<std::size_t>(i)], true});
        store.openFolder(path);
        fixture.jobs.waitForIdle();
        const std::shared_ptr<Roll> roll = store.roll();
        QVERIFY(roll && static_cast<qsizetype>(roll->frames().size()) == files.size());
        if (firstConfirmed)
            roll->frames().front()->setSettingsConfirmed(true);
        roll->setChosenFilmType(fts);
        for (int step = 0; step < 20; ++step) {
            fixture.jobs.waitForIdle();
            fixture.clock.advance(50ms);
        }
        const FtKept before(*roll);
        QVERIFY(before.guesses.front().has_value());

        const QStringList lines = ftRunHarness(fixture, expected);
        QVERIFY2(lines.filter(u"FILMTYPETEST FAIL"_s).isEmpty(), qPrintable(lines.join(u'\n')));
        QCOMPARE(lines.size(), 7 + 1 + files.size() + 1 + std::min<qsizetype>(files.size(), 3) + 4);
        QString guesses = u"FILMTYPETEST guesses"_s;
        for (qsizetype i = 0; i < files.size(); ++i)
            guesses += u' ' + files[i] + u'=' + (u"cbsp"_s)[static_cast<int>(expected[static_cast<std::size_t>(i)])];
        QVERIFY2(lines.contains(guesses), qPrintable(lines.join(u'\n')));
        QVERIFY2(lines.contains(u"FILMTYPETEST PASS the vote moved only unsure guesses "_s + moved),
                 qPrintable(lines.join(u'\n')));
        QVERIFY(FtKept(*roll) == before);
    }
};

#include "support/TestMain.h"
TEST_MAIN(FilmTypeTestTest)
#include "FilmTypeTestTest.moc"
