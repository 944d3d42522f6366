// Folders browsed from disk in the library grid: the browse bar, the view of
// a folder or roll without scans, counting the roll folders inside (and
// dropping a count of a folder no longer shown), adding the folder as a
// roll, and an empty project.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/browser/BrowseBar.h"
#include "app/browser/EmptyGrid.h"
#include "app/browser/LibraryGridView.h"
#include "app/document/RollStore.h"
#include "app/widgets/AccentButtonStyle.h"
#include "support/StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {

const QString insideHelp = u"Every folder inside this one that holds scans becomes a roll"_s;

// One store with a grid watching it, made afresh in each test so that counts start from zero. The
// members are built in this order and destroyed in reverse, so the grid goes before the store and
// the fixture it relies on.
struct Browsing {
    StoreFixture fixture;
    RollStore& store = fixture.store();
    LibraryGridView grid{store, {}};

    // Roll counting runs in the background, so a test calls this before it checks a result and
    // skips it to look at the state in between.
    void idle() { fixture.jobs.waitForIdle(); }
    QString folder() const { return store.roll() ? store.roll()->folder() : QString(); }
};

}  // namespace

// The tests set up a folder or project, wait for the jobs where a result is needed, and then read
// what the grid shows. `countsStarted` tells how often counting began and `nestedRolls` holds the
// folder and number of the stored count, which lets the tests tell a missing count from a stale
// one.
class FolderBrowsingTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs the test of the same name once per row. An empty `button` means that no action
    // is expected.
    void aFolderWithoutScansCountsTheRollsInside_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("button");
        QTest::newRow("none") << QStringList{u"notes/readme.txt"_s} << u"\u201CEmpty\u201D has no scans of its own."_s
                              << QString();
        QTest::newRow("one") << QStringList{u"a/x.tif"_s}
                             << u"1 folder inside \u201CEmpty\u201D holds scans. Add it as a roll to see the scans."_s
                             << u"Add 1 Roll Inside"_s;
        // The second scan lies two levels down: b/c counts as a folder with scans while b, which
        // has none of its own, does not, so the total is 2.
        QTest::newRow("two") << QStringList{u"a/x.tif"_s, u"b/c/y.tif"_s}
                             << u"2 folders inside \u201CEmpty\u201D hold scans. Add them as rolls to see the scans."_s
                             << u"Add 2 Rolls Inside"_s;
    }
    void aFolderWithoutScansCountsTheRollsInside() {
        QFETCH(QStringList, files);
        QFETCH(QString, message);
        QFETCH(QString, button);
        Browsing browsing;
        browsing.store.browse(browsing.fixture.makeRoll(u"Empty"_s, files));
        QCOMPARE(browsing.grid.shows().content, GridShows::Content::emptyRoll);
        QVERIFY(browsing.grid.browseBar()->isHidden());
        // While counting: the title alone.
        const EmptyGrid& empty = *browsing.grid.emptyGrid();
        QCOMPARE(empty.state().symbol, u"folder"_s);
        QCOMPARE(empty.state().title, u"No scans here"_s);
        QCOMPARE(empty.state().message, std::nullopt);
        QCOMPARE(browsing.grid.countsStarted(), 1);

        browsing.idle();
        // `empty` refers to the grid's own widget, so the checks below see the state the finished
        // count left.
        QCOMPARE(empty.state().title, u"No scans here"_s);
        QCOMPARE(empty.messageLabel()->text(), message);
        if (button.isEmpty()) {
            QVERIFY(empty.state().actions.empty());
        } else {
            QAbstractButton* add = empty.button(EmptyAction::addRollsInside);
            QVERIFY(add);
            QCOMPARE(add->text(), button);
            QCOMPARE(add->toolTip(), insideHelp);
            QVERIFY(qobject_cast<AccentButtonStyle*>(add) != nullptr);
        }
    }

    void theBarOffersTheRollsInsideAndCountsAgainAfterAdding() {
        Browsing browsing;
        // f1.tif lies in the folder itself, so the grid has a frame to show and the browse bar
        // appears instead of the empty view; a and b are the two rolls to count.
        browsing.store.browse(browsing.fixture.makeRoll(u"Shoots"_s, {u"f1.tif"_s, u"a/x.tif"_s, u"b/y.tif"_s}));
        QVERIFY(browsing.grid.shows().browseBar);
        QVERIFY(!browsing.grid.browseBar()->isHidden());
        QPushButton* inside = browsing.grid.browseBar()->addInsideButton();
        QVERIFY(inside->isHidden());
        browsing.idle();
        QVERIFY(!inside->isHidden());
        QCOMPARE(inside->text(), u"Add 2 Rolls Inside"_s);
        QCOMPARE(inside->toolTip(), insideHelp);
        // The bar's own "Add n Rolls Inside" keeps the default style; its
        // "Add as Roll" is the prominent action.
        QVERIFY(qobject_cast<AccentButtonStyle*>(inside) == nullptr);
        QVERIFY(qobject_cast<AccentButtonStyle*>(
                    browsing.grid.browseBar()->findChild<QAbstractButton*>(u"addAsRoll"_s)) != nullptr);
        QCOMPARE(browsing.grid.browseBar()->findChild<QLabel*>(u"browseTitle"_s)->text(), u"Not in your library yet"_s);
        QCOMPARE(browsing.grid.browseBar()->findChild<QLabel*>(u"browseNote"_s)->text(),
                 u"Looking changes nothing. Rating, tagging or editing a frame adds the folder as a roll."_s);

        inside->click();
        // The click starts work in the background; the checks need both the adding and any new
        // count finished.
        browsing.idle();
        QVERIFY(browsing.store.rolls().size() >= 2);
        // Nothing is left to add inside: the button is gone (the count was
        // made again, or the folder became a roll and the bar went).
        QVERIFY(inside->isHidden() || browsing.grid.browseBar()->isHidden());
        // With the bar still up, the count must have run again after the first one and found
        // nothing more to add.
        if (!browsing.grid.browseBar()->isHidden()) {
            QVERIFY(browsing.grid.countsStarted() >= 2);
            QCOMPARE(browsing.grid.nestedRolls()->second, 0);
        }
    }

    // With no roll open, "Open Folder of Scans…" is the prominent action,
    // with the folder symbol before its title.
    void openFolderIsProminent() {
        Browsing browsing;
        QAbstractButton* open = browsing.grid.emptyGrid()->button(EmptyAction::openFolder);
        QVERIFY(open != nullptr);
        auto* accent = qobject_cast<AccentButtonStyle*>(open);
        QVERIFY(accent != nullptr);
        QCOMPARE(accent->text(), u"Open Folder of Scans\u2026"_s);
        QCOMPARE(accent->leadingSymbol(), std::optional(u"folder"_s));
    }

    void aCountOfAFolderNoLongerShownIsDropped() {
        Browsing browsing;
        // Attached before the first browse, so that a stored count of A would be recorded too.
        QSignalSpy stored(&browsing.grid, &LibraryGridView::countStored);
        browsing.store.browse(browsing.fixture.makeRoll(u"A"_s, {u"inner/x.tif"_s}));
        const QString first = browsing.folder();
        // B is browsed without waiting for A's count, which is the case under test.
        browsing.store.browse(browsing.fixture.makeRoll(u"B"_s, {u"one/x.tif"_s, u"two/y.tif"_s}));
        const QString second = browsing.folder();
        QCOMPARE(browsing.grid.countsStarted(), 2);
        // B shows no count until its own completes.
        QCOMPARE(browsing.grid.emptyGrid()->state().message, std::nullopt);
        browsing.idle();
        // Two counts began but only one is stored. A holds 1 roll and B holds 2, so a result from
        // the wrong folder would show in the number as well as in the path.
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.front().at(0).toString(), second);
        QCOMPARE(stored.front().at(1).toInt(), 2);
        QVERIFY(browsing.grid.nestedRolls().has_value());
        QCOMPARE(browsing.grid.nestedRolls()->first, second);
        // Were the two paths equal, the comparisons with `second` would prove nothing.
        QVERIFY(first != second);
        QCOMPARE(browsing.grid.emptyGrid()->button(EmptyAction::addRollsInside)->text(), u"Add 2 Rolls Inside"_s);
    }

    void addAsRollHidesTheBar() {
        Browsing browsing;
        browsing.store.browse(browsing.fixture.makeRoll(u"Loose"_s, {u"f1.tif"_s, u"f2.tif"_s}));
        browsing.idle();
        QVERIFY(!browsing.grid.browseBar()->isHidden());
        AccentButtonStyle* add = browsing.grid.browseBar()->addButton();
        QCOMPARE(add->text(), u"Add as Roll"_s);
        QCOMPARE(add->toolTip(),
                 u"Adds this folder to your library as a roll, so Library search and the sidebar's "
                 u"views include it. Nothing in the folder changes."_s);
        add->click();
        browsing.idle();
        // The open roll now has a catalogue ID, so the folder is no longer merely browsed; the bar
        // goes while the frames stay in view.
        QVERIFY(browsing.store.roll()->catalogID().has_value());
        QVERIFY(browsing.grid.browseBar()->isHidden());
        QVERIFY(!browsing.grid.shows().browseBar);
        QCOMPARE(browsing.grid.shows().content, GridShows::Content::frames);
    }

    void anEmptyProjectMakesNoCount() {
        Browsing browsing;
        const std::optional<CorvelCore::ProjectRecord> project = browsing.store.createProject(u"Empty Project"_s, {});
        QVERIFY(project);
        browsing.store.openProject(*project);
        browsing.idle();
        // Checked first, as an empty folder would also give `emptyRoll`; the project ID shows that
        // the project is what is open.
        QVERIFY(browsing.store.roll() && browsing.store.roll()->projectID());
        QCOMPARE(browsing.grid.shows().content, GridShows::Content::emptyRoll);
        const EmptyState& state = browsing.grid.emptyGrid()->state();
        QCOMPARE(state.symbol, u"rectangle.stack"_s);
        QCOMPARE(state.title, u"Nothing in this project yet"_s);
        QCOMPARE(state.message, std::optional<QString>(u"Right-click photos in any roll and choose Add to Project."_s));
        // Browsing a folder without scans starts a count even when nothing is inside; opening a
        // project must not start one.
        QCOMPARE(browsing.grid.countsStarted(), 0);
    }

    void aRollWithoutScansInvitesCaptures() {
        Browsing browsing;
        // openFolder rather than browse: the roll ends up with a catalogue ID, and the empty view
        // then speaks of adding scans instead of naming a folder that has none.
        browsing.store.openFolder(browsing.fixture.makeRoll(u"Fresh"_s, {}));
        browsing.idle();
        QVERIFY(browsing.store.roll() && browsing.store.roll()->catalogID());
        // At least one, as the test leaves open how many times opening a folder counts.
        QVERIFY(browsing.grid.countsStarted() >= 1);
        const EmptyState& state = browsing.grid.emptyGrid()->state();
        QCOMPARE(state.symbol, u"camera.on.rectangle"_s);
        QCOMPARE(state.title, u"No scans in this roll yet"_s);
        QCOMPARE(state.message, std::optional<QString>(u"Press Capture Frame in Capture, save scans into the watched "
                                                       u"folder, or add files to the roll's folder."_s));
    }
};

#include "support/TestMain.h"
TEST_MAIN(FolderBrowsingTest)
#include "FolderBrowsingTest.moc"
