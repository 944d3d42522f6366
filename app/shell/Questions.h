// The shell's questions with more than one answer: a question with its
// buttons, and a question that asks for one line of text. They go through
// this small interface, so tests answer them without a window; `QtQuestions`
// asks with message boxes. (The application's `Dialogs` seam asks for folders
// and shows alerts with one button.)
#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

class QMessageBox;
class QWidget;

// A modal question; the first button is the default one.
struct Question {
    QString message;
    QString informative;
    QStringList buttons;
    std::optional<int> destructive;  // the button that removes something
};

// A modal question with a one-line text field under its text; the first
// button confirms, any other cancels.
struct TextQuestion {
    QString message;
    QString informative;
    QString placeholder;
    QStringList buttons;
    int fieldWidth = 240;
    int fieldHeight = 24;
};

class Questions {
public:
    virtual ~Questions() = default;
    // The index of the button chosen; -1 when the question was closed
    // another way.
    virtual int ask(const Question& question) = 0;
    // The field's text when the first button was chosen; nothing otherwise.
    virtual std::optional<QString> askText(const TextQuestion& question) = 0;
};

// Window-modal message boxes over `parent`.
class QtQuestions final : public Questions {
public:
    explicit QtQuestions(QWidget* parent = nullptr);

    int ask(const Question& question) override;
    std::optional<QString> askText(const TextQuestion& question) override;

    // The boxes as they are shown, before they run; the text field of a text
    // question is found as the box's QLineEdit child.
    static std::unique_ptr<QMessageBox> questionBox(const Question& question, QWidget* parent);
    static std::unique_ptr<QMessageBox> textQuestionBox(const TextQuestion& question, QWidget* parent);

private:
    QWidget* parent_;
};
