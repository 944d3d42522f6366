// The Smart Folders and Projects sections and the sidebar's questions: rows,
// menus and the state they set; the smart-folder editor opened through its
// hook; the delete confirmations, the project name prompt and the roll
// removal, answered by scripted dialogs over the test catalogue.
#include <QAction>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include "app/document/FolderPaths.h"
#include "app/sidebar/ProjectRow.h"
#include "app/sidebar/ProjectsSection.h"
#include "app/sidebar/SidebarDialogs.h"
#include "app/sidebar/SidebarSection.h"
#include "app/sidebar/SmartFoldersSection.h"
#include "client/Engine.h"
#include "SidebarSetup.h"

using namespace Qt::StringLiterals;
using Answer = ScriptedDialogs::Answer;

namespace {

// Separators become empty strings whatever text they may carry, so an expected list can show where
// they stand.
QStringList dialogMenuTexts(const QMenu* menu) {
    QStringList found;
    for (const QAction* action : menu->actions())
        found << (action->isSeparator() ? QString() : action->text());
    return found;
}

// Searches the top level only, which is enough for these flat menus. Returns null for a missing
// entry, and the callers trigger the result directly.
QAction* dialogMenuAction(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Adds a space and the first eight hex digits of a new UUID, as in "Rule 3f9a1c20". Tests that
// look a project up by name then find their own and not one that happens to share the stem.
// Without braces the digits start at the first character.
QString unique(const QString& stem) {
    return stem + u' ' + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// Builds a folder in memory only; a test that needs it in the catalogue saves it itself. With
// builtin false, the row gets the filled symbol and a menu, which the built-in folders lack.
CorvelCore::SmartFolder userFolder(const QString& name) {
    CorvelCore::SmartFolder folder{};
    // The id is new on each call, so two folders with the same name can still be told apart.
    folder.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    folder.name = name.toStdString();
    folder.rule.query = "beach";
    folder.builtin = false;
    return folder;
}

// Compares ids and not names, since a name need not belong to one folder alone.
bool hasSmart(const RollStore& store, const std::string& id) {
    return std::ranges::any_of(store.smartFolders(), [&](const auto& folder) { return folder.id == id; });
}

// Takes the first project with that name and returns a copy, which stays valid when the store's
// list changes later.
std::optional<CorvelCore::ProjectRecord> projectNamed(const RollStore& store, const QString& name) {
    for (const CorvelCore::ProjectRecord& project : store.projects())
        if (QString::fromStdString(project.name) == name)
            return project;
    return std::nullopt;
}

}  // namespace

// Asking works in two steps. A click or a setter only records in the sidebar what is to be edited,
// named, deleted or removed; the dialog comes up, takes the scripted answer and clears that state
// during settle(). An answer must therefore be queued before settle(), and the checks made before
// it see the request still pending.
class SidebarDialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void builtInSmartFoldersShowButOfferNoMenu() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        SmartFoldersSection* section = sidebar.smartSection();
        const auto builtins = CorvelCore::builtinSmartFolders();
        // The size is fixed here so that a change to the built-in set is noticed; the rows may be
        // more, as the catalogue can hold folders of the user's.
        QCOMPARE(builtins.size(), 5u);
        QVERIFY(section->rows().size() >= builtins.size());
        // Matches rows and built-in folders by index, so this also checks that the built-in ones
        // come first and in their own order.
        for (std::size_t i = 0; i < builtins.size(); ++i) {
            SmartFolderRow* row = section->rows()[i];
            QCOMPARE(row->id(), QString::fromStdString(builtins[i].id));
            QCOMPARE(row->text(), QString::fromStdString(builtins[i].name));
            QCOMPARE(SmartFolderRow::symbolFor(row->folder()), u"gearshape"_s);
            QCOMPARE(row->toolTip(), u"Fills itself with every matching photo, now and later."_s);
            // Null means there is no menu at all, not an empty one, so code that shows the menu
            // has to test for it.
            QVERIFY(!row->makeMenu(nullptr));
        }

        // A click shows the folder, highlights it, then brings the grid.
        SmartFolderRow* first = section->rows().front();
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(setup.browses, 1);
        // This is the collection recorded at the moment the grid was asked for. It proves that the
        // folder was set first; the other way round, the grid would open on the previous
        // collection.
        QCOMPARE(setup.collectionAtBrowse, first->id());
        QVERIFY(first->isSelected());
    }

    void theUsersFolderIsEditedOrDeletedThroughTheState() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        const CorvelCore::SmartFolder mine = userFolder(u"Beaches"_s);
        // The store's list is replaced as a whole, so the built-in folders are copied in before
        // the user's is added.
        std::vector<CorvelCore::SmartFolder> listed = CorvelCore::builtinSmartFolders();
        listed.push_back(mine);
        setup.store.setSmartFolders(listed);
        SmartFolderRow* row = sidebar.smartSection()->row(QString::fromStdString(mine.id));
        QVERIFY(row);
        QCOMPARE(SmartFolderRow::symbolFor(row->folder()), u"gearshape.fill"_s);
        QCOMPARE(row->toolTip(), u"Fills itself with every photo that matches its rule, now and later. Right-click "
                                 u"to edit or delete it."_s);
        std::unique_ptr<QMenu> menu(row->makeMenu(nullptr));
        QCOMPARE(dialogMenuTexts(menu.get()), (QStringList{u"Edit…"_s, u"Delete…"_s}));
        // Without settle() the request stays pending, so the test can read it although no editor
        // was set up and no answer was queued.
        dialogMenuAction(menu.get(), u"Edit…"_s)->trigger();
        QVERIFY(sidebar.editingSmart());
        QCOMPARE(sidebar.editingSmart()->id(), QString::fromStdString(mine.id));
        // The folder inside the request is what tells editing from making a new one.
        QVERIFY(sidebar.editingSmart()->folder);
        dialogMenuAction(menu.get(), u"Delete…"_s)->trigger();
        QVERIFY(sidebar.deletingSmart());
        QCOMPARE(sidebar.deletingSmart()->id, mine.id);
    }

    void theEditorOpensThroughItsHookAndClearsTheStateWhenClosed() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        // Notes each call of the hook: the folder's id, or nothing when a new folder is wanted.
        std::vector<std::optional<std::string>> asked;
        // Turns null when the dialog is destroyed, which lets the test see that a closed editor is
        // also deleted and not merely hidden.
        QPointer<QDialog> sheet;
        // The hook only makes the dialog and returns it. Showing it, watching for its end and
        // deleting it are left to the sidebar, as the checks below require.
        sidebar.setSmartEditor([&](const std::optional<CorvelCore::SmartFolder>& folder, QWidget* window) {
            asked.push_back(folder ? std::optional(folder->id) : std::nullopt);
            sheet = new QDialog(window);
            return sheet.data();
        });
        auto* plus = sidebar.section(u"sidebar.smart"_s)->findChild<QAbstractButton*>(u"addSmartFolder"_s);
        QVERIFY(plus);
        QCOMPARE(plus->toolTip(), u"New Smart Folder: a saved rule that fills itself"_s);
        QTest::mouseClick(plus, Qt::LeftButton);
        QVERIFY(sidebar.editingSmart());
        // A request without a folder has the fixed id "new" instead of a folder's id.
        QCOMPARE(sidebar.editingSmart()->id(), u"new"_s);
        // The click alone doesn't call the hook; the editor opens here.
        SidebarSetup::settle();
        QCOMPARE(asked.size(), 1u);
        QVERIFY(!asked.front());
        QVERIFY(sheet && sheet->isVisible());
        // Closing the dialog from its own side must clear the sidebar's request. If it stayed set,
        // the sidebar would still count as editing.
        sheet->reject();
        SidebarSetup::settle();
        QVERIFY(!sidebar.editingSmart());
        QVERIFY(!sheet);

        // Clearing the state closes an open editor.
        const CorvelCore::SmartFolder mine = userFolder(u"Mine"_s);
        sidebar.setEditingSmart(SmartEdit{mine});
        SidebarSetup::settle();
        QCOMPARE(asked.size(), 2u);
        QCOMPARE(asked.back(), std::optional(mine.id));
        QVERIFY(sheet && sheet->isVisible());
        // The opposite direction: the request is taken back while the dialog is open, and the
        // dialog has to close and be deleted.
        sidebar.setEditingSmart(std::nullopt);
        SidebarSetup::settle();
        QVERIFY(!sheet);
    }

    void deletingASmartFolderAsksFirst() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        const CorvelCore::SmartFolder mine = userFolder(unique(u"Rule"_s));
        // Saved through the store, because the second half has to see the folder leave the store
        // and not just the list on screen.
        QVERIFY(setup.store.saveSmartFolder(mine));
        QVERIFY(hasSmart(setup.store, mine.id));

        // Escape (the cancelling answer) deletes nothing.
        setup.fixture.dialogs.then(Answer::cancel());
        // Set directly instead of through the row's menu, which another test covers.
        sidebar.setDeletingSmart(mine);
        SidebarSetup::settle();
        QVERIFY(!sidebar.deletingSmart());
        QVERIFY(hasSmart(setup.store, mine.id));
        // Holds what was asked up to now. The size of 1 shows that the cancelled question wasn't
        // put a second time once the state was cleared.
        const auto questions = setup.fixture.dialogs.askedOf<Question>();
        QCOMPARE(questions.size(), 1u);
        QCOMPARE(questions.front().message,
                 u"Delete the Smart Folder \u201C"_s + QString::fromStdString(mine.name) + u"\u201D?"_s);
        QCOMPARE(questions.front().informative, u"Only the saved rule goes; no photos are touched."_s);
        QCOMPARE(questions.front().buttons, (QStringList{u"Delete"_s, u"Cancel"_s}));
        // An index into the buttons, counted from 0: in {Delete, Cancel} it points at Cancel,
        // which is what Escape chooses.
        QCOMPARE(questions.front().cancelButton, std::optional(1));

        // The scripted answer picks a button by its label, so the label must match the one in the
        // question.
        setup.fixture.dialogs.then(Answer::button(u"Delete"_s));
        sidebar.setDeletingSmart(mine);
        SidebarSetup::settle();
        QVERIFY(!sidebar.deletingSmart());
        QVERIFY(!hasSmart(setup.store, mine.id));
        // The row has to go too, not only the saved folder.
        QVERIFY(!sidebar.smartSection()->row(QString::fromStdString(mine.id)));
    }

    void projectsListWithCountsAndANoteWhenThereAreNone() {
        SidebarSetup setup;
        // Emptied before the view is made, so the section starts with nothing to list whatever the
        // catalogue holds.
        setup.store.setProjects({});
        SidebarView& sidebar = setup.make();
        ProjectsSection* section = sidebar.projectsSection();
        QVERIFY(section->rows().empty());
        // Asks whether the note would show if the section did, so the result doesn't depend on the
        // window being on screen.
        QVERIFY(section->note()->isVisibleTo(section));
        QCOMPARE(section->note()->text(), u"Group photos from any rolls: right-click photos › Add to Project."_s);

        const QString name = unique(u"Empty"_s);
        // The project is made with no photos, hence the count "0" below. The note must vanish and
        // the row appear without settle().
        const std::optional<CorvelCore::ProjectRecord> made = setup.store.createProject(name, {});
        QVERIFY(made);
        QVERIFY(!section->note()->isVisibleTo(section));
        ProjectRow* row = section->row(QString::fromStdString(made->id));
        QVERIFY(row);
        QCOMPARE(row->titleText(), name);
        QCOMPARE(row->countText(), u"0"_s);
        QCOMPARE(row->toolTip(), u"Photos you picked from any rolls. Right-click to rename or delete it; the photos "
                                 u"stay in their rolls."_s);
        QVERIFY(!row->isOpen());
        SidebarSetup::settle();
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(setup.browses, 1);
        QVERIFY(setup.store.openRoll());
        // A project opens as a roll that carries the project's id, and by that id the section
        // knows which row to mark.
        QCOMPARE(setup.store.openRoll()->projectID(), std::optional(QString::fromStdString(made->id)));
        // The row is looked up by id again after each change, since the section may have built new
        // rows in the meantime.
        QVERIFY(section->row(QString::fromStdString(made->id))->isOpen());

        // A collection shown takes the mark away.
        setup.store.showCollection(RollStore::libraryViews().front());
        QVERIFY(!section->row(QString::fromStdString(made->id))->isOpen());

        std::unique_ptr<QMenu> menu(section->row(QString::fromStdString(made->id))->makeMenu(nullptr));
        QCOMPARE(dialogMenuTexts(menu.get()), (QStringList{u"Rename…"_s, u"Delete…"_s}));
        // Rename… fills in the current name as well as the request, so the prompt can start from
        // it. Nothing settles after this, so no prompt comes up and no answer is needed.
        dialogMenuAction(menu.get(), u"Rename…"_s)->trigger();
        QCOMPARE(sidebar.newName(), name);
        // isNew() is what separates the two uses of the same prompt, creating and renaming.
        QVERIFY(sidebar.naming() && !sidebar.naming()->isNew());
        QCOMPARE(sidebar.naming()->id(), QString::fromStdString(made->id));
        dialogMenuAction(menu.get(), u"Delete…"_s)->trigger();
        QVERIFY(sidebar.deletingProject());
        QCOMPARE(sidebar.deletingProject()->id, made->id);
    }

    void createWithAnEmptyNameMakesOpensAndBrowses() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        auto* plus = sidebar.section(u"sidebar.projects"_s)->findChild<QAbstractButton*>(u"addProject"_s);
        QVERIFY(plus);
        QCOMPARE(plus->toolTip(), u"New project: photos picked from any rolls"_s);
        // Leaves an old text behind, so the test can see that the plus button clears it and a new
        // project doesn't start with another one's name.
        sidebar.setNewName(u"left over"_s);
        // Counted first because the catalogue may already hold projects; the check is for one
        // more, not for a fixed number.
        const std::size_t before = setup.store.projects().size();
        // An empty text that was accepted, which is different from cancelling: the project is
        // still made.
        setup.fixture.dialogs.then(Answer::text(QString()));
        // The click only records the request. The next checks read it before settle() shows the
        // prompt.
        QTest::mouseClick(plus, Qt::LeftButton);
        // The text is cleared before the prompt is asked for.
        QCOMPARE(sidebar.newName(), QString());
        QVERIFY(sidebar.naming() && sidebar.naming()->isNew());
        QCOMPARE(sidebar.naming()->id(), u"new"_s);
        SidebarSetup::settle();

        const auto prompts = setup.fixture.dialogs.askedOf<TextPrompt>();
        QCOMPARE(prompts.size(), 1u);
        QCOMPARE(prompts.front().title, u"New Project"_s);
        QCOMPARE(prompts.front().message,
                 u"A set of photos picked from any rolls: a portfolio, a print queue, a family album."_s);
        QCOMPARE(prompts.front().text, QString());
        QCOMPARE(prompts.front().button, u"Create"_s);
        QCOMPARE(prompts.front().placeholder, u"Name"_s);
        QVERIFY(!sidebar.naming());
        QCOMPARE(setup.store.projects().size(), before + 1);
        // The empty name reached the catalogue, which named the project.
        const std::shared_ptr<Roll> open = setup.store.openRoll();
        QVERIFY(open && open->projectID());
        // A new project is opened and the grid brought up once; cancelling and renaming leave this
        // count at 0.
        QCOMPARE(setup.browses, 1);
        QVERIFY(sidebar.projectsSection()->row(*open->projectID()));
        QVERIFY(sidebar.projectsSection()->row(*open->projectID())->isOpen());
    }

    void cancelKeepsTheNameAndMakesNothing() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        const std::size_t before = setup.store.projects().size();
        // The prompt takes its first text from here, as the last check shows, so it is set before
        // the prompt is asked for.
        sidebar.setNewName(u"Print queue"_s);
        sidebar.setNaming(ProjectNaming::newProject());
        // Queued after the request but before settle(), which is early enough because the prompt
        // isn't shown until then.
        setup.fixture.dialogs.then(Answer::cancel());
        SidebarSetup::settle();
        QVERIFY(!sidebar.naming());
        // The text outlives a cancelled prompt, so only the plus button or an accepted name
        // replaces it.
        QCOMPARE(sidebar.newName(), u"Print queue"_s);
        QCOMPARE(setup.store.projects().size(), before);
        QCOMPARE(setup.browses, 0);
        QCOMPARE(setup.fixture.dialogs.askedOf<TextPrompt>().front().text, u"Print queue"_s);
    }

    void renameTakesTheTypedName() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        const QString name = unique(u"Old"_s);
        const std::optional<CorvelCore::ProjectRecord> made = setup.store.createProject(name, {});
        QVERIFY(made);
        const QString renamed = unique(u"New"_s);
        setup.fixture.dialogs.then(Answer::text(renamed));
        // Done in the same way as the row's menu: the current name goes in along with the request,
        // and the prompt opens with it.
        sidebar.setNewName(name);
        sidebar.setNaming(ProjectNaming::rename(*made));
        SidebarSetup::settle();
        const auto prompt = setup.fixture.dialogs.askedOf<TextPrompt>().front();
        QCOMPARE(prompt.title, u"Rename Project"_s);
        QCOMPARE(prompt.message, QString());
        QCOMPARE(prompt.button, u"Rename"_s);
        QCOMPARE(prompt.text, name);
        QVERIFY(!sidebar.naming());
        // The accepted text is written back, so the sidebar's name and the project's agree
        // afterwards.
        QCOMPARE(sidebar.newName(), renamed);
        QVERIFY(projectNamed(setup.store, renamed));
        // The old name must be gone; finding both would mean that a second project was made
        // instead of a rename.
        QVERIFY(!projectNamed(setup.store, name));
        QCOMPARE(setup.browses, 0);
    }

    void deletingAProjectAsksFirst() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        const QString name = unique(u"Album"_s);
        const std::optional<CorvelCore::ProjectRecord> made = setup.store.createProject(name, {});
        QVERIFY(made);
        setup.fixture.dialogs.then(Answer::cancel());
        // The request holds a copy of the record, so the question can name the project whatever
        // happens to the list.
        sidebar.setDeletingProject(*made);
        SidebarSetup::settle();
        QVERIFY(!sidebar.deletingProject());
        QVERIFY(projectNamed(setup.store, name));
        // The first and so far only question. It is read before the second one is asked, when
        // front() would no longer be the latest.
        const Question question = setup.fixture.dialogs.askedOf<Question>().front();
        QCOMPARE(question.message, u"Delete the project \u201C"_s + name + u"\u201D?"_s);
        QCOMPARE(question.informative, u"The photos stay in their rolls with all their edits."_s);
        QCOMPARE(question.buttons, (QStringList{u"Delete"_s, u"Cancel"_s}));

        setup.fixture.dialogs.then(Answer::button(u"Delete"_s));
        sidebar.setDeletingProject(*made);
        SidebarSetup::settle();
        // Three things must follow the Delete answer: the request is cleared, the project leaves
        // the store and its row disappears.
        QVERIFY(!sidebar.deletingProject());
        QVERIFY(!projectNamed(setup.store, name));
        QVERIFY(!sidebar.projectsSection()->row(QString::fromStdString(made->id)));
    }

    void removingARollAsksWithItsName() {
        SidebarSetup setup;
        SidebarView& sidebar = setup.make();
        const QString folder = setup.fixture.makeRoll(u"Removal"_s, {u"a.tif"_s});
        // Opens the folder as the current roll. It is in the list of rolls only after adopt(),
        // which is what removal needs.
        setup.store.browse(folder);
        const std::shared_ptr<Roll> roll = setup.store.roll();
        QVERIFY(setup.store.adopt(roll, true));
        QCOMPARE(setup.store.rolls().size(), 1u);

        setup.fixture.dialogs.then(Answer::cancel());
        sidebar.setRemoving(roll);
        SidebarSetup::settle();
        QVERIFY(!sidebar.removing());
        QCOMPARE(setup.store.rolls().size(), 1u);
        // Questions add up over a test, so the latest is read with back(); the second question
        // below relies on this.
        Question question = setup.fixture.dialogs.askedOf<Question>().back();
        // With no title of its own, the roll goes by its folder's name, here "Removal".
        QCOMPARE(question.message, u"Remove \u201CRemoval\u201D from the catalog?"_s);
        QCOMPARE(question.informative,
                 u"Its photos' edits, ratings, labels, tags, notes and history are deleted from the catalog, and the "
                 u"photos leave every Project they're in. This can't be undone. The photos stay on disk; adding the "
                 u"folder again brings them back without any of these."_s);
        QCOMPARE(question.buttons, (QStringList{u"Remove"_s, u"Cancel"_s}));

        // A roll with a title of its own is named by it.
        roll->setCustomTitle(u"Summer in Rome"_s);
        // The cancelled question left the roll in place, so the same roll can be asked about
        // again, now under its new title.
        setup.fixture.dialogs.then(Answer::button(u"Remove"_s));
        sidebar.setRemoving(roll);
        SidebarSetup::settle();
        question = setup.fixture.dialogs.askedOf<Question>().back();
        QCOMPARE(question.message, u"Remove \u201CSummer in Rome\u201D from the catalog?"_s);
        QVERIFY(!sidebar.removing());
        // The list held this one roll, so an empty list means that it was the one removed.
        QVERIFY(setup.store.rolls().empty());
    }
};

#include "support/TestMain.h"
// As the class with Q_OBJECT is defined here and not in a header, the moc file included after this
// line is needed for the test to link.
TEST_MAIN(SidebarDialogsTest)
#include "SidebarDialogsTest.moc"
