/*
 * Turns a question into a message box, runs it modally and reports the chosen button by its index
 * in the question's list. One helper builds the box for both kinds; a text question then gets a
 * line edit placed into the box's own grid. The box lives until the asking method returns, so the
 * answer is read before that.
 */
#include "app/shell/Questions.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Each button knows its place in the question's list, whatever order the
// platform shows them in.
constexpr const char* answerProperty = "answer";

// A box closed with no button recorded gives -1. When just one button has the reject role, Qt
// takes it as the escape button, so Escape yields that button's index instead.
int answerOf(const QMessageBox& box) {
    const QAbstractButton* clicked = box.clickedButton();
    return clicked ? clicked->property(answerProperty).toInt() : -1;
}

std::unique_ptr<QMessageBox> box(const QString& message, const QString& informative, const QStringList& buttons,
                                 std::optional<int> destructive, QWidget* parent,
                                 QList<QAbstractButton*>& made) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Question);
    box->setText(message);
    box->setInformativeText(informative);
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // The destructive test comes first, so it wins even for the first button; an empty
        // `destructive` matches no index. Three buttons with `destructive` at 1 get accept,
        // destructive and reject.
        const QMessageBox::ButtonRole role = destructive == i ? QMessageBox::DestructiveRole
                                             : i == 0          ? QMessageBox::AcceptRole
                                                               : QMessageBox::RejectRole;
        QAbstractButton* button = box->addButton(buttons[i], role);
        button->setProperty(answerProperty, int(i));
        made << button;
    }
    if (!made.isEmpty())
        box->setDefaultButton(qobject_cast<QPushButton*>(made.first()));
    return box;
}

}  // namespace

QtQuestions::QtQuestions(QWidget* parent) : parent_(parent) {}

std::unique_ptr<QMessageBox> QtQuestions::questionBox(const Question& question, QWidget* parent) {
    QList<QAbstractButton*> buttons;
    return box(question.message, question.informative, question.buttons, question.destructive, parent, buttons);
}

std::unique_ptr<QMessageBox> QtQuestions::textQuestionBox(const TextQuestion& question, QWidget* parent) {
    QList<QAbstractButton*> buttons;
    auto dialog = box(question.message, question.informative, question.buttons, std::nullopt, parent, buttons);
    auto* field = new QLineEdit(dialog.get());
    field->setPlaceholderText(question.placeholder);
    field->setFixedSize(question.fieldWidth, question.fieldHeight);
    // The field goes under the texts, above the buttons (the last row).
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        // With four rows the buttons sit in row 3: the field takes row 3 and the buttons go back
        // in at row 4. removeItem doesn't delete the item, so it can be added again.
        const int buttonRow = grid->rowCount() - 1;
        QLayoutItem* buttonBox = grid->itemAtPosition(buttonRow, 0);
        if (buttonBox) {
            grid->removeItem(buttonBox);
            grid->addWidget(field, buttonRow, 1, 1, std::max(1, grid->columnCount() - 1));
            grid->addItem(buttonBox, buttonRow + 1, 0, 1, grid->columnCount());
        } else {
            grid->addWidget(field, grid->rowCount(), 1, 1, std::max(1, grid->columnCount() - 1));
        }
    }
    field->setFocus();
    return dialog;
}

int QtQuestions::ask(const Question& question) {
    auto dialog = questionBox(question, parent_);
    dialog->exec();
    // Read from the clicked button, because exec's own result is an opaque value for buttons added
    // with a role.
    return answerOf(*dialog);
}

std::optional<QString> QtQuestions::askText(const TextQuestion& question) {
    auto dialog = textQuestionBox(question, parent_);
    dialog->exec();
    // Both -1 and a later button give nothing, whereas confirming an empty field gives an empty
    // string.
    if (answerOf(*dialog) != 0)
        return std::nullopt;
    return dialog->findChild<QLineEdit*>()->text();
}
