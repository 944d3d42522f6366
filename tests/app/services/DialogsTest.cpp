// The dialogs as the user gets them (window-modal, Qt's own, buttons in the
// question's order, closing a question presses its cancel button) and the
// scripted dialogs the tests answer with.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>

#include "app/services/Dialogs.h"
#include "support/ScriptedDialogs.h"

using namespace Qt::StringLiterals;

namespace {

// The order of the titles fixes the numbers the tests below expect as answers: Cancel is 0, Remove
// is 1 and Locate is 2. Moving a title means changing the default and cancel indexes here and
// those expectations too.
Question locateQuestion() {
    Question question;
    question.message = u"The folder of \u201cRoll 1\u201d can't be found."_s;
    question.informative = u"Locate it, or remove the roll."_s;
    question.buttons = QStringList{u"Cancel"_s, u"Remove"_s, u"Locate\u2026"_s};
    question.defaultButton = 2;
    question.cancelButton = 0;
    return question;
}

// Does `act` to the modal dialog once it runs.
void whenShown(std::function<void(QWidget*)> act) {
    // The call is only posted here; it runs when an event loop next turns, which is the loop of
    // the dialog opened afterwards. So this has to be called before the blocking call such as
    // `ask`, never after it.
    QMetaObject::invokeMethod(
        qApp,
        [act = std::move(act)] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr) {
                // Never leave a dialog running: the test would hang.
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                        dialog->reject();
                // Records the failure and leaves the lambda, so `act` is never handed a null
                // widget.
                QFAIL("no modal dialog is shown");
            }
            act(modal);
        },
        Qt::QueuedConnection);
}

}  // namespace

// Three kinds of test share this class: some build a dialog through the static functions of
// `QtDialogs` and read its properties without running it, some run the real dialog and answer it
// through `whenShown`, and the last uses the scripted answers. `window_` is the common parent; as
// a widget member it needs the QApplication to exist before the test object is made.
class DialogsTest : public QObject {
    Q_OBJECT

    QWidget window_;

  private slots:
    void questionBoxKeepsOrderDefaultAndCancel() {
        const Question question = locateQuestion();
        const auto box = QtDialogs::questionBox(question, &window_);
        // The titles are collected in the order the box reports its buttons, so a swapped pair
        // fails here even when all three are present.
        QStringList titles;
        for (QAbstractButton* button : box->buttons())
            titles << button->text();
        QCOMPARE(titles, question.buttons);
        QCOMPARE(box->defaultButton()->text(), u"Locate\u2026"_s);
        QCOMPARE(box->escapeButton()->text(), u"Cancel"_s);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), question.message);
        QCOMPARE(box->informativeText(), question.informative);
        // Not run: as if closed.
        QCOMPARE(QtDialogs::answerOf(*box, question), std::optional<int>(0));
        // The same box without a cancel button has no index to fall back on, so the answer is
        // empty. That is not the same as 0, which would mean the first button.
        Question noCancel = question;
        noCancel.cancelButton.reset();
        QCOMPARE(QtDialogs::answerOf(*QtDialogs::questionBox(noCancel, nullptr), noCancel), std::optional<int>());
    }

    // The button that deletes is drawn in red; the others keep their colour.
    void theDestructiveButtonIsRed() {
        // Index 1 is Remove, so the checks below expect the mark and the red on that button, and
        // look at Cancel, index 0, as the plain one.
        Question question = locateQuestion();
        question.destructiveButton = 1;
        const auto box = QtDialogs::questionBox(question, &window_);
        const QList<QAbstractButton*> buttons = box->buttons();
        // The mark is a dynamic property on the button. An unset property reads as an invalid
        // variant and so as false, which lets the check on button 0 pass whether it was set to
        // false or not set.
        QCOMPARE(buttons.at(1)->property("destructive").toBool(), true);
        QCOMPARE(buttons.at(1)->palette().color(QPalette::ButtonText), QColor(255, 69, 58));
        QCOMPARE(buttons.at(0)->property("destructive").toBool(), false);
        QVERIFY(buttons.at(0)->palette().color(QPalette::ButtonText) != QColor(255, 69, 58));
    }

    void askGivesThePressedButton() {
        QtDialogs dialogs(&window_);
        // Posted before `ask`, which blocks until the click ends the box. The click goes to the
        // second button, so the answer is its position in the question's list, 1, and not a button
        // code of QMessageBox.
        whenShown([](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            box->buttons().at(1)->click();
        });
        QCOMPARE(dialogs.ask(locateQuestion()), std::optional<int>(1));
    }

    // Made before the window, the dialogs are given it later: their
    // questions then block that window only, not every window.
    void questionsBlockTheWindowTheyAreGiven() {
        QtDialogs dialogs;
        dialogs.setWindow(&window_);
        // Both variables start with values the checks below refuse, so the test cannot pass unless
        // the lambda really ran and saw the dialog.
        Qt::WindowModality modality = Qt::ApplicationModal;
        QWidget* parent = nullptr;
        // Capturing by reference works because the lambda runs inside `ask`, while these locals
        // are still alive. It reads the dialog first and closes it last, since `ask` does not
        // return until the dialog ends.
        whenShown([&](QWidget* modal) {
            modality = modal->windowModality();
            parent = modal->parentWidget();
            modal->close();
        });
        QCOMPARE(dialogs.ask(locateQuestion()), std::optional<int>(0));
        QCOMPARE(modality, Qt::WindowModal);
        QCOMPARE(parent, &window_);
    }

    // Covers two ways out that press no button, the window's close and the Escape key. Each has to
    // give index 0, the question's cancel button, rather than an empty answer.
    void closingAQuestionCancels() {
        QtDialogs dialogs(&window_);
        whenShown([](QWidget* modal) { modal->close(); });
        QCOMPARE(dialogs.ask(locateQuestion()), std::optional<int>(0));
        whenShown([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QCOMPARE(dialogs.ask(locateQuestion()), std::optional<int>(0));
    }

    void filePanels() {
        // The braces fill the fields by position: title, folder, name filters, whether several
        // files may be chosen, and the button's text. Reordering the struct's fields would change
        // what this line means.
        FilesPanel files{u"Choose Looks"_s, u"/tmp"_s, {u"Looks (*.cube *.orvlook)"_s}, true, u"Import"_s};
        const auto several = QtDialogs::filesDialog(files, &window_);
        QCOMPARE(several->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(several->nameFilters(), files.nameFilters);
        QCOMPARE(several->labelText(QFileDialog::Accept), u"Import"_s);
        QVERIFY(several->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(several->windowModality(), Qt::WindowModal);
        // Only this flag changes between the two panels, so the different file mode can come from
        // nothing else.
        files.several = false;
        QCOMPARE(QtDialogs::filesDialog(files, &window_)->fileMode(), QFileDialog::ExistingFile);

        const SavePanel save{u"Export Report"_s, u"/tmp"_s, u"report.csv"_s, {u"CSV (*.csv)"_s}, u"Save"_s};
        const auto saving = QtDialogs::saveDialog(save, &window_);
        QCOMPARE(saving->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(saving->testOption(QFileDialog::DontUseNativeDialog));
        // The option is a negative: while it is unset, the panel asks before it replaces a file.
        // The next test depends on that question appearing.
        QVERIFY(!saving->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(saving->windowModality(), Qt::WindowModal);
        // `value(0)` gives an empty string for an empty list, so a panel with no proposed name
        // fails the check instead of reading past the end.
        QVERIFY(saving->selectedFiles().value(0).endsWith(u"/report.csv"_s));
    }

    // A name typed without the type's ending gets it before the panel looks
    // for a file to replace, so its question names the file really written.
    void saveAsksAboutTheNameWithItsEnding() {
        QTemporaryDir folder;
        // An empty file is enough: the panel asks because the name exists, whatever the file
        // holds.
        QFile earlier(folder.filePath(u"Sheet.pdf"_s));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        QtDialogs dialogs(&window_);
        QString asked;
        // Two dialogs are answered, one inside the other. The inner call must be posted before the
        // panel is accepted, because `accept` opens the question about replacing the file and does
        // not return until that is answered; the question's own event loop delivers the inner
        // call.
        whenShown([&asked](QWidget* panel) {
            whenShown([&asked](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                QVERIFY(box != nullptr);
                asked = box->text();
                box->button(QMessageBox::Yes)->click();
            });
            auto* dialog = qobject_cast<QFileDialog*>(panel);
            QVERIFY(dialog != nullptr);
            // QFileDialog makes `accept` protected, so it is invoked by name through the
            // meta-object. The direct connection runs it at once, within this lambda.
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        const std::optional<QString> chosen = dialogs.chooseSaveFile(SavePanel{
            .title = u"Export Contact Sheet"_s,
            .directory = folder.path(),
            .proposedName = u"Sheet"_s,
            .nameFilters = {u"PDF (*.pdf)"_s},
            .button = {},
            .suffix = u"pdf"_s,
        });
        // The proposed name is "Sheet" and the suffix "pdf". Had the ending been added after the
        // panel closed, the panel would have looked for "Sheet", found nothing and asked nothing,
        // and `asked` would still be empty.
        QVERIFY(asked.contains(u"Sheet.pdf"_s));
        QCOMPARE(chosen, std::optional<QString>(folder.filePath(u"Sheet.pdf"_s)));
    }

    // A panel whose caller names no folder opens where the user last was:
    // at first the home folder (not the working folder), then the folder the
    // last panel showed when it ended with a choice, also after a relaunch,
    // while that folder is there. A panel that names its folder opens there.
    void panelsOpenWhereTheUserLastWas() {
        QTemporaryDir dir;
        // A settings file in the temporary folder keeps the test away from the user's own places.
        // Both `QtDialogs` objects below are given this one store, which is how the second can
        // know what the first one saved.
        QSettings places(dir.filePath(u"places.conf"_s), QSettings::IniFormat);
        const QString rolls = dir.filePath(u"Rolls"_s);
        QVERIFY(QDir().mkpath(rolls + u"/Roll 1"_s));
        // The working folder is moved away from the home folder so that the two can be told apart
        // in the first check.
        QVERIFY(QDir::setCurrent(dir.path()));
        QString shownAt;
        // Notes the folder a panel opens in and then cancels it, so looking does not change the
        // remembered place. The same lambda serves folder and files panels.
        const auto record = [&shownAt](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            shownAt = dialog->directory().absolutePath();
            dialog->reject();
        };

        QtDialogs dialogs(&window_, &places);
        // The panel is moved to Rolls and "Roll 1" is picked inside it. The choice is therefore
        // Rolls/Roll 1, but the place to remember is Rolls, the folder that was on show.
        whenShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            shownAt = dialog->directory().absolutePath();
            dialog->setDirectory(rolls);
            dialog->selectFile(u"Roll 1"_s);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        const std::optional<QString> chosen = dialogs.chooseFolder(FolderPanel{.message = u"Add"_s});
        QCOMPARE(shownAt, QDir::homePath());
        QCOMPARE(chosen, std::optional(rolls + u"/Roll 1"_s));

        QtDialogs relaunched(&window_, &places);
        whenShown(record);
        QVERIFY(!relaunched.chooseFolder(FolderPanel{}));
        QCOMPARE(shownAt, rolls);
        // A cancelled panel leaves the place as it was; files panels too.
        whenShown(record);
        // The place is shared between kinds of panel: a folder panel saved it and a files panel
        // opens there.
        QVERIFY(relaunched.chooseFiles(FilesPanel{}).isEmpty());
        QCOMPARE(shownAt, rolls);
        // A panel that names its folder.
        whenShown(record);
        relaunched.chooseFolder(FolderPanel{.directory = rolls + u"/Roll 1"_s});
        QCOMPARE(shownAt, rolls + u"/Roll 1"_s);
        // A path typed in: the folder that holds it.
        const QString elsewhere = dir.filePath(u"Elsewhere/Roll 2"_s);
        QVERIFY(QDir().mkpath(elsewhere));
        // The panel opens in Rolls and is given a full path that lies elsewhere. What is
        // remembered has to be the parent of the chosen folder, Elsewhere, and not the folder on
        // show when the panel opened.
        whenShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            dialog->selectFile(elsewhere);
            QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        });
        QCOMPARE(relaunched.chooseFolder(FolderPanel{}), std::optional(elsewhere));
        whenShown(record);
        relaunched.chooseFolder(FolderPanel{});
        QCOMPARE(shownAt, dir.filePath(u"Elsewhere"_s));
        // Elsewhere is the place remembered at this point. Rolls, the one before it, goes too, so
        // only the home folder is left to open in.
        QVERIFY(QDir(dir.filePath(u"Elsewhere"_s)).removeRecursively());
        // The place is gone: the home folder.
        QVERIFY(QDir(rolls).removeRecursively());
        whenShown(record);
        relaunched.chooseFolder(FolderPanel{});
        QCOMPARE(shownAt, QDir::homePath());
    }

    void textPrompt() {
        const TextPrompt prompt{u"Name Version"_s, u"A name for this version:"_s, u"Warm"_s, u"Name"_s,
                                u"e.g. Print version"_s};
        const auto dialog = QtDialogs::promptDialog(prompt, &window_);
        // QInputDialog has no call for the placeholder, so the test reaches for the line edit
        // inside it.
        const auto* field = dialog->findChild<QLineEdit*>();
        QVERIFY(field != nullptr);
        QCOMPARE(field->placeholderText(), prompt.placeholder);
        QCOMPARE(dialog->windowTitle(), prompt.title);
        QCOMPARE(dialog->labelText(), prompt.message);
        QCOMPARE(dialog->textValue(), u"Warm"_s);
        QCOMPARE(dialog->okButtonText(), u"Name"_s);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);

        QtDialogs dialogs(&window_);
        // The prompt starts with "Warm"; the text is replaced before accepting, so "Cool" shows
        // that the edited text comes back and not the proposed one.
        whenShown([](QWidget* modal) {
            auto* input = qobject_cast<QInputDialog*>(modal);
            QVERIFY(input != nullptr);
            input->setTextValue(u"Cool"_s);
            input->accept();
        });
        QCOMPARE(dialogs.prompt(prompt), std::optional<QString>(u"Cool"_s));
        whenShown([](QWidget* modal) { modal->close(); });
        // A closed prompt gives an empty optional, which a caller can tell apart from an accepted
        // but empty text.
        QCOMPARE(dialogs.prompt(prompt), std::optional<QString>());
    }

    // Answers are taken in order; one that doesn't fit the question leaves
    // the queue alone and counts as unanswered.
    void scriptedAnswers() {
        ScriptedDialogs dialogs;
        // `then` returns the object it queues on, so the chain sets up five answers, used from the
        // front.
        dialogs.then(ScriptedDialogs::Answer::button(u"Remove"_s))
            .then(ScriptedDialogs::Answer::cancel())
            .then(ScriptedDialogs::Answer::files({u"/a.cube"_s, u"/b.cube"_s}))
            .then(ScriptedDialogs::Answer::path(u"/out/report.csv"_s))
            .then(ScriptedDialogs::Answer::text(u"Warm"_s));
        // The script names a button by its title and gets back its index: "Remove" is 1. The
        // cancel answer after it becomes the question's cancel index, 0.
        QCOMPARE(dialogs.ask(locateQuestion()), std::optional<int>(1));
        QCOMPARE(dialogs.ask(locateQuestion()), std::optional<int>(0));
        // An alert is recorded like the other dialogs but uses up no answer; the two files are
        // still at the front of the queue afterwards.
        dialogs.alert(AlertText{u"Done."_s, {}});
        // Several files for a one-file panel do not fit.
        QCOMPARE(dialogs.chooseFiles(FilesPanel{}), QStringList());
        QCOMPARE(dialogs.unanswered, 1);
        FilesPanel several;
        several.several = true;
        // The answer refused a moment ago is still first and now fits, so the later answers keep
        // their order.
        QCOMPARE(dialogs.chooseFiles(several), (QStringList{u"/a.cube"_s, u"/b.cube"_s}));
        QCOMPARE(dialogs.chooseSaveFile(SavePanel{}), std::optional<QString>(u"/out/report.csv"_s));
        QCOMPARE(dialogs.prompt(TextPrompt{}), std::optional<QString>(u"Warm"_s));
        // Nothing left: cancelled.
        QCOMPARE(dialogs.chooseFolder(FolderPanel{}), std::optional<QString>());
        // One for the files that did not fit and one for the folder panel that found the queue
        // empty.
        QCOMPARE(dialogs.unanswered, 2);
        QCOMPARE(dialogs.waiting(), std::size_t{0});

        // Each call is recorded, answered or not: two questions, one alert, two files panels, one
        // save panel, one prompt and one folder panel make eight.
        QCOMPARE(dialogs.asked.size(), std::size_t{8});
        QCOMPARE(dialogs.askedOf<Question>().size(), std::size_t{2});
        QCOMPARE(dialogs.askedOf<AlertText>().at(0).message, u"Done."_s);
        QVERIFY(std::holds_alternative<FolderPanel>(dialogs.asked.back()));
    }
};

#include "support/TestMain.h"
TEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
