// The cells' context menu and the project menus: the clicked frame taken
// into the selection without the held keys, ratings and labels on the
// targets, the items of ordinary rolls, projects and results, and the New
// Project prompt.
#include <QAction>
#include <QMenu>
#include <QTest>

#include "../document/OrganisingSetup.h"
#include "GridSetup.h"
#include "app/browser/GridHeader.h"
#include "app/browser/GridMenus.h"
#include "app/document/SearchHit.h"
#include "app/widgets/IconButton.h"

using namespace Qt::StringLiterals;

namespace {

using Setup = OrganisingSetup<>;

// The visible item titles of a menu, "-" for a divider.
QStringList titles(const QMenu& menu) {
    // Actions are read straight from the menu in menu order, without showing it, so a menu that
    // fills itself only on opening would look empty here. The text comes back raw: a name with an
    // escaped ampersand keeps its "&&".
    QStringList found;
    for (const QAction* action : menu.actions()) found << (action->isSeparator() ? u"-"_s : action->text());
    return found;
}

// Finds the first action with exactly this text, or null. When two items share a title, as two
// projects of the same name do, only the first can be reached this way.
QAction* item(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions())
        if (action->text() == title) return action;
    return nullptr;
}

// Null comes back when the submenu is missing, when the item opens no submenu, or when the submenu
// lacks the title. Tests that trigger the result directly rely on it being there.
QAction* subItem(const QMenu& menu, const QString& submenu, const QString& title) {
    QAction* holder = item(menu, submenu);
    return holder && holder->menu() ? item(*holder->menu(), title) : nullptr;
}

// Builds the set of paths that the store's selection is compared with. The indexes are positions
// in the whole roll counted from 0 and aren't range-checked; in a gridRoll, index 4 is "f5.tif".
TextSet filesOf(const Roll& roll, std::initializer_list<int> indexes) {
    TextSet files;
    for (int at : indexes) files.insert(roll.frames()[static_cast<std::size_t>(at)]->file());
    return files;
}

}  // namespace

// Every slot builds its own store, so none depends on what another left behind. GridSetup's store
// records rating calls; the tests of labels, turns and project creation use the OrganisingSetup
// and check the frames, projects and notices themselves.
class GridMenusTest : public QObject {
    Q_OBJECT

  private slots:
    // Index 4 lies outside the selection {1, 2, 3}, so choosing a rating must reach f5.tif alone.
    // Had the frame joined the selection instead of replacing it, more than one setRating call
    // would be recorded.
    void anUnselectedFrameBecomesTheOnlyTarget() {
        GridSetup setup;
        auto roll = gridRoll(u"/scans/Trip"_s, {0, 0, 0, 0, 0});
        setup.store.show(roll, 0);
        // Three frames picked with Ctrl held.
        setup.store.click(1, Qt::ControlModifier);
        setup.store.click(2, Qt::ControlModifier);
        // Sets the exact starting selection, f2 to f4, whatever the two Control clicks made of it.
        // The clicks matter only because they leave Control as the last modifier the store was
        // given.
        setup.store.setSelection(filesOf(*roll, {1, 2, 3}));
        std::unique_ptr<QMenu> menu(GridMenus::cellMenu(setup.store, 4, nullptr));
        QAction* four = subItem(*menu, u"Rating"_s, u"\u2605\u2605\u2605\u2605"_s);
        QVERIFY(four);
        QCOMPARE(four->shortcut(), QKeySequence(u"4"_s));
        // WidgetShortcut ties the key to the focus of the widget that holds the action, so the
        // menu can show "4" beside the stars without claiming the key for the whole window.
        QCOMPARE(four->shortcutContext(), Qt::WidgetShortcut);
        four->trigger();
        QCOMPARE(setup.store.calls, QStringList{u"setRating 4 f5.tif"_s});
        QCOMPARE(setup.store.selection(), filesOf(*roll, {4}));
        QCOMPARE(setup.store.selected(), 4);

        // A selected frame leaves the selection as it is.
        setup.store.calls.clear();
        // Index 1 is inside {0, 1, 2}, so all three frames are targets. The list of calls was
        // emptied first and is compared in order: f1, f2, f3. The frames already have rating 0,
        // and the fake store still records each call.
        setup.store.setSelection(filesOf(*roll, {0, 1, 2}));
        std::unique_ptr<QMenu> again(GridMenus::cellMenu(setup.store, 1, nullptr));
        subItem(*again, u"Rating"_s, u"None"_s)->trigger();
        QCOMPARE(setup.store.calls,
                 (QStringList{u"setRating 0 f1.tif"_s, u"setRating 0 f2.tif"_s, u"setRating 0 f3.tif"_s}));
        QCOMPARE(setup.store.selection(), filesOf(*roll, {0, 1, 2}));
    }

    // Choosing a label that all targets have removes it; choosing one that only some have gives it
    // to all. Here three reds become none, and later red, red, blue become three reds.
    void labelsToggleOnTheTargets() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"labels"_s, 3));
        setup.store.setSelection(filesOf(*roll, {0, 1, 2}));
        for (int at : {0, 1, 2}) setup.frame(at)->setLabel(ColorLabel::red);
        std::unique_ptr<QMenu> menu(GridMenus::cellMenu(setup.store, 0, nullptr));
        subItem(*menu, u"Label"_s, u"Red"_s)->trigger();
        for (int at : {0, 1, 2}) QCOMPARE(setup.frame(at)->label(), std::nullopt);

        // The labels change after the menu was built, and the same menu is triggered again. The
        // choice between setting and clearing therefore has to be made from the labels at the
        // moment of the trigger.
        setup.frame(0)->setLabel(ColorLabel::red);
        setup.frame(1)->setLabel(ColorLabel::red);
        setup.frame(2)->setLabel(ColorLabel::blue);
        subItem(*menu, u"Label"_s, u"Red"_s)->trigger();
        for (int at : {0, 1, 2}) QCOMPARE(setup.frame(at)->label(), std::optional(ColorLabel::red));
        QCOMPARE(titles(*item(*menu, u"Label"_s)->menu()),
                 (QStringList{u"Red"_s, u"Yellow"_s, u"Green"_s, u"Blue"_s, u"Purple"_s, u"-"_s, u"None"_s}));
        subItem(*menu, u"Label"_s, u"None"_s)->trigger();
        for (int at : {0, 1, 2}) QCOMPARE(setup.frame(at)->label(), std::nullopt);
    }

    // The menu is opened on frame 2 while 0 and 1 are selected, so frame 2 takes the selection
    // over and the other two must stay unturned.
    void rotationsReachOnlyTheTargets() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"turns"_s, 3));
        setup.store.setSelection(filesOf(*roll, {0, 1}));
        // Reads the settings anew on each call, so the same lambda serves before and after a turn.
        // The cast gives QCOMPARE the same type on both sides.
        const auto turns = [&](int at) { return int(setup.frame(at)->settings().orientation.quarterTurns); };
        std::unique_ptr<QMenu> menu(GridMenus::cellMenu(setup.store, 2, nullptr));
        item(*menu, u"Rotate Right"_s)->trigger();
        QCOMPARE(turns(2), 1);
        QCOMPARE(turns(0), 0);
        QCOMPARE(turns(1), 0);
        item(*menu, u"Flip Horizontal"_s)->trigger();
        QVERIFY(setup.frame(2)->settings().orientation.flipHorizontal);
        QVERIFY(!setup.frame(0)->settings().orientation.flipHorizontal);

        // The header's buttons turn the same targets.
        GridHeader header(setup.store);
        // The selection changes after the header exists, so its buttons must look up their targets
        // when clicked rather than when built.
        setup.store.setSelection(filesOf(*roll, {0, 1}));
        header.rotateLeftButton()->click();
        // Quarter turns count to the right and wrap: one turn left from 0 gives 3, not -1.
        QCOMPARE(turns(0), 3);
        QCOMPARE(turns(1), 3);
    }

    void itemsFollowWhatTheGridShows() {
        // These items open the menu in all three situations. A project puts its removal item
        // between them and the marks; an ordinary roll and search results add a divider and one
        // last item after the marks.
        const QStringList common{u"Rotate Left"_s, u"Rotate Right"_s, u"Flip Horizontal"_s, u"Flip Vertical"_s,
                                 u"-"_s, u"Add to Project"_s};
        const QStringList marks{u"Rating"_s, u"Label"_s, u"Tags\u2026"_s};
        {
            GridSetup setup;
            setup.store.show(gridRoll(u"/scans/Trip"_s, {0, 0}), 0);
            std::unique_ptr<QMenu> menu(GridMenus::cellMenu(setup.store, 1, nullptr));
            QCOMPARE(titles(*menu), (common + marks + QStringList{u"-"_s, u"Rename\u2026"_s}));
            // The roll was shown at frame 0 and the menu belongs to frame 1, so the rename must
            // also move the current frame to 1.
            item(*menu, u"Rename\u2026"_s)->trigger();
            QVERIFY(setup.store.showRename());
            QCOMPARE(setup.store.selected(), 1);
            item(*menu, u"Tags\u2026"_s)->trigger();
            QVERIFY(setup.store.showTagger());
        }
        {
            GridSetup setup;
            auto project = gridRoll(Roll::projectFolder(u"p1"_s), {0, 0});
            project->setProjectID(u"p1"_s);
            setup.store.show(project, 0);
            std::unique_ptr<QMenu> menu(GridMenus::cellMenu(setup.store, 0, nullptr));
            // In a project the removal item follows Add to Project without a divider, and the list
            // stops at the marks: no Rename and no Show item.
            QCOMPARE(titles(*menu), common + QStringList{u"Remove from Project"_s} + marks);
        }
        {
            GridSetup setup;
            // The two hits differ in file name and in imageId. The one whose ID is empty is
            // offered its folder instead of its roll.
            CorvelCore::FoundImage library{};
            library.imageId = "id1";
            library.folderPath = "/scans/Trip";
            library.fileName = "f1.tif";
            CorvelCore::FoundImage loose = library;
            loose.imageId.clear();
            loose.fileName = "f2.tif";
            // GridStore's runSearch does nothing, so setting the text starts no search and the
            // hits are handed over by the next call.
            setup.store.setSearch(u"trip"_s);
            setup.store.presentResults({SearchHit::of(library, CorvelCore::defaultSettings()),
                                        SearchHit::of(loose, CorvelCore::defaultSettings())},
                                       u"trip"_s);
            // Without a results roll the menus below would be built for another kind of roll, so
            // this is checked first.
            QVERIFY(setup.store.roll() && setup.store.roll()->isResults());
            std::unique_ptr<QMenu> first(GridMenus::cellMenu(setup.store, 0, nullptr));
            QCOMPARE(titles(*first), (common + marks + QStringList{u"-"_s, u"Show in Its Roll"_s}));
            std::unique_ptr<QMenu> second(GridMenus::cellMenu(setup.store, 1, nullptr));
            QCOMPARE(titles(*second), (common + marks + QStringList{u"-"_s, u"Show in Its Folder"_s}));
        }
    }

    void theProjectMenuListsProjectsAndEndsInNew() {
        GridSetup setup;
        int asked = 0;
        // The frames come from a callback, not a list, so that they are fetched when a project is
        // chosen. The counter proves that building the menu and reading its titles doesn't call
        // it.
        std::unique_ptr<QMenu> empty(GridMenus::addToProjectMenu(
            setup.store,
            [&] {
                ++asked;
                return FrameList{};
            },
            nullptr));
        QCOMPARE(empty->title(), u"Add to Project"_s);
        QCOMPARE(titles(*empty), QStringList{u"New Project from Selection\u2026"_s});
        QCOMPARE(asked, 0);

        // The menu built while there were no projects must follow the store's list. Both records
        // are named "Trip" and both are listed, since the ID and not the name tells projects
        // apart.
        setup.store.setProjects({CorvelCore::ProjectRecord{"p1", "Trip", 0, 0},
                                 CorvelCore::ProjectRecord{"p2", "Trip", 0, 0}});
        QCOMPARE(titles(*empty), (QStringList{u"Trip"_s, u"Trip"_s, u"-"_s, u"New Project from Selection\u2026"_s}));
        // A name shows as typed: "&&" is how a menu shows one "&".
        setup.store.setProjects({CorvelCore::ProjectRecord{"p3", "Salt & Pepper", 0, 0}});
        QCOMPARE(titles(*empty), (QStringList{u"Salt && Pepper"_s, u"-"_s, u"New Project from Selection\u2026"_s}));
    }

    void theNewProjectPromptNamesAndCreates() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"projects"_s, 3));
        // Counts exact matches, so a result of 1 shows both that the project exists and that it
        // wasn't created twice.
        const auto projectNamed = [&](const std::string& name) {
            return std::ranges::count(setup.store.projects(), name, &CorvelCore::ProjectRecord::name);
        };
        // Only 1 takes the singular; 0 is worded like the larger numbers.
        QCOMPARE(NewProjectPrompt::message(1), u"With this photo."_s);
        QCOMPARE(NewProjectPrompt::message(3), u"With these 3 photos."_s);
        QCOMPARE(NewProjectPrompt::message(0), u"With these 0 photos."_s);

        // Cancel creates nothing.
        const std::size_t before = setup.store.projects().size();
        // The answer has to be scripted before the step that opens the prompt; the same order
        // holds for the two prompts further down.
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::cancel());
        NewProjectPrompt::ask(setup.store, roll->frames());
        QCOMPARE(setup.store.projects().size(), before);
        const std::vector<TextPrompt> prompts = setup.fixture.dialogs.askedOf<TextPrompt>();
        // Checked before prompts[0] is read: a failing QCOMPARE ends the test there, so an empty
        // list is never indexed.
        QCOMPARE(prompts.size(), std::size_t(1));
        QCOMPARE(prompts[0].title, u"New Project"_s);
        QCOMPARE(prompts[0].message, u"With these 3 photos."_s);
        QCOMPARE(prompts[0].button, u"Create"_s);
        QCOMPARE(prompts[0].placeholder, u"e.g. Portfolio"_s);

        // Through the menu of a cell: the clicked frame alone.
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::text(u"  Trip  "_s));
        std::unique_ptr<QMenu> menu(GridMenus::cellMenu(setup.store, 2, nullptr));
        subItem(*menu, u"Add to Project"_s, u"New Project from Selection\u2026"_s)->trigger();
        QCOMPARE(setup.fixture.dialogs.askedOf<TextPrompt>().back().message, u"With this photo."_s);
        // The typed text had two blanks on either side, and the project is found under "Trip"
        // without them.
        QCOMPARE(projectNamed("Trip"), 1);
        QCOMPARE(setup.notices.back(), u"Added 1 photo to \u201CTrip\u201D"_s);

        // An empty answer isn't a cancel: the project is created under a default name. The notice
        // counts 3 photos although the cell menu left only frame 2 selected, so ask works on the
        // frames it is given.
        setup.fixture.dialogs.then(ScriptedDialogs::Answer::text(QString()));
        NewProjectPrompt::ask(setup.store, roll->frames());
        QCOMPARE(projectNamed("Untitled Project"), 1);
        QCOMPARE(setup.notices.back(), u"Added 3 photos to \u201CUntitled Project\u201D"_s);

        // The menu now lists them; choosing one adds the targets.
        std::unique_ptr<QMenu> listed(GridMenus::cellMenu(setup.store, 0, nullptr));
        QAction* trip = subItem(*listed, u"Add to Project"_s, u"Trip"_s);
        QVERIFY(trip);
        trip->trigger();
        QCOMPARE(setup.notices.back(), u"Added 1 photo to \u201CTrip\u201D"_s);
        // Frame 2 was the selection until now; choosing the project from cell 0's menu made frame
        // 0 the current one and the single photo added.
        QCOMPARE(setup.store.selected(), 0);
    }
};

#include "support/TestMain.h"
// The class with Q_OBJECT is defined in a .cpp file, so the generated .moc has to be included
// after it for the test to link.
TEST_MAIN(GridMenusTest)
#include "GridMenusTest.moc"
