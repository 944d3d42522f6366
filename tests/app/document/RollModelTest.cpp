// Rolls and frames: the derived values of a roll, the analysis that belongs
// to a frame's settings, and which writes notify.
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "app/document/EarlyEdits.h"
#include "app/document/Roll.h"
#include "client/Engine.h"
#include "OptionalMetaTypes.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

using Types = std::vector<FilmType>;

// Builds on the default conversion settings, so the film type is the one setting in which frames
// made here differ.
std::shared_ptr<Frame> frameOf(const QString& file, int number, FilmType type) {
    CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
    settings.filmType = type;
    // The last argument marks the settings as confirmed. A film type given here therefore counts
    // as known at once, and a test that needs an undecided frame has to clear the flag itself.
    return std::make_shared<Frame>(file, number, settings, true);
}

// A loaded roll in a folder whose name names no film stock.
std::unique_ptr<Roll> rollOf(const Types& types, const QStringList& extensions = {}) {
    auto roll = std::make_unique<Roll>(u"/film/roll-a"_s);
    FrameList frames;
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The extension list may be shorter than the type list; positions past its end fall back
        // to "tif". Two types with {"nef"} give 1.nef and 2.tif.
        const QString extension = i < static_cast<std::size_t>(extensions.size())
                                      ? extensions.at(static_cast<qsizetype>(i))
                                      : u"tif"_s;
        // The index counts from 0, but file names and frame numbers count from 1: i = 0 gives
        // /film/roll-a/1.tif as frame 1.
        frames.push_back(frameOf(u"/film/roll-a/%1.%2"_s.arg(i + 1).arg(extension), static_cast<int>(i) + 1,
                                 types[i]));
    }
    roll->setFrames(frames);
    return roll;
}

}  // namespace

// The macro specializes a Qt template, so it has to stand at global scope, after the unnamed
// namespace has closed. It lets the test table carry a column of this type.
Q_DECLARE_METATYPE(Types)

class RollModelTest : public QObject {
    Q_OBJECT

  private slots:
    // Runs once before the other tests and pins the default locale, because an expected subtitle
    // spells its month in English, "Jul 2025".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void filmTypeMixedAndSubtitle_data() {
        QTest::addColumn<Types>("types");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<std::optional<QString>>("stock");
        QTest::addColumn<std::optional<RollDate>>("date");
        QTest::addColumn<std::optional<FilmType>>("filmType");
        QTest::addColumn<bool>("mixed");
        QTest::addColumn<QString>("subtitle");
        const auto cn = FilmType::colorNegative;
        // These empty optionals carry their full type. Qt Test checks each streamed value against
        // its column's type, so a bare std::nullopt would not match; for the same reason the rows
        // wrap present values in std::optional.
        const std::optional<QString> noStock;
        const std::optional<RollDate> noDate;
        const std::optional<FilmType> noType;
        // A tie, two against two, leaves no type in the lead: the roll has no film type and reads
        // as mixed.
        QTest::newRow("two negatives, two slides")
            << Types{cn, cn, FilmType::slide, FilmType::slide} << true << noStock << noDate << noType << true
            << u"Mixed"_s;
        // Two against one is a majority, so the roll takes that type and is not mixed. Frames of
        // differing types alone don't make a roll mixed.
        QTest::newRow("two negatives, one black and white")
            << Types{cn, cn, FilmType::blackAndWhite} << true << noStock << noDate
            << std::optional(FilmType::colorNegative) << false << u"Color negative"_s;
        QTest::newRow("slides") << Types{FilmType::slide} << true << noStock << noDate
                                << std::optional(FilmType::slide) << false << u"Slide"_s;
        QTest::newRow("stock and date joined")
            << Types{cn} << true << std::optional(u"Portra 400"_s) << std::optional(RollDate{2025, 7, true})
            << std::optional(cn) << false << u"Portra 400 \u00B7 Jul 2025"_s;
        // Without a month the date shrinks to its year. With no frames and no stock there is
        // nothing to put before it, and no separator appears.
        QTest::newRow("a year alone") << Types{} << true << noStock << std::optional(RollDate{2019, {}, false})
                                      << noType << false << u"2019"_s;
        QTest::newRow("neither part") << Types{} << true << noStock << noDate << noType << false << QString();
    }
    void filmTypeMixedAndSubtitle() {
        QFETCH(Types, types);
        QFETCH(bool, loaded);
        QFETCH(std::optional<QString>, stock);
        QFETCH(std::optional<RollDate>, date);
        const std::unique_ptr<Roll> roll = rollOf(types);
        roll->setLoaded(loaded);
        roll->setCustomStock(stock);
        roll->setDate(date);
        // QTEST fetches the expected value from the column named in its second argument, which is
        // why these three columns have no QFETCH above.
        QTEST(roll->filmType(), "filmType");
        QTEST(roll->isMixed(), "mixed");
        QTEST(roll->subtitle(), "subtitle");
    }

    // A frame's film type is known once it is the user's, once its guess can
    // no longer change, or, for a camera RAW file, from the roll's stock;
    // the roll's type waits for every frame that can be opened.
    void aFilmTypeIsKnownOnceItCanNoLongerChange() {
        struct Case {
            const char* name;
            QString file;
            bool confirmed;
            std::optional<EarlyEdits> early;
            std::optional<CorvelCore::FilmGuess> guess;
            bool guessing;
            bool unreadable;
            // Every frame below is made as black and white in a folder that names a slide stock.
            // An expected blackAndWhite thus shows that the frame's own type was used, and slide
            // can only have come from the roll.
            std::optional<FilmType> known;
        };
        const auto bw = FilmType::blackAndWhite;
        // An early edit that doesn't hold the frame's own values yet. It keeps the type unknown
        // even when the settings are confirmed, as the second case shows.
        const EarlyEdits notYet{};
        const EarlyEdits known{CorvelCore::defaultSettings(), CorvelCore::Orientation{0, false, false}, bw};
        // Several cases differ in a single value: an unsure guess counts only after guessing has
        // ended, while a sure one counts even during it. Being unreadable outweighs a confirmed
        // setting.
        const std::vector<Case> cases = {
            {"the user's", u"a.tif"_s, true, std::nullopt, std::nullopt, true, false, bw},
            {"edited before its own", u"a.tif"_s, true, notYet, std::nullopt, false, false, std::nullopt},
            {"edited early, own known", u"a.tif"_s, true, known, CorvelCore::FilmGuess{bw, false}, false, false, bw},
            {"no guess yet", u"a.tif"_s, false, std::nullopt, std::nullopt, false, false, std::nullopt},
            {"unsure while guessing", u"a.tif"_s, false, std::nullopt, CorvelCore::FilmGuess{bw, false}, true, false,
             std::nullopt},
            {"unsure, guessed", u"a.tif"_s, false, std::nullopt, CorvelCore::FilmGuess{bw, false}, false, false, bw},
            {"sure while guessing", u"a.tif"_s, false, std::nullopt, CorvelCore::FilmGuess{bw, true}, true, false, bw},
            {"unreadable", u"a.tif"_s, true, std::nullopt, std::nullopt, false, true, std::nullopt},
            {"a RAW file takes the stock's", u"a.NEF"_s, false, std::nullopt, std::nullopt, true, false,
             FilmType::slide},
            {"a raster scan doesn't", u"a.jpg"_s, false, std::nullopt, std::nullopt, false, false, std::nullopt},
        };
        for (const Case& one : cases) {
            Roll roll(u"/film/Ektachrome trip"_s);
            auto frame = frameOf(u"/film/Ektachrome trip/"_s + one.file, 1, bw);
            // Replaces the confirmed state that frameOf gave the frame, so each case starts from
            // exactly its own values.
            frame->setSettingsConfirmed(one.confirmed);
            frame->setEarlyEdits(one.early);
            frame->setGuess(one.guess);
            if (one.unreadable)
                frame->setUnreadable(u"no"_s);
            roll.setFrames({frame});
            roll.setGuessing(one.guessing);
            QVERIFY2(roll.frameFilmType(*frame) == one.known, one.name);
            // A type is still to come only for a frame that can be opened. "no guess yet" expects
            // true, whereas "unreadable" expects false although its type is unknown too.
            QVERIFY2(roll.filmTypeToCome() == (!one.known && !one.unreadable), one.name);
        }

        // One frame to come: the roll's type is not known yet, nor mixed; an
        // unreadable frame doesn't count.
        const std::unique_ptr<Roll> roll = rollOf({bw, FilmType::slide, bw});
        // The two remaining black and white frames would already outvote the slide, yet the roll
        // gives no type while this one is open.
        roll->frames()[1]->setSettingsConfirmed(false);
        QCOMPARE(roll->filmType(), std::nullopt);
        QVERIFY(!roll->isMixed());
        QCOMPARE(roll->filmText(), std::nullopt);
        // Now nothing is left to wait for: the two readable frames agree, and the roll's type
        // becomes known.
        roll->frames()[1]->setUnreadable(u"no"_s);
        QCOMPARE(roll->filmType(), std::optional(bw));
    }

    // Without frames the catalogue speaks for the roll; a mixed listing wins
    // over its film type.
    void aRollShellTakesTheCatalogues() {
        Roll shell(u"/film/roll-a"_s);
        // A new roll counts as loaded, as nameAndKind checks, so a shell has to be marked as not
        // loaded.
        shell.setLoaded(false);
        shell.setKnownCount(36);
        shell.setCatalogFilmType(FilmType::slide);
        QCOMPARE(shell.filmType(), std::optional(FilmType::slide));
        // With no frames present the count comes from the known count instead.
        QCOMPARE(shell.frameCount(), 36);
        shell.setCatalogMixed(true);
        QCOMPARE(shell.filmType(), std::nullopt);
        QVERIFY(shell.isMixed());
        QCOMPARE(shell.subtitle(), u"Mixed"_s);
    }

    // A loaded roll without frames goes by the catalogue, then by the stock
    // its folder names.
    void anEmptyRollGoesByItsStock() {
        Roll roll(u"/film/trix400"_s);
        // The expected name is asked of the client library rather than spelled out, so the test
        // doesn't depend on how the stock is written there.
        const std::optional<std::string> stock = CorvelCore::filmStockName("trix400");
        // On failure QVERIFY leaves the test function, which keeps the dereference of the optional
        // below from being reached while it is empty.
        QVERIFY(stock);
        QCOMPARE(roll.filmType(), std::optional(FilmType::blackAndWhite));
        QCOMPARE(roll.subtitle(), QString::fromStdString(*stock));
        // The catalogue's type now wins over the black and white that the folder name implied.
        roll.setCatalogFilmType(FilmType::slide);
        QCOMPARE(roll.filmType(), std::optional(FilmType::slide));
        // A stock set by hand replaces the folder's in the subtitle.
        roll.setCustomStock(u"Velvia 50"_s);
        QCOMPARE(roll.subtitle(), u"Velvia 50"_s);
    }

    void mixedFormatsIgnoreLetterCase() {
        QVERIFY(!rollOf({FilmType::slide, FilmType::slide}, {u"nef"_s, u"NEF"_s})->mixedFormats());
        QVERIFY(rollOf({FilmType::slide, FilmType::slide}, {u"nef"_s, u"tif"_s})->mixedFormats());
        const std::unique_ptr<Roll> shell = rollOf({FilmType::slide, FilmType::slide}, {u"nef"_s, u"tif"_s});
        // The two frames with different extensions are still there, but a roll that isn't loaded
        // doesn't report mixed formats.
        shell->setLoaded(false);
        QVERIFY(!shell->mixedFormats());
    }

    void nameAndKind() {
        Roll roll(u"/film/roll-a"_s);
        QCOMPARE(roll.name(), u"roll-a"_s);
        QVERIFY(roll.isBrowsing());
        // The title replaces the folder's last part as the name; the catalogue ID set next is what
        // ends browsing.
        roll.setCustomTitle(u"Summer"_s);
        roll.setCatalogID(u"r1"_s);
        QCOMPARE(roll.name(), u"Summer"_s);
        QVERIFY(!roll.isBrowsing());
        QVERIFY(roll.loaded());
        QCOMPARE(roll.frameCount(), 0);
    }

    void aFrameStartsWithWhatItWasMadeWith() {
        const CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
        const Frame frame(u"/film/roll-a/03.tif"_s, 3, settings, true);
        QCOMPARE(frame.fileName(), u"03.tif"_s);
        QCOMPARE(frame.number(), 3);
        QVERIFY(frame.settings() == settings);
        QVERIFY(frame.settingsConfirmed());
        QVERIFY(!frame.userEdited());
        QCOMPARE(frame.rating(), 0);
        QVERIFY(frame.thumbnail().isNull());
        QVERIFY(frame.tags().isEmpty());
        QVERIFY(frame.notes().isEmpty());
        QCOMPARE(frame.catalogID(), std::nullopt);
        QVERIFY(Frame::defaultSettings() == settings);
    }

    // An analysis belongs to the settings it was measured with.
    void theCurrentAnalysisFollowsTheSettings() {
        CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
        Frame frame(u"/film/roll-a/01.tif"_s, 1, settings, true);
        CorvelCore::Analysis analysis{};
        // A value other than the default, so that the comparisons below can tell this analysis
        // from an empty one.
        analysis.autoExposure = 0.5f;
        frame.setAnalysis(analysis);
        // The key ties the analysis to its settings: currentAnalysis() returns it only while the
        // key matches that of the frame's present settings.
        frame.setAnalysisFor(CorvelCore::analysisKey(settings));
        QVERIFY(frame.currentAnalysis() == analysis);

        CorvelCore::ConversionSettings edited = settings;
        edited.filmType = FilmType::slide;
        // Checks the premise first: if the film type didn't change the key, the next steps would
        // prove nothing.
        QVERIFY(CorvelCore::analysisKey(edited) != CorvelCore::analysisKey(settings));
        frame.setSettings(edited);
        QCOMPARE(frame.currentAnalysis(), std::nullopt);
        // The analysis is only withheld, not discarded, so returning to the old settings makes it
        // current again without a new measurement.
        QVERIFY(frame.analysis().has_value());

        frame.setSettings(settings);
        QVERIFY(frame.currentAnalysis() == analysis);
    }

    void clearingTheAnalysisClearsItsKey() {
        const CorvelCore::ConversionSettings settings = CorvelCore::defaultSettings();
        Frame frame(u"/film/roll-a/01.tif"_s, 1, settings, true);
        frame.setAnalysis(CorvelCore::Analysis{});
        frame.setAnalysisFor(CorvelCore::analysisKey(settings));
        // The spies are attached after the setup writes, so they count only what the clearing
        // itself emits.
        QSignalSpy analysisSpy(&frame, &Frame::analysisChanged);
        QSignalSpy keySpy(&frame, &Frame::analysisForChanged);
        // One write empties both the analysis and its key, and each sends its own signal once.
        frame.setAnalysis(std::nullopt);
        QCOMPARE(frame.analysisFor(), std::nullopt);
        QCOMPARE(frame.currentAnalysis(), std::nullopt);
        QCOMPARE(analysisSpy.count(), 1);
        QCOMPARE(keySpy.count(), 1);
    }

    void onlyADifferentValueNotifies() {
        Frame frame(u"/film/roll-a/01.tif"_s, 1, CorvelCore::defaultSettings(), true);
        QSignalSpy ratings(&frame, &Frame::ratingChanged);
        frame.setRating(3);
        frame.setRating(3);
        QCOMPARE(ratings.count(), 1);
        // The rating is capped at 5. Since 9 is stored as 5 and differs from 3, this is the second
        // notification.
        frame.setRating(9);
        QCOMPARE(frame.rating(), 5);
        QCOMPARE(ratings.count(), 2);

        QSignalSpy notes(&frame, &Frame::notesChanged);
        frame.setNotes(u"pushed"_s);
        frame.setNotes(u"pushed"_s);
        QCOMPARE(notes.count(), 1);
    }

    // The frames and the analysis progress notify on every write.
    void framesAndProgressAlwaysNotify() {
        const std::unique_ptr<Roll> roll = rollOf({FilmType::slide});
        QSignalSpy frames(roll.get(), &Roll::framesChanged);
        QSignalSpy progress(roll.get(), &Roll::analyzingChanged);
        QSignalSpy offline(roll.get(), &Roll::offlineChanged);
        // Writing back the very same list still notifies, unlike the setters for rating and notes.
        roll->setFrames(roll->frames());
        roll->setAnalyzing(Progress{1, 4});
        roll->setAnalyzing(Progress{1, 4});
        // The contrast: a new roll is already not offline, so this write changes nothing and stays
        // silent.
        roll->setOffline(false);
        QCOMPARE(frames.count(), 1);
        QCOMPARE(progress.count(), 2);
        QCOMPARE(offline.count(), 0);
    }
};

#include "support/TestMain.h"
// The moc include that follows is needed because the Q_OBJECT class is defined in this .cpp, so
// its generated code has to be compiled here, after the class.
TEST_MAIN(RollModelTest)
#include "RollModelTest.moc"
