/*
 * Builds every dialog in a static function and runs it in the matching member, so a dialog can be
 * examined without being shown. A file panel gets its opening folder from `startFolder`, is set up
 * by its builder and goes through `run`, which stores the folder for the next panel; then the
 * choice is read. Questions tag each button with its index, which `answerOf` reads back. The
 * members block until the user has finished.
 */
#include "app/services/Dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QColor>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QSettings>

#include "app/services/AppDefaults.h"

namespace {

std::optional<QString> firstChosen(const QFileDialog& dialog) {
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

// Written by `run` and read by `startFolder`; under another key the folder remembered so far would
// be lost.
const QString lastFolderKey = QStringLiteral("panels.lastFolder");

void makeModal(QDialog& dialog, QWidget* parent) {
    // Window modality works through the parent, so a dialog without one has to block the whole
    // application.
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

// Which of the question's buttons a button of the box is.
constexpr char answerIndex[] = "answerIndex";
// The button that deletes, and its colour.
constexpr char destructiveMark[] = "destructive";
const QColor destructiveRed(255, 69, 58);

QMessageBox::Icon iconOf(Question::Style style) {
    switch (style) {
    case Question::Style::warning:
        return QMessageBox::Warning;
    case Question::Style::informational:
        return QMessageBox::Information;
    case Question::Style::critical:
        return QMessageBox::Critical;
    }
    // Reached only by a value outside the three styles.
    return QMessageBox::Warning;
}

}  // namespace

// `places_` is a reference, so a settings object passed in must outlive this one. The
// application's store is opened only when none is given.
QtDialogs::QtDialogs(QWidget* parent, QSettings* places)
    : parent_(parent), places_(places ? *places : AppDefaults::store()) {}

QString QtDialogs::startFolder(const QString& asked) const {
    // A folder named by the caller is used as it is, without a test that it exists.
    if (!asked.isEmpty())
        return asked;
    const QString last = places_.value(lastFolderKey).toString();
    // The remembered folder may have been deleted or unmounted since it was stored.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

bool QtDialogs::run(QFileDialog& dialog) {
    // A cancelled panel leaves the remembered folder unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The folder it showed; for a path typed in, the folder that holds it.
    QString place = dialog.directory().absolutePath();
    if (const std::optional<QString> chosen = firstChosen(dialog)) {
        const QFileInfo info(*chosen);
        // When the choice is the shown folder itself, that folder is kept rather than its parent.
        // Otherwise the folder holding the choice counts: with /p shown, picking /p/trip stores
        // /p, and typing /p/a/b.jpg stores /p/a.
        if (QDir::cleanPath(info.absoluteFilePath()) != place)
            place = info.absolutePath();
    }
    places_.setValue(lastFolderKey, place);
    return true;
}

void QtDialogs::setWindow(QWidget* window) {
    // Takes effect for dialogs built from now on; one already open keeps its parent.
    parent_ = window;
}

std::unique_ptr<QFileDialog> QtDialogs::folderDialog(const FolderPanel& panel, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, panel.message, panel.directory);
    // Qt's own dialog, so that it looks the same on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    if (!panel.button.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, panel.button);
    makeModal(*dialog, parent);
    return dialog;
}

std::unique_ptr<QFileDialog> QtDialogs::newFolderDialog(const NewFolderPanel& panel, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, panel.title, panel.directory);
    // Set before the properties below, as Qt asks for this option.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Accepts a name that does not exist yet, which the mode for existing folders would refuse.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::FileName, panel.nameLabel);
    dialog->setLabelText(QFileDialog::Accept, panel.button);
    dialog->selectFile(panel.proposedName);
    makeModal(*dialog, parent);
    return dialog;
}

std::unique_ptr<QMessageBox> QtDialogs::alertBox(const AlertText& text, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QString(), text.message, QMessageBox::Ok, parent);
    box->setInformativeText(text.informative);
    makeModal(*box, parent);
    return box;
}

std::optional<QString> QtDialogs::chooseFolder(const FolderPanel& panel) {
    // A copy, since the caller's panel is constant and only the opening folder changes.
    FolderPanel placed = panel;
    placed.directory = startFolder(panel.directory);
    const auto dialog = folderDialog(placed, parent_);
    // The result of `run` has to decide, because Qt can report a selected path for a cancelled
    // panel too.
    return run(*dialog) ? firstChosen(*dialog) : std::nullopt;
}

std::optional<QString> QtDialogs::chooseNewFolder(const NewFolderPanel& panel) {
    NewFolderPanel placed = panel;
    placed.directory = startFolder(panel.directory);
    const auto dialog = newFolderDialog(placed, parent_);
    return run(*dialog) ? firstChosen(*dialog) : std::nullopt;
}

void QtDialogs::alert(const AlertText& text) {
    // The temporary box lives to the end of this statement, which covers the whole run.
    alertBox(text, parent_)->exec();
}

std::unique_ptr<QMessageBox> QtDialogs::questionBox(const Question& question, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(iconOf(question.style), QString(), question.message,
                                             QMessageBox::NoButton, parent);
    box->setInformativeText(question.informative);
    for (int i = 0; i < question.buttons.size(); ++i) {
        // One role for all keeps them in the question's order, left to right.
        QPushButton* button = box->addButton(question.buttons[i], QMessageBox::ActionRole);
        // All buttons share one role, so the index stored here is what tells them apart: with
        // "Delete" and "Keep", a click on "Keep" reads back as 1.
        button->setProperty(answerIndex, i);
        if (i == question.defaultButton)
            box->setDefaultButton(button);
        // With several buttons of this role Qt finds no escape button by itself, and Escape would
        // do nothing. An index outside the list matches no button.
        if (question.cancelButton && i == *question.cancelButton)
            box->setEscapeButton(button);
        if (question.destructiveButton && i == *question.destructiveButton) {
            button->setProperty(destructiveMark, true);
            // Starts from the button's own palette, so only the text colour differs from its
            // neighbours.
            QPalette red = button->palette();
            red.setColor(QPalette::ButtonText, destructiveRed);
            button->setPalette(red);
        }
    }
    makeModal(*box, parent);
    return box;
}

std::optional<int> QtDialogs::answerOf(const QMessageBox& box, const Question& question) {
    const QAbstractButton* clicked = box.clickedButton();
    // Null when no button ended the box; the question's cancel index, which may be absent, is then
    // the answer.
    if (clicked != nullptr) {
        bool known = false;
        // `known` stays false for a button without the property, which keeps its 0 from passing as
        // the first answer.
        const int index = clicked->property(answerIndex).toInt(&known);
        if (known)
            return index;
    }
    return question.cancelButton;
}

std::unique_ptr<QFileDialog> QtDialogs::filesDialog(const FilesPanel& panel, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, panel.message, panel.directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(panel.several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!panel.nameFilters.isEmpty())
        dialog->setNameFilters(panel.nameFilters);
    if (!panel.button.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, panel.button);
    makeModal(*dialog, parent);
    return dialog;
}

std::unique_ptr<QFileDialog> QtDialogs::saveDialog(const SavePanel& panel, QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, panel.title, panel.directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!panel.nameFilters.isEmpty())
        dialog->setNameFilters(panel.nameFilters);
    if (!panel.button.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, panel.button);
    dialog->setDefaultSuffix(panel.suffix);
    // Selected after the constructor has set the directory, so a bare name is proposed inside that
    // folder.
    dialog->selectFile(panel.proposedName);
    makeModal(*dialog, parent);
    return dialog;
}

std::unique_ptr<QInputDialog> QtDialogs::promptDialog(const TextPrompt& prompt, QWidget* parent) {
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(prompt.title);
    dialog->setLabelText(prompt.message);
    dialog->setTextValue(prompt.text);
    if (!prompt.button.isEmpty())
        dialog->setOkButtonText(prompt.button);
    // The input dialog makes its field when the text is set, above.
    if (auto* field = dialog->findChild<QLineEdit*>())
        field->setPlaceholderText(prompt.placeholder);
    makeModal(*dialog, parent);
    return dialog;
}

std::optional<int> QtDialogs::ask(const Question& question) {
    const auto box = questionBox(question, parent_);
    // The return value is ignored because Qt leaves it without a defined meaning for custom
    // buttons; the clicked button is asked instead.
    box->exec();
    return answerOf(*box, question);
}

QStringList QtDialogs::chooseFiles(const FilesPanel& panel) {
    FilesPanel placed = panel;
    placed.directory = startFolder(panel.directory);
    const auto dialog = filesDialog(placed, parent_);
    if (!run(*dialog))
        return {};
    // Returns the whole selection, unlike the single-choice panels, which take its first entry.
    return dialog->selectedFiles();
}

std::optional<QString> QtDialogs::chooseSaveFile(const SavePanel& panel) {
    SavePanel placed = panel;
    placed.directory = startFolder(panel.directory);
    const auto dialog = saveDialog(placed, parent_);
    return run(*dialog) ? firstChosen(*dialog) : std::nullopt;
}

std::optional<QString> QtDialogs::prompt(const TextPrompt& prompt) {
    const auto dialog = promptDialog(prompt, parent_);
    // Accepting an empty field gives an empty string, which callers can tell from the absent value
    // of a cancel.
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog->textValue();
}
