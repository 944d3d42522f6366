// Film-type votes of a roll's frames and its film stock, a frame taking the
// engine's guess, the frames the colour lock reaches, and the defaults keys
// and stored choices of the roll locks.
#include <QSettings>
#include <QTest>

#include "StoreTestAccess.h"
#include "app/services/AppDefaults.h"
#include "client/Engine.h"
#include "support/StoreFixture.h"
#include "OptionalMetaTypes.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmGuess;
using CorvelCore::FilmType;

namespace {

// Letters other than b, s and p fall through to colour negative, so "n" has no case of its own,
// and a mistyped letter in a spec becomes a negative without any failure.
FilmType typeOf(QChar letter) {
    switch (letter.unicode()) {
    case 'b':
        return FilmType::blackAndWhite;
    case 's':
        return FilmType::slide;
    case 'p':
        return FilmType::positive;
    default:
        return FilmType::colorNegative;
    }
}

// Frames from a spec such as "n n n n s s! nc": a film type letter (n colour
// negative, b black and white, s slide, p positive), "!" for a sure guess,
// "c" for confirmed settings of that type. Files are "f<n>.<extension>".
std::shared_ptr<Roll> rollFrom(const QString& folder, const QString& spec, const QString& extension = u"nef"_s) {
    auto roll = std::make_shared<Roll>(folder);
    FrameList frames;
    int number = 0;
    for (const QString& token : spec.split(u' ', Qt::SkipEmptyParts)) {
        // Counted up before use, so the first token becomes frame 1 and file "f1"; the frame at
        // index i has number i + 1, which the expected lists in theColorLockFrames rely on.
        ++number;
        CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
        settings.filmType = typeOf(token.at(0));
        const bool confirmed = token.contains(u'c');
        auto frame = std::make_shared<Frame>(folder + u"/f%1.%2"_s.arg(number).arg(extension), number, settings,
                                             confirmed);
        // A confirmed frame is left without a guess, so what it votes can come only from the film
        // type in its settings.
        if (!confirmed)
            frame->setGuess(FilmGuess{settings.filmType, token.contains(u'!')});
        frames.push_back(frame);
    }
    roll->setFrames(std::move(frames));
    return roll;
}

// The same spec as bare votes, without frames. Confirmed counts as sure here: "s nc" gives an
// unsure slide and a sure negative.
std::vector<FilmGuess> votesOf(const QString& spec) {
    std::vector<FilmGuess> votes;
    for (const QString& token : spec.split(u' ', Qt::SkipEmptyParts))
        votes.push_back(FilmGuess{typeOf(token.at(0)), token.contains(u'!') || token.contains(u'c')});
    return votes;
}

}  // namespace

// Lets FilmType be a column of takingAGuess_data. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace above and before the first use in the class.
Q_DECLARE_METATYPE(CorvelCore::FilmType)

class FilmVotesTest : public QObject {
    Q_OBJECT

  private slots:
    // The rows pin down when a majority is strong enough. Three agreeing frames give no vote, yet
    // three of four do (the "s s s n" row), so the number of voters counts as well as their share.
    void theRollVote_data() {
        QTest::addColumn<QString>("frames");
        QTest::addColumn<std::optional<FilmType>>("vote");
        QTest::newRow("three negatives") << u"n n n"_s << std::optional<FilmType>();
        // Four of six, about 67 percent, carries the vote; in the next row four of seven, about 57
        // percent, does not.
        QTest::newRow("four negatives, two unsure slides") << u"n n n n s s"_s << std::optional(FilmType::colorNegative);
        QTest::newRow("four negatives, three slides") << u"n n n n s s s"_s << std::optional<FilmType>();
        // Five of six is a larger share than the four of six that passes above; the vote fails
        // because the one dissenting frame is sure.
        QTest::newRow("five negatives, one sure slide") << u"n n n n n s!"_s << std::optional<FilmType>();
        // Differs from the next row only in the negative being confirmed, which is enough to turn
        // a slide vote into none.
        QTest::newRow("three slides, one confirmed negative") << u"s s s nc"_s << std::optional<FilmType>();
        QTest::newRow("three slides, one unsure negative") << u"s s s n"_s << std::optional(FilmType::slide);
        // Were the confirmed frame left out, five agreeing negatives would remain; no vote here
        // shows that it takes part and blocks like a sure guess.
        QTest::newRow("confirmed slides vote sure") << u"n n n n n sc"_s << std::optional<FilmType>();
    }
    void theRollVote() {
        QFETCH(QString, frames);
        QFETCH(std::optional<FilmType>, vote);
        QCOMPARE(RollStore::rollVote(votesOf(frames)), vote);
        // The same row again through real frames, so that collecting votes from a roll must give
        // the result of the bare list.
        QCOMPARE(RollStore::rollVote(*rollFrom(u"/films/roll"_s, frames)), vote);
    }

    void unreadableFramesAndOtherRollsDontVote() {
        const std::shared_ptr<Roll> roll = rollFrom(u"/films/roll"_s, u"n n n n s!"_s);
        QCOMPARE(RollStore::rollVote(*roll), std::nullopt);
        // Takes the sure slide out of the count, which leaves four negatives that agree.
        roll->frames().back()->setUnreadable(u"Damaged."_s);
        QCOMPARE(RollStore::rollVote(*roll), std::optional(FilmType::colorNegative));
        // The frames stay as they were, so losing the vote now comes from the project ID alone.
        roll->setProjectID(u"7"_s);
        QCOMPARE(RollStore::rollVote(*roll), std::nullopt);
    }

    void theVoteMovesUnsureFramesWithoutUndoOrSave() {
        StoreFixture fixture;
        RollStore& store = fixture.store();
        store.reportCatalogFailures();
        const std::shared_ptr<Roll> roll = rollFrom(fixture.path(u"roll"_s), u"n n n n s s"_s);
        store.setRoll(roll);
        StoreTestAccess::applyRollVote(store, roll, false);
        // The thumbnails are made by jobs, so the render count below is final only once these are
        // done.
        fixture.jobs.waitForIdle();
        for (const std::shared_ptr<Frame>& frame : roll->frames()) {
            QCOMPARE(frame->settings().filmType, FilmType::colorNegative);
            QCOMPARE(frame->settingsConfirmed(), false);
            QCOMPARE(frame->userEdited(), false);
            QCOMPARE(frame->unsaved(), false);
        }
        // Only the frames the vote moved carry a voted type. Frame 1 already was a colour negative
        // by its own guess and keeps none.
        QCOMPARE(roll->frames()[4]->rollVotedType(), std::optional(FilmType::colorNegative));
        QCOMPARE(roll->frames()[5]->rollVotedType(), std::optional(FilmType::colorNegative));
        QCOMPARE(roll->frames()[0]->rollVotedType(), std::nullopt);
        // The two moved frames got new thumbnails; nothing reached the catalogue.
        QCOMPARE(fixture.engine.calls().renderPreview, 2);
        QCOMPARE(store.catalogProblem(), std::nullopt);
        QVERIFY(store.pendingSaves().empty());
    }

    void theStockVote() {
        // TIFF scans never count against the stock a folder names.
        const std::shared_ptr<Roll> tiffs = rollFrom(u"/films/Velvia 50 Alps"_s, u"n! n! n! n!"_s, u"tif"_s);
        QCOMPARE(RollStore::stockVote(*tiffs), std::optional(FilmType::slide));
        // The same folder name with another extension: here a single sure negative is enough to
        // cancel the stock, where four did not for TIFF.
        const std::shared_ptr<Roll> raws = rollFrom(u"/films/Velvia 50 Alps"_s, u"s s n!"_s);
        QCOMPARE(RollStore::stockVote(*raws), std::nullopt);
        // The stock is no majority vote: two unsure negatives against one slide still leave the
        // folder's slide stock standing.
        const std::shared_ptr<Roll> unsure = rollFrom(u"/films/Velvia 50 Alps"_s, u"s n n"_s);
        QCOMPARE(RollStore::stockVote(*unsure), std::optional(FilmType::slide));
        QCOMPARE(RollStore::stockVote(*rollFrom(u"/films/Holiday"_s, u"n n"_s)), std::nullopt);
    }

    // The first two columns are the input, the last two the state expected afterwards. Each row
    // starts from a slide frame with a slide vote and takes a colour negative guess, so a kept
    // value and a replaced one can be told apart.
    void takingAGuess_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("sure");
        QTest::addColumn<std::optional<FilmType>>("voted");
        QTest::addColumn<FilmType>("type");
        QTest::newRow("sure guess drops the vote") << false << true << std::optional<FilmType>() << FilmType::colorNegative;
        QTest::newRow("unsure guess keeps the vote") << false << false << std::optional(FilmType::slide) << FilmType::slide;
        QTest::newRow("confirmed frame keeps everything") << true << true << std::optional(FilmType::slide) << FilmType::slide;
    }
    void takingAGuess() {
        QFETCH(bool, confirmed);
        QFETCH(bool, sure);
        QFETCH(std::optional<FilmType>, voted);
        QFETCH(FilmType, type);
        StoreFixture fixture;
        CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
        settings.filmType = FilmType::slide;
        Frame frame(fixture.path(u"f1.nef"_s), 1, settings, confirmed);
        frame.setRollVotedType(FilmType::slide);
        StoreTestAccess::takeGuess(fixture.store(), FilmGuess{FilmType::colorNegative, sure}, frame);
        // The guess is stored in all three rows, even for the confirmed frame; only the voted type
        // and the film type depend on the row.
        QCOMPARE(frame.guess().has_value(), true);
        QCOMPARE(frame.guess()->sure, sure);
        QCOMPARE(frame.rollVotedType(), voted);
        QCOMPARE(frame.settings().filmType, type);
        QCOMPARE(frame.settingsConfirmed(), confirmed);
    }

    void takingAnOrientation() {
        StoreFixture fixture;
        Frame unconfirmed(fixture.path(u"f1.nef"_s), 1, CorvelCore::defaultSettings(), false);
        StoreTestAccess::takeOrientation(fixture.store(), CorvelCore::Orientation{3, true, false}, unconfirmed);
        QCOMPARE(int{unconfirmed.settings().orientation.quarterTurns}, 3);
        // Taking no orientation resets the frame to upright instead of leaving the three quarter
        // turns from the call before.
        StoreTestAccess::takeOrientation(fixture.store(), std::nullopt, unconfirmed);
        QCOMPARE(int{unconfirmed.settings().orientation.quarterTurns}, 0);
        QCOMPARE(unconfirmed.settings().orientation.flipHorizontal, false);
        Frame confirmed(fixture.path(u"f2.nef"_s), 2, CorvelCore::defaultSettings(), true);
        // A confirmed frame keeps its own orientation, so the quarter turn offered here is
        // ignored.
        StoreTestAccess::takeOrientation(fixture.store(), CorvelCore::Orientation{1, false, false}, confirmed);
        QCOMPARE(int{confirmed.settings().orientation.quarterTurns}, 0);
    }

    void theColorLockFrames() {
        const auto numbers = [](const FrameList& frames) {
            QList<int> out;
            for (const std::shared_ptr<Frame>& frame : frames)
                out << frame->number();
            return out;
        };
        // Frames 1, 2 and 4 are negatives and frame 3 is a slide, which must stay out of both
        // results below.
        const std::shared_ptr<Roll> mixed = rollFrom(u"/films/roll"_s, u"n n s n"_s);
        CorvelCore::ConversionSettings old = mixed->frames()[0]->settings();
        old.processVersion = 1;
        mixed->frames()[0]->setSettings(old);
        CorvelCore::ConversionSettings current = mixed->frames()[1]->settings();
        current.processVersion = 3;
        mixed->frames()[1]->setSettings(current);
        mixed->frames()[3]->setSettings(old);
        // With process versions 1, 3 and 1 among the negatives, the lock reaches only frame 2.
        // Once that is set back to 1 as well, no newer negative is left and it reaches all three.
        QCOMPARE(numbers(RollStore::colorLockFrames(*mixed)), QList<int>{2});
        mixed->frames()[1]->setSettings(old);
        QCOMPARE(numbers(RollStore::colorLockFrames(*mixed)), (QList<int>{1, 2, 4}));
        QCOMPARE(numbers(RollStore::colorLockFrames(*rollFrom(u"/films/roll"_s, u"s b"_s))), QList<int>{});
    }

    // A roll with a catalogue ID is keyed by it, one without by its folder. The path is cleaned
    // first: "/films/other/../roll two/" loses the detour and the trailing slash, so different
    // spellings of a folder share one choice.
    void rollLockKeys() {
        Roll catalogued(u"/films/roll"_s);
        catalogued.setCatalogID(u"42"_s);
        QCOMPARE(RollStore::rollLockKey(catalogued, u"color"_s), u"rollLock.color.42"_s);
        Roll browsed(u"/films/other/../roll two/"_s);
        QCOMPARE(RollStore::rollLockKey(browsed, u"contrast"_s), u"rollLock.contrast./films/roll two"_s);
    }

    void storedLockChoicesAfterARestart() {
        StoreFixture fixture;
        Roll roll(fixture.path(u"roll"_s));
        roll.setCatalogID(u"9"_s);
        {
            // As the file reads back after a restart: text, not bools.
            QSettings file(AppDefaults::storeFile(), QSettings::IniFormat);
            // The text "false" has to be read as a refusal, while text that is neither true nor
            // false, and a key that is absent, both fall back to wanted.
            file.setValue(RollStore::rollLockKey(roll, u"color"_s), u"false"_s);
            file.setValue(RollStore::rollLockKey(roll, u"contrast"_s), u"sometimes"_s);
            file.remove(RollStore::rollLockKey(roll, u"contrast.own"_s));
            file.sync();
        }
        // The values were written through a separate QSettings object, so the application's store
        // is synced before it is asked for them.
        AppDefaults::store().sync();
        QCOMPARE(RollStore::rollLockWanted(roll, u"color"_s), false);
        QCOMPARE(RollStore::rollLockWanted(roll, u"contrast"_s), true);
        QCOMPARE(RollStore::rollLockWanted(roll, u"contrast.own"_s), true);
        // A choice made in the running session is a real bool and has to be understood just like
        // the stored text.
        AppDefaults::store().setValue(RollStore::rollLockKey(roll, u"contrast"_s), false);
        QCOMPARE(RollStore::rollLockWanted(roll, u"contrast"_s), false);
    }
};

#include "support/TestMain.h"
// The Q_OBJECT class is defined in this source file, so its moc output is included at the end,
// after the full class definition.
TEST_MAIN(FilmVotesTest)
#include "FilmVotesTest.moc"
