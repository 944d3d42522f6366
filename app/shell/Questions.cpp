#include "app/shell/Questions.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

std::unique_ptr<QMessageBox> box(const QString& message, const QString& informative, const QStringList& buttons,
                                 std::optional<int> destructive, QWidget* parent,
                                 QList<QAbstractButton*>& made) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Question);
    box->setText(message);
    box->setInformativeText(informative);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const QMessageBox::ButtonRole role = destructive == i ? QMessageBox::DestructiveRole
                                             : i == 0          ? QMessageBox::AcceptRole
                                                               : QMessageBox::RejectRole;
        made << box->addButton(buttons[i], role);
    }
    if (!made.isEmpty())
        box->setDefaultButton(qobject_cast<QPushButton*>(made.first()));
    return box;
}

}  // namespace

QtQuestions::QtQuestions(QWidget* parent) : parent_(parent) {}

int QtQuestions::ask(const Question& question) {
    QList<QAbstractButton*> buttons;
    auto dialog = box(question.message, question.informative, question.buttons, question.destructive, parent_, buttons);
    dialog->exec();
    return int(buttons.indexOf(dialog->clickedButton()));
}

std::optional<QString> QtQuestions::askText(const TextQuestion& question) {
    QList<QAbstractButton*> buttons;
    auto dialog = box(question.message, question.informative, question.buttons, std::nullopt, parent_, buttons);
    auto* field = new QLineEdit(dialog.get());
    field->setPlaceholderText(question.placeholder);
    field->setFixedSize(question.fieldWidth, question.fieldHeight);
    // The field goes under the informative text, above the buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(field, grid->rowCount() - 2, 1, 1, grid->columnCount() - 1);
    field->setFocus();
    dialog->exec();
    if (buttons.isEmpty() || dialog->clickedButton() != buttons.first())
        return std::nullopt;
    return field->text();
}
