// The roll colour and contrast locks: which frames they reach, that each
// lock or unlock is one named undo step, the own-contrast exemption, the
// frames the colour lock leaves out, and the choices kept in the defaults
// store across a reopening of its file.
#include <QSettings>
#include <QTest>

#include "EditingSetup.h"
#include "app/services/AppDefaults.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

const CorvelCore::Rgb rollSlopes{1.2f, 1.0f, 0.8f};
const CorvelCore::Rgb ownSlopes{0.9f, 1.0f, 1.1f};

// Gives frame `at` a film type and process, with or without slopes and a
// roll range, as a roll analysis left it (unconfirmed, not edited).
void give(EditingSetup& setup, int at, FilmType film, std::uint32_t process,
          std::optional<CorvelCore::Rgb> slopes = std::nullopt, std::optional<float> range = std::nullopt) {
    CorvelCore::ConversionSettings settings = setup.frame(at)->settings();
    settings.filmType = film;
    settings.processVersion = process;
    settings.slopes = slopes;
    settings.rollRange = range;
    setup.frame(at)->setSettings(settings);
}

QString key(EditingSetup& setup, const QString& kind) {
    return RollStore::rollLockKey(*setup.store.roll(), kind);
}

}  // namespace

class RollLocksTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(Library::catalog() != nullptr); }

    // Before roll analysis there are no roll slopes or range: nothing is
    // stored, changed or recorded.
    void lockingBeforeAnalysisDoesNothing() {
        EditingSetup setup(3);
        for (int at = 0; at < 3; ++at)
            give(setup, at, FilmType::colorNegative, 3);
        setup.store.setRollColorLock(true);
        setup.store.setRollContrastLock(true);
        QVERIFY(!AppDefaults::store().contains(key(setup, u"color"_s)));
        QVERIFY(!AppDefaults::store().contains(key(setup, u"contrast"_s)));
        for (int at = 0; at < 3; ++at) {
            QVERIFY(!setup.frame(at)->settings().slopes);
            QVERIFY(!setup.frame(at)->settings().rollRange);
        }
        QVERIFY(!setup.undo.canUndo());
        QVERIFY(setup.saves.empty());
        QVERIFY(!setup.store.rollColorLocked());
        QVERIFY(!setup.store.rollContrastLocked());
    }

    // Unlocking takes the slopes from every colour negative, process 1
    // included, and from nothing else; one step, undone as one.
    void unlockingColourReachesEveryNegative() {
        EditingSetup setup(4);
        give(setup, 0, FilmType::colorNegative, 1, ownSlopes);
        give(setup, 1, FilmType::colorNegative, 3, rollSlopes);
        give(setup, 2, FilmType::slide, 3, ownSlopes);
        give(setup, 3, FilmType::colorNegative, 3, rollSlopes);
        setup.store.roll()->setRollSlopes(rollSlopes);
        setup.expose(0.3f);  // a step of the user's own before the lock
        setup.advance(1000);
        const int savesBefore = static_cast<int>(setup.saves.size());

        setup.store.setRollColorLock(false);
        QVERIFY(!setup.frame(0)->settings().slopes);
        QVERIFY(!setup.frame(1)->settings().slopes);
        QCOMPARE(setup.frame(2)->settings().slopes, std::optional(ownSlopes));
        QVERIFY(!setup.frame(3)->settings().slopes);
        QCOMPARE(static_cast<int>(setup.saves.size()) - savesBefore, 3);
        QVERIFY(setup.frame(3)->settingsConfirmed());
        QVERIFY(!setup.frame(3)->userEdited());
        QVERIFY(!RollStore::rollLockWanted(*setup.store.roll(), u"color"_s));

        QCOMPARE(setup.undo.undoCount(), 2);
        QCOMPARE(setup.undo.undoActionName(), u"Roll Color Balance"_s);
        setup.undo.undo();
        QCOMPARE(setup.frame(0)->settings().slopes, std::optional(ownSlopes));
        QCOMPARE(setup.frame(1)->settings().slopes, std::optional(rollSlopes));
        QCOMPARE(setup.frame(3)->settings().slopes, std::optional(rollSlopes));
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
    }

    // With negatives of processes 1 and 3 the lock reaches only the later
    // ones and names the earlier ones without slopes as left out.
    void colourLockLeavesEarlyProcessesOut() {
        EditingSetup setup(4);
        give(setup, 0, FilmType::colorNegative, 1);
        give(setup, 1, FilmType::colorNegative, 3);
        give(setup, 2, FilmType::colorNegative, 3);
        give(setup, 3, FilmType::colorNegative, 1, ownSlopes);
        setup.store.roll()->setRollSlopes(rollSlopes);
        QCOMPARE(setup.store.rollColorLockLeavesOut(), std::vector<int>{1});
        QVERIFY(!setup.store.rollColorLocked());

        setup.store.setRollColorLock(true);
        QVERIFY(!setup.frame(0)->settings().slopes);
        QCOMPARE(setup.frame(1)->settings().slopes, std::optional(rollSlopes));
        QCOMPARE(setup.frame(2)->settings().slopes, std::optional(rollSlopes));
        QCOMPARE(setup.frame(3)->settings().slopes, std::optional(ownSlopes));
        QCOMPARE(setup.saves.size(), 2u);
        QVERIFY(!setup.frame(0)->settingsConfirmed());
        QVERIFY(setup.store.rollColorLocked());
        QCOMPARE(setup.store.rollColorLockLeavesOut(), std::vector<int>{1});
        QVERIFY(RollStore::rollLockWanted(*setup.store.roll(), u"color"_s));
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Roll Color Balance"_s);

        // Without a later process nothing is left out.
        give(setup, 1, FilmType::slide, 3);
        give(setup, 2, FilmType::blackAndWhite, 3);
        QVERIFY(setup.store.rollColorLockLeavesOut().empty());
    }

    // A lock that changes no frame leaves no step and the user's last step
    // keeps its name.
    void aLockThatChangesNothingLeavesNoStep() {
        EditingSetup setup(2);
        give(setup, 0, FilmType::colorNegative, 3, rollSlopes);
        give(setup, 1, FilmType::colorNegative, 3, rollSlopes);
        setup.store.roll()->setRollSlopes(rollSlopes);
        setup.expose(0.3f);
        setup.advance(1000);
        setup.store.setRollColorLock(true);
        QCOMPARE(setup.undo.undoCount(), 1);
        QCOMPARE(setup.undo.undoActionName(), u"Adjustment"_s);
    }

    // Own contrast: nothing without a roll range on the frame; with one the
    // roll stays locked, and locking again gives the range back.
    void ownContrast() {
        EditingSetup setup(3);
        for (int at = 0; at < 3; ++at)
            give(setup, at, FilmType::colorNegative, 3);
        setup.store.useOwnContrast(2);
        QVERIFY(!AppDefaults::store().contains(key(setup, u"contrast.own"_s)));
        QVERIFY(!setup.undo.canUndo());

        setup.store.roll()->setRollRange(1.6f);
        setup.store.setRollContrastLock(true);
        QCOMPARE(setup.undo.undoActionName(), u"Roll Contrast"_s);
        for (int at = 0; at < 3; ++at)
            QCOMPARE(setup.frame(at)->settings().rollRange, std::optional(1.6f));
        QVERIFY(setup.store.rollContrastLocked());

        setup.store.useOwnContrast(2);
        QVERIFY(!setup.frame(1)->settings().rollRange);
        QVERIFY(setup.frame(1)->settingsConfirmed());
        QCOMPARE(setup.undo.undoCount(), 2);
        QCOMPARE(setup.undo.undoActionName(), u"Own Contrast"_s);
        QVERIFY(setup.store.rollContrastLocked());
        QCOMPARE(AppDefaults::stringList(AppDefaults::store(), key(setup, u"contrast.own"_s)),
                 QStringList{RollStore::frameLockKey(*setup.frame(1))});

        // A frame without the range is not on the list: no longer locked.
        give(setup, 2, FilmType::colorNegative, 3);
        QVERIFY(!setup.store.rollContrastLocked());
        give(setup, 2, FilmType::colorNegative, 3, std::nullopt, 1.6f);

        setup.store.setRollContrastLock(true);
        QCOMPARE(setup.frame(1)->settings().rollRange, std::optional(1.6f));
        QCOMPARE(setup.undo.undoCount(), 3);
        setup.undo.undo();
        QVERIFY(!setup.frame(1)->settings().rollRange);
        setup.undo.undo();
        QCOMPARE(setup.frame(1)->settings().rollRange, std::optional(1.6f));
        // Undone, the frame keeps its key on the list.
        QCOMPARE(AppDefaults::stringList(AppDefaults::store(), key(setup, u"contrast.own"_s)).size(), 1);

        setup.store.setRollContrastLock(false);
        for (int at = 0; at < 3; ++at)
            QVERIFY(!setup.frame(at)->settings().rollRange);
        QVERIFY(!setup.store.rollContrastLocked());
    }

    // The choices are in the defaults file, the own list sorted.
    void choicesSurviveReopeningTheFile() {
        EditingSetup setup(3);
        for (int at = 0; at < 3; ++at)
            give(setup, at, FilmType::colorNegative, 3, std::nullopt, 1.1f);
        setup.store.roll()->setRollSlopes(rollSlopes);
        setup.store.roll()->setRollRange(1.1f);
        setup.store.setRollColorLock(false);
        setup.store.setRollContrastLock(true);
        setup.store.useOwnContrast(3);
        setup.store.useOwnContrast(1);
        setup.store.useOwnContrast(3);
        AppDefaults::store().sync();

        QSettings reopened(AppDefaults::storeFile(), QSettings::IniFormat);
        QVERIFY(!AppDefaults::boolValue(reopened, key(setup, u"color"_s), true));
        QVERIFY(AppDefaults::boolValue(reopened, key(setup, u"contrast"_s), false));
        QStringList own{RollStore::frameLockKey(*setup.frame(2)), RollStore::frameLockKey(*setup.frame(0))};
        own.sort();
        QCOMPARE(AppDefaults::stringList(reopened, key(setup, u"contrast.own"_s)), own);
        QVERIFY(key(setup, u"contrast.own"_s).startsWith(u"rollLock.contrast.own."_s));
    }

    void baseSwatchOnlyForTheCurrentFrame() {
        EditingSetup setup(2);
        QVERIFY(setup.store.baseSwatch(*setup.frame(0)).has_value());
        QVERIFY(!setup.store.baseSwatch(*setup.frame(1)).has_value());
        setup.store.applyToRoll();
        QVERIFY(setup.store.confirmSyncRoll());
    }
};

#include "support/TestMain.h"
TEST_MAIN(RollLocksTest)
#include "RollLocksTest.moc"
