// The smart-folder editor: its titles and buttons for a new and an edited
// folder, the form copied from the edited folder, the rule it describes, the
// live count that waits for the rule to rest, and saving (names, ids, the
// grid's collection), including a save the catalogue refuses.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <atomic>
#include <memory>

#include "app/sidebar/SmartFolderEditor.h"
#include "../document/OrganisingSetup.h"

using namespace Qt::StringLiterals;
using CorvelCore::FilmType;

namespace {

// Counts with a number the test chooses and records every rule counted.
class SmartCountingStore final : public RollStore {
  public:
    using RollStore::RollStore;
    // Filled on the GUI thread, where the reads are made.
    mutable std::vector<CorvelCore::SmartRule> counted;
    // Shared and atomic because the function returned by countsRead() may run on another thread
    // and outlive the call. The number is read when that function runs, so a change made before
    // then still counts.
    std::shared_ptr<std::atomic<std::uint32_t>> answer = std::make_shared<std::atomic<std::uint32_t>>(1);
    // A plain bool is enough here, since its value is copied into the read at the moment the read
    // is made. Set it before the count starts, as a later change does not reach a read already
    // made.
    bool failing = false;

  protected:
    // Records the rule at once and leaves the answer to the returned function. A request for
    // several rules at a time is answered but not recorded, so `counted` holds just the requests
    // for a single rule.
    std::function<std::vector<std::uint32_t>()> countsRead(std::vector<CorvelCore::SmartRule> rules) const override {
        if (rules.size() == 1)
            counted.push_back(rules.front());
        const std::size_t size = rules.size();
        // Everything is captured by value and `this` is not, so the function touches no member of
        // the store while it runs.
        return [answer = answer, size, failing = failing]() -> std::vector<std::uint32_t> {
            // The exception stands for a read that fails, which the editor has to turn into a
            // blank count line.
            if (failing)
                throw std::runtime_error("no count");
            // One number for each rule asked about: three rules with the answer 1 give {1, 1, 1}.
            return std::vector<std::uint32_t>(size, answer->load());
        };
    }
};

using SmartSetup = OrganisingSetup<SmartCountingStore>;

// While this trigger exists, SQLite aborts each insert into smart_folders, so a save fails inside
// the catalogue and takes the same path as a real write error.
const char* const refuseFolders =
    "CREATE TRIGGER refuse_folders BEFORE INSERT ON smart_folders BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;";
// IF EXISTS lets this run without an error when the trigger is not there.
const char* const allowFolders = "DROP TRIGGER IF EXISTS refuse_folders;";

// Each part of the rule differs from its empty value, so a field lost between the folder, the form
// and the catalogue shows up in a comparison. The `false` inside the rule means not edited, which
// is a condition of its own and not the same as an unset one.
CorvelCore::SmartFolder portraFolder() {
    return CorvelCore::SmartFolder{"4C1D2E8A-0000-4000-8000-00000000AB01",
                                   "Portra keepers",
                                   CorvelCore::SmartRule{"portra beach",
                                                         {FilmType::colorNegative, FilmType::positive},
                                                         3,
                                                         std::string("green"),
                                                         false,
                                                         90u},
                                   false};
}

// Looks in the catalogue itself, so a check with it sees what was stored and not what the editor
// or the store still holds. An unknown id gives nullopt.
std::optional<CorvelCore::SmartFolder> storedFolder(const std::string& id) {
    for (const CorvelCore::SmartFolder& folder : Library::catalog()->smartFolders())
        if (folder.id == id)
            return folder;
    return std::nullopt;
}

// Clears the field in code and then sends key presses, so the text arrives through the field's key
// handling as it does from a person typing.
void type(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
}

}  // namespace

// The count tests depend on setup.advance(), which moves time on in milliseconds past the editor's
// wait, and on setup.idle() before they look at a result. The saving tests compare three places:
// the catalogue, the collection the store shows and the failures it reported.
class SmartEditorTest : public QObject {
    Q_OBJECT

  private slots:
    void aNewFolderIsCreatedAnExistingOneSaved() {
        SmartSetup setup;
        // No folder means a new one. Its pickers then start on the entries that set no condition.
        SmartFolderEditor fresh(setup.store, std::nullopt);
        QCOMPARE(fresh.titleLabel()->text(), u"New Smart Folder"_s);
        QCOMPARE(fresh.saveButton()->text(), u"Create"_s);
        QCOMPARE(fresh.cancelButton()->text(), u"Cancel"_s);
        // The default button is the one Return presses in a dialog, and
        // aNewFolderGetsAnUpperCaseUuid relies on that.
        QVERIFY(fresh.saveButton()->isDefault());
        QCOMPARE(fresh.nameField()->text(), QString());
        QCOMPARE(fresh.ratingBox()->currentText(), u"Any"_s);
        QCOMPARE(fresh.labelBox()->currentText(), u"Any"_s);
        QCOMPARE(fresh.editedBox()->currentText(), u"Either"_s);
        QCOMPARE(fresh.daysBox()->currentText(), u"Any time"_s);

        SmartFolderEditor editing(setup.store, portraFolder());
        QCOMPARE(editing.titleLabel()->text(), u"Edit Smart Folder"_s);
        QCOMPARE(editing.saveButton()->text(), u"Save"_s);
        QCOMPARE(editing.nameField()->text(), u"Portra keepers"_s);
        QCOMPARE(editing.wordsField()->text(), u"portra beach"_s);
        QVERIFY(editing.typeBox(FilmType::colorNegative)->isChecked());
        QVERIFY(!editing.typeBox(FilmType::blackAndWhite)->isChecked());
        QVERIFY(!editing.typeBox(FilmType::slide)->isChecked());
        QVERIFY(editing.typeBox(FilmType::positive)->isChecked());
        QCOMPARE(editing.ratingBox()->currentText(), u"\u2605\u2605\u2605 and up"_s);
        QCOMPARE(editing.labelBox()->currentText(), u"Green"_s);
        // The picker has three states: false gives this text, while an unset value would give
        // "Either" and true would give "Edited".
        QCOMPARE(editing.editedBox()->currentText(), u"Not yet edited"_s);
        QCOMPARE(editing.daysBox()->currentText(), u"In the last 90 days"_s);
        // The form gives back the rule it was filled from, so opening a folder and saving it
        // untouched changes nothing.
        QCOMPARE(editing.rule(), portraFolder().rule);

        // Saved under its own id, and shown in the grid.
        QVERIFY(editing.save());
        // Looked up by the old id, so a save that stored the folder under a fresh id would find
        // nothing here.
        const std::optional<CorvelCore::SmartFolder> stored = storedFolder(portraFolder().id);
        QVERIFY(stored);
        QCOMPARE(stored->name, portraFolder().name);
        QCOMPARE(stored->rule, portraFolder().rule);
        // Checked before the optional is dereferenced in the two lines below.
        QVERIFY(setup.store.collection());
        QCOMPARE(setup.store.collection()->id, QString::fromStdString(portraFolder().id));
        QCOMPARE(setup.store.collection()->title, u"Portra keepers"_s);
        QCOMPARE(editing.result(), int(QDialog::Accepted));
        QVERIFY(setup.failures.isEmpty());
    }

    void thePickersOfferTheirEntries() {
        SmartSetup setup;
        SmartFolderEditor editor(setup.store, std::nullopt);
        // Reads the entries in order, so one that is missing, added or moved fails the comparison.
        // The order matters because theFormDescribesItsRule chooses entries by index.
        const auto entries = [](QComboBox* box) {
            QStringList texts;
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            return texts;
        };
        // The index is the lowest rating: entry 0 sets none, entry 3 is three stars and up, and
        // entry 5 is five stars, where "and up" would have nothing to add.
        QCOMPARE(entries(editor.ratingBox()),
                 (QStringList{u"Any"_s, u"\u2605 and up"_s, u"\u2605\u2605 and up"_s, u"\u2605\u2605\u2605 and up"_s,
                              u"\u2605\u2605\u2605\u2605 and up"_s, u"\u2605\u2605\u2605\u2605\u2605"_s}));
        QCOMPARE(entries(editor.labelBox()),
                 (QStringList{u"Any"_s, u"Red"_s, u"Yellow"_s, u"Green"_s, u"Blue"_s, u"Purple"_s}));
        QCOMPARE(entries(editor.editedBox()), (QStringList{u"Either"_s, u"Edited"_s, u"Not yet edited"_s}));
        QCOMPARE(entries(editor.daysBox()),
                 (QStringList{u"Any time"_s, u"In the last week"_s, u"In the last 30 days"_s, u"In the last 90 days"_s,
                              u"In the last year"_s}));
        // Qt takes a single & in a button's text as the mark of a shortcut key, so it is doubled
        // to show one.
        QCOMPARE(editor.typeBox(FilmType::blackAndWhite)->text(), u"B&&W"_s);
    }

    void theFormDescribesItsRule() {
        SmartSetup setup;
        SmartFolderEditor editor(setup.store, std::nullopt);
        // The empty rule: no words, no film types, rating 0, and label, edited state and age all
        // unset.
        QCOMPARE(editor.rule(), (CorvelCore::SmartRule{{}, {}, 0, std::nullopt, std::nullopt, std::nullopt}));
        // Ticked in this order, stored in the fixed one.
        editor.typeBox(FilmType::slide)->click();
        editor.typeBox(FilmType::colorNegative)->click();
        // The leading space and the double space are there on purpose, since the query has to keep
        // the words exactly as typed.
        type(editor.wordsField(), u" two  words "_s);
        editor.ratingBox()->setCurrentIndex(5);
        // setCurrentIndex() does not emit activated(), which QComboBox keeps for a choice made by
        // the user, so the test sends it after each change.
        emit editor.ratingBox()->activated(5);
        editor.labelBox()->setCurrentIndex(4);
        emit editor.labelBox()->activated(4);
        editor.editedBox()->setCurrentIndex(1);
        emit editor.editedBox()->activated(1);
        editor.daysBox()->setCurrentIndex(1);
        emit editor.daysBox()->activated(1);
        const CorvelCore::SmartRule rule = editor.rule();
        // Slide was ticked first and still comes second. With a fixed order, the same ticks give
        // equal rules whatever the order of the clicks.
        QCOMPARE(rule.filmTypes, (std::vector<FilmType>{FilmType::colorNegative, FilmType::slide}));
        QCOMPARE(rule.query, std::string(" two  words "));
        QCOMPARE(rule.minRating, 5);
        // Index 4 shows "Blue", but the rule holds the lower-case name.
        QCOMPARE(rule.label, std::optional<std::string>("blue"));
        QCOMPARE(rule.edited, std::optional(true));
        // Index 1 is "In the last week", which the rule holds as 7 days.
        QCOMPARE(rule.addedWithinDays, std::optional<std::uint32_t>(7));
        // Unticking everything is any film type again.
        editor.typeBox(FilmType::slide)->click();
        editor.typeBox(FilmType::colorNegative)->click();
        QVERIFY(editor.rule().filmTypes.empty());
    }

    void theCountKeyTellsEveryRuleApart() {
        const CorvelCore::SmartRule plain{{}, {}, 0, std::nullopt, std::nullopt, std::nullopt};
        // The first rule stays empty and each of the other eight changes one field of it, so two
        // rules with the same key differ in a single field that the key misses.
        std::vector<CorvelCore::SmartRule> rules(9, plain);
        rules[1].query = "a";
        rules[2].filmTypes = {FilmType::colorNegative};
        rules[3].filmTypes = {FilmType::slide};
        rules[4].minRating = 2;
        rules[5].label = "red";
        // Unset, false and true are three different conditions, so the key needs three forms for
        // them. The empty rule covers the unset one.
        rules[6].edited = false;
        rules[7].edited = true;
        // Zero days is a set value. A key that wrote an unset age as 0 would mix this rule up with
        // the empty one.
        rules[8].addedWithinDays = 0;
        QSet<QString> keys;
        for (const CorvelCore::SmartRule& rule : rules)
            keys.insert(SmartFolderEditor::countKey(rule));
        // A set keeps equal keys once, so any collision leaves fewer than nine.
        QCOMPARE(keys.size(), 9);
    }

    void typingIsCountedOnceItRests() {
        SmartSetup setup;
        setup.store.answer->store(1);
        SmartFolderEditor editor(setup.store, std::nullopt);
        // While there is no count the label holds a single space, not an empty text.
        QCOMPARE(editor.countLabel()->text(), u" "_s);
        // The empty rule, 0.2 s after the sheet opens.
        setup.advance(199);
        QCOMPARE(setup.store.counted.size(), std::size_t(0));
        // The wait is exactly 200 ms: nothing is counted after 199, and one more millisecond
        // starts the read.
        setup.advance(1);
        QCOMPARE(setup.store.counted.size(), std::size_t(1));
        // The rule is recorded when the read is made, but the number reaches the label after the
        // read has finished, so the label is checked after this wait.
        setup.idle();
        QCOMPARE(editor.count(), std::optional<std::uint32_t>(1));
        QCOMPARE(editor.countLabel()->text(), u"1 photo matches"_s);

        // A burst of keys: the old count stays until the typing rests.
        setup.store.answer->store(0);
        // Five keys 150 ms apart take 750 ms in all, far longer than the wait, yet each key starts
        // the wait again and no count runs in between.
        for (const QChar key : u"beach"_s) {
            QTest::keyClicks(editor.wordsField(), QString(key));
            setup.advance(150);
        }
        QCOMPARE(setup.store.counted.size(), std::size_t(1));
        QCOMPARE(editor.countLabel()->text(), u"1 photo matches"_s);
        // 150 ms have passed since the last key, so 49 more make 199 and the next one makes 200.
        setup.advance(49);
        QCOMPARE(setup.store.counted.size(), std::size_t(1));
        setup.advance(1);
        QCOMPARE(setup.store.counted.size(), std::size_t(2));
        // One read for the whole word; the shorter texts on the way to it were not counted.
        QCOMPARE(setup.store.counted.back().query, std::string("beach"));
        setup.idle();
        QCOMPARE(editor.countLabel()->text(), u"0 photos match"_s);

        // The name is no part of the rule: nothing to count again.
        QTest::keyClicks(editor.nameField(), u"Beach"_s);
        // Five times the wait, so a count started by the name would have shown up by now.
        setup.advance(1000);
        QCOMPARE(setup.store.counted.size(), std::size_t(2));

        // A failed count blanks the line.
        setup.store.failing = true;
        // The tick changes the rule, which is what asks for the new count that then fails.
        editor.typeBox(FilmType::slide)->click();
        setup.advance(200);
        setup.idle();
        QVERIFY(!editor.count());
        QCOMPARE(editor.countLabel()->text(), u" "_s);
    }

    void aClosedSheetCountsNoMore() {
        SmartSetup setup;
        SmartFolderEditor editor(setup.store, std::nullopt);
        editor.show();
        // No time has passed yet, so the count of the empty rule is still waiting when Escape
        // closes the sheet, and closing has to drop it.
        QTest::keyClick(&editor, Qt::Key_Escape);
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        setup.advance(1000);
        QCOMPARE(setup.store.counted.size(), std::size_t(0));
    }

    void theCountTextsAreSingularForOne_data() {
        QTest::addColumn<std::optional<std::uint32_t>>("count");
        QTest::addColumn<QString>("text");
        // No count and a count of zero are different cases: the first leaves the line blank, the
        // second says so in words.
        QTest::newRow("none") << std::optional<std::uint32_t>() << u" "_s;
        QTest::newRow("zero") << std::optional<std::uint32_t>(0) << u"0 photos match"_s;
        QTest::newRow("one") << std::optional<std::uint32_t>(1) << u"1 photo matches"_s;
        QTest::newRow("many") << std::optional<std::uint32_t>(12345) << u"12345 photos match"_s;
    }
    void theCountTextsAreSingularForOne() {
        QFETCH(std::optional<std::uint32_t>, count);
        QFETCH(QString, text);
        QCOMPARE(SmartFolderEditor::countText(count), text);
    }

    void blankNamesBecomeSmartFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("empty") << QString() << u"Smart Folder"_s;
        // A tab counts as blank just as spaces do.
        QTest::newRow("blanks") << u" \t  "_s << u"Smart Folder"_s;
        // Blanks matter just for deciding whether the name is empty. A name with any other
        // character is kept as typed, outer spaces included.
        QTest::newRow("spaces kept") << u"  Night shots "_s << u"  Night shots "_s;
        QTest::newRow("plain") << u"B&W keepers"_s << u"B&W keepers"_s;
    }
    void blankNamesBecomeSmartFolder() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QCOMPARE(SmartFolderEditor::savedName(typed), saved);
    }

    void aNewFolderGetsAnUpperCaseUuid() {
        SmartSetup setup;
        // Made with new because WA_DeleteOnClose lets the dialog delete itself. After Return has
        // closed it the pointer must not be used, so the checks below ask the store and the
        // catalogue.
        auto* editor = new SmartFolderEditor(setup.store, std::nullopt);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->show();
        type(editor->nameField(), u"   "_s);
        editor->typeBox(FilmType::blackAndWhite)->click();
        // Return in the name field presses the default button, so this also covers the way from
        // the keyboard to the save.
        QTest::keyClick(editor->nameField(), Qt::Key_Return);
        QVERIFY(setup.store.collection());
        QCOMPARE(setup.store.collection()->title, u"Smart Folder"_s);
        const QString id = setup.store.collection()->id;
        // The form of a random UUID, version 4, in capitals: the third group starts with 4 and the
        // fourth with 8, 9, A or B. The id of portraFolder() fits it, with 4000 and 8000 in those
        // places.
        static const QRegularExpression uuid(
            u"^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_s);
        QVERIFY2(uuid.match(id).hasMatch(), qPrintable(id));
        const std::optional<CorvelCore::SmartFolder> stored = storedFolder(id.toStdString());
        QVERIFY(stored);
        QCOMPARE(stored->name, std::string("Smart Folder"));
        QCOMPARE(stored->rule.filmTypes, std::vector<FilmType>{FilmType::blackAndWhite});
        QVERIFY(!stored->builtin);
        // Two calls in a row have to differ, or a second new folder would take the id of the
        // first.
        QVERIFY(SmartFolderEditor::newId() != SmartFolderEditor::newId());
    }

    void cancelLeavesTheCatalogueAndTheGridAlone() {
        SmartSetup setup;
        // Puts a known collection into the grid first, so that a cancelled edit has something it
        // could wrongly replace.
        setup.store.showCollection(RollStore::libraryViews().front());
        const std::size_t before = Library::catalog()->smartFolders().size();
        SmartFolderEditor editor(setup.store, std::nullopt);
        editor.show();
        type(editor.nameField(), u"Never saved"_s);
        editor.cancelButton()->click();
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QCOMPARE(Library::catalog()->smartFolders().size(), before);
        QCOMPARE(setup.store.collection()->id, u"library.all"_s);
    }

    void aRefusedSaveKeepsTheSheetAndTheGrid() {
        SmartSetup setup;
        setup.store.showCollection(RollStore::libraryViews().front());
        const std::size_t before = Library::catalog()->smartFolders().size();
        SmartFolderEditor editor(setup.store, std::nullopt);
        editor.show();
        type(editor.nameField(), u"Refused"_s);
        type(editor.wordsField(), u"kept"_s);
        // Installed after the typing and right before the save, so the save is the step that meets
        // it.
        QVERIFY(test_support::runCatalogSql(refuseFolders));
        QVERIFY(!editor.save());
        // The second attempt goes through the button. Both attempts fail, which makes the two
        // reported failures below.
        editor.saveButton()->click();
        // Dropped ahead of the checks below, because a failed check leaves the function at once
        // and the last save needs the trigger gone.
        QVERIFY(test_support::runCatalogSql(allowFolders));
        QVERIFY(editor.isVisible());
        // 0 is also the value of QDialog::Rejected, so it rules out an accepted sheet, and
        // isVisible() above is what shows that the sheet is still open.
        QCOMPARE(editor.result(), 0);
        QCOMPARE(editor.rule().query, std::string("kept"));
        QCOMPARE(setup.store.collection()->id, u"library.all"_s);
        QCOMPARE(Library::catalog()->smartFolders().size(), before);
        QCOMPARE(setup.failures.size(), 2);
        // The text after the colon is the reason of the failure and is left open here.
        QVERIFY2(setup.failures.front().startsWith(u"Couldn't save the Smart Folder \u201CRefused\u201D: "_s),
                 qPrintable(setup.failures.front()));

        // Once the catalogue takes it, the same sheet saves and closes.
        QVERIFY(editor.save());
        QVERIFY(!editor.isVisible());
        QCOMPARE(setup.store.collection()->title, u"Refused"_s);
    }
};

#include "support/TestMain.h"
TEST_MAIN(SmartEditorTest)
#include "SmartEditorTest.moc"
