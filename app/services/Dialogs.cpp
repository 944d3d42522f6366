#include "app/services/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

std::optional<QString> run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

void makeModal(QDialog& dialog, QWidget* parent) {
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

}  // namespace

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) {}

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
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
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
    return run(*folderDialog(panel, parent_));
}

std::optional<QString> QtDialogs::chooseNewFolder(const NewFolderPanel& panel) {
    return run(*newFolderDialog(panel, parent_));
}

void QtDialogs::alert(const AlertText& text) {
    alertBox(text, parent_)->exec();
}
