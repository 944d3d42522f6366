// The sidebar's frame: its sections and their stored open state, the
// library views with their counts, the empty film-roll section and folder
// drops.
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "SidebarSetup.h"
#include "app/sidebar/CollectionRow.h"
#include "app/sidebar/RollListView.h"
#include "app/sidebar/SidebarHelpers.h"
#include "app/sidebar/SidebarSection.h"
#include "app/widgets/PaneButton.h"

using namespace Qt::StringLiterals;

namespace {

// Delivers one drop of the locations where the sidebar shows its content;
// true when the sidebar took it.
bool drop(SidebarView& sidebar, const QList<QUrl>& urls) {
    // The data and both events live on the stack, which works because sendEvent() returns only
    // after the receiver has handled them.
    QMimeData data;
    data.setUrls(urls);
    // A drop follows an enter in Qt's drag protocol, so the enter goes first, at the same point of
    // the viewport.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sidebar.viewport(), &enter);
    QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // With the flag cleared, a true result for the drop can come only from a handler that accepted
    // it.
    event.setAccepted(false);
    QCoreApplication::sendEvent(sidebar.viewport(), &event);
    // The drop is sent even after a refused enter, so one refusal of the two is enough for false.
    return enter.isAccepted() && event.isAccepted();
}

}  // namespace

// Each slot builds a SidebarSetup of its own, so no stored state, roll or counter passes from one
// test to the next. Changes go in through the store or through mouse clicks, and the checks read
// the widgets, the counters of the callbacks or the folders the store recorded.
class SidebarTest : public QObject {
    Q_OBJECT

  private slots:
    void aFreshStoreShowsEverySectionOpen() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        for (const QString& key : SidebarView::sectionKeys()) {
            SidebarSection* section = sidebar.section(key);
            QVERIFY2(section, qPrintable(key));
            QVERIFY2(section->isOpen(), qPrintable(key));
            // isHidden() looks at the widget's own flag, so the check does not depend on whether
            // its parents are on screen.
            QVERIFY2(!section->body()->isHidden(), qPrintable(key));
        }
        // Without tags the sidebar ends with the Smart Folders section.
        QVERIFY(sidebar.section(u"sidebar.tags"_s)->isHidden());
        // One tag is enough, and the section has to react to the store's change in a sidebar that
        // already exists.
        setup.store.setTagCounts({CorvelCore::TagCount{"beach", 2}});
        QVERIFY(!sidebar.section(u"sidebar.tags"_s)->isHidden());
    }

    void aClosedSectionStaysClosedAfterARelaunch() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        SidebarSection* library = sidebar.section(u"sidebar.library"_s);
        // The spy makes sure that one click is one change of state, not a change and its reversal.
        QSignalSpy flips(library, &SidebarSection::openChanged);
        QTest::mouseClick(library->toggle(), Qt::LeftButton);
        QCOMPARE(flips.count(), 1);
        QVERIFY(!library->isOpen());
        QVERIFY(library->body()->isHidden());
        // QSettings may hold a change back for a while. The probe is another process and sees just
        // what is in the file, so the file has to be written first.
        setup.defaults.sync();

        // The probe builds a second sidebar from the same file and prints one key=value line for
        // each section, so the loop below also catches a section that closed along with the
        // library.
        const ProbeRun run = runProbe({u"sections"_s, setup.settingsFile});
        QVERIFY2(run.ok, qPrintable(run.errors));
        for (const QString& key : SidebarView::sectionKeys())
            QCOMPARE(run.values.value(key), key == u"sidebar.library" ? u"false"_s : u"true"_s);

        // Opening again has to reach the file too, otherwise the closed state would come back at
        // the next start.
        QTest::mouseClick(library->toggle(), Qt::LeftButton);
        setup.defaults.sync();
        QCOMPARE(runProbe({u"sections"_s, setup.settingsFile}).values.value(u"sidebar.library"_s), u"true"_s);
    }

    void theLibraryHeaderHidesTheSidebar() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        auto* pane = sidebar.findChild<PaneButton*>(u"sidebarPane"_s);
        QVERIFY(pane);
        QCOMPARE(pane->accessibleName(), u"Hide Sidebar"_s);
        QVERIFY(pane->toolTip().startsWith(u"Hide the sidebar (Ctrl+Alt+S)."_s));
        QTest::mouseClick(pane, Qt::LeftButton);
        // The click is checked in the layout's state, since that is what the button changes.
        QVERIFY(!setup.layout.current().showSidebar);
    }

    void libraryViewsShowTheirCounts() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        const QStringList ids{u"library.all"_s, u"library.recent"_s, u"library.favorites"_s, u"library.edited"_s};
        for (const QString& id : ids) {
            CollectionRow* row = sidebar.collectionRow(id);
            QVERIFY2(row, qPrintable(id));
            // A view whose count is not known yet shows nothing, which keeps it apart from a view
            // with zero photos.
            QCOMPARE(row->countText(), QString());
            QCOMPARE(row->toolTip(), SidebarHelpers::viewHelp(id));
        }
        QCOMPARE(sidebar.collectionRow(u"library.favorites"_s)->text(), u"Favorites"_s);
        // Three cases in one call: 12345 is shown without a group separator, 0 is shown as a
        // number, and library.recent, which is missing from the map, stays blank.
        setup.store.setCollectionCounts({{u"library.all"_s, 12345u}, {u"library.favorites"_s, 0u}});
        QCOMPARE(sidebar.collectionRow(u"library.all"_s)->countText(), u"12345"_s);
        QCOMPARE(sidebar.collectionRow(u"library.favorites"_s)->countText(), u"0"_s);
        QCOMPARE(sidebar.collectionRow(u"library.recent"_s)->countText(), QString());
    }

    void clickingAViewShowsItThenBrowses() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        CollectionRow* favorites = sidebar.collectionRow(u"library.favorites"_s);
        QVERIFY(!favorites->isSelected());
        for (int click = 1; click <= 2; ++click) {
            // Without the reset the second pass could succeed on the value left by the first.
            setup.collectionAtBrowse.reset();
            QTest::mouseClick(favorites, Qt::LeftButton);
            QCOMPARE(setup.browses, click);
            // The value was taken inside onBrowse, so it proves that the store already had the
            // collection when the callback ran. The second click, on a view that is already
            // selected, has to browse again.
            QCOMPARE(setup.collectionAtBrowse, u"library.favorites"_s);
            QVERIFY(favorites->isSelected());
            QVERIFY(!sidebar.collectionRow(u"library.all"_s)->isSelected());
        }
        // The collection is cleared in the store, not in the row, so the row has to follow the
        // store.
        setup.store.setCollection(std::nullopt);
        QVERIFY(!favorites->isSelected());
    }

    void noRollsOffersToOpenAFolder() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        // The button and the list exclude each other: openFolderButton() is null while the list
        // exists, and rollList() is null while the button does.
        QVERIFY(sidebar.openFolderButton());
        QVERIFY(!sidebar.rollList());
        auto* dashed = sidebar.openFolderButton()->findChild<QAbstractButton*>(u"openFolderButton"_s);
        QVERIFY(dashed);
        QCOMPARE(dashed->text(), u"Open Folder of Scans…"_s);
        QTest::mouseClick(dashed, Qt::LeftButton);
        QCOMPARE(setup.opens, 1);
        auto* plus = sidebar.findChild<QAbstractButton*>(u"addRoll"_s);
        QVERIFY(plus);
        QCOMPARE(plus->toolTip(), u"Open a folder of scans as a roll (Ctrl+O). The scans stay where they are."_s);
        // The plus button leads to the same callback as the dashed one, so the counter goes from 1
        // to 2.
        QTest::mouseClick(plus, Qt::LeftButton);
        QCOMPARE(setup.opens, 2);

        // Known rolls hidden by a filter still show the list.
        setup.store.setRolls({SidebarSetup::shell(u"/film/a"_s)});
        QVERIFY(!sidebar.openFolderButton());
        QVERIFY(sidebar.rollList());
        setup.store.setRollFilter(filterOf(u"nothing like it"_s));
        QVERIFY(!sidebar.openFolderButton());
        // The choice depends on the rolls that are known, not on those that pass the filter, so an
        // empty result keeps the list.
        QVERIFY(sidebar.rollList()->rows().empty());
        // The filter is still set here, and the button returns because no roll is known any more.
        setup.store.setRolls({});
        QVERIFY(sidebar.openFolderButton());
    }

    void droppedFoldersOpenLastFirst() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        const QString a = setup.fixture.makeRoll(u"A"_s, {u"1.tif"_s});
        // This folder holds no files, and it still has to be opened like the other.
        const QString b = setup.fixture.makeRoll(u"B"_s, {});
        const QString file = setup.fixture.makeRoll(u"C"_s, {u"note.txt"_s}) + u"/note.txt"_s;
        QVERIFY(drop(sidebar, {QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
        // Dropped as A, B and opened as B, A, so the first folder of the drop is opened last.
        QCOMPARE(setup.store.opened, (QStringList{b, a}));

        setup.store.opened.clear();
        QVERIFY(!drop(sidebar, {QUrl::fromLocalFile(file)}));
        QVERIFY(setup.store.opened.isEmpty());

        // One local folder is enough for the drop to be taken; the file and the web address beside
        // it are skipped without an error.
        QVERIFY(drop(sidebar, {QUrl::fromLocalFile(file), QUrl(u"https://example.com/scans/"_s),
                               QUrl::fromLocalFile(a)}));
        QCOMPARE(setup.store.opened, (QStringList{a}));

        setup.store.opened.clear();
        // Neither a web address nor a local path without a folder behind it counts as a folder, so
        // both drops are refused.
        QVERIFY(!drop(sidebar, {QUrl(u"http://example.com/folder"_s)}));
        QVERIFY(!drop(sidebar, {QUrl::fromLocalFile(setup.fixture.path(u"gone"_s))}));
        QVERIFY(setup.store.opened.isEmpty());
    }
};

#include "support/TestMain.h"
TEST_MAIN(SidebarTest)
#include "SidebarTest.moc"
