/*
 * Each dialog call is first recorded in `asked`, then, unless it is an alert, matched against the
 * front of `answers_`. A fitting answer is removed and returned; one that does not fit stays at
 * the front and can still serve a later question. The dialogs that return one path or text share
 * `takeText`, while `ask` and `chooseFiles` do their own matching. Answers must therefore be
 * queued in the order the questions will come.
 */
#include "support/ScriptedDialogs.h"

ScriptedDialogs& ScriptedDialogs::then(Answer answer) {
    answers_.push_back(std::move(answer));
    return *this;
}

// The outer optional says whether the front answer fitted, the inner one whether it held text: a
// cancel returns an engaged outer with an empty inner.
std::optional<std::optional<QString>> ScriptedDialogs::takeText() {
    if (!answers_.empty()) {
        const Answer::Value& front = answers_.front().value_;
        if (std::holds_alternative<std::monostate>(front)) {
            answers_.pop_front();
            return std::optional<QString>();
        }
        if (const QString* text = std::get_if<QString>(&front)) {
            // Copied first, because `text` points into the entry that `pop_front` destroys.
            const QString value = *text;
            answers_.pop_front();
            return std::optional<QString>(value);
        }
    }
    ++unanswered;
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::chooseFolder(const FolderPanel& panel) {
    asked.emplace_back(panel);
    // Cancelled and unanswered both become no value here; only `unanswered` tells them apart.
    return takeText().value_or(std::nullopt);
}

std::optional<QString> ScriptedDialogs::chooseNewFolder(const NewFolderPanel& panel) {
    asked.emplace_back(panel);
    return takeText().value_or(std::nullopt);
}

void ScriptedDialogs::alert(const AlertText& text) { asked.emplace_back(text); }

std::optional<int> ScriptedDialogs::ask(const Question& question) {
    asked.emplace_back(question);
    if (!answers_.empty()) {
        const Answer::Value& front = answers_.front().value_;
        if (std::holds_alternative<std::monostate>(front)) {
            answers_.pop_front();
            return question.cancelButton;
        }
        // With three buttons, indexes 0 to 2 fit; 3 stays queued and the question counts as
        // unanswered.
        if (const int* index = std::get_if<int>(&front); index && *index >= 0 && *index < question.buttons.size()) {
            const int chosen = *index;
            answers_.pop_front();
            return chosen;
        }
        if (const auto* title = std::get_if<Answer::Title>(&front)) {
            // A title the question lacks gives -1 and stays queued too.
            const int chosen = static_cast<int>(question.buttons.indexOf(title->text));
            if (chosen >= 0) {
                answers_.pop_front();
                return chosen;
            }
        }
    }
    ++unanswered;
    return question.cancelButton;
}

QStringList ScriptedDialogs::chooseFiles(const FilesPanel& panel) {
    asked.emplace_back(panel);
    if (!answers_.empty()) {
        const Answer::Value& front = answers_.front().value_;
        QStringList chosen;
        // A cancel also fits, leaving `chosen` empty.
        bool fits = true;
        if (const QStringList* files = std::get_if<QStringList>(&front))
            chosen = *files;
        else if (const QString* one = std::get_if<QString>(&front))
            chosen = QStringList{*one};
        else
            fits = std::holds_alternative<std::monostate>(front);
        // A panel for one file takes no list of several.
        if (fits && (panel.several || chosen.size() <= 1)) {
            answers_.pop_front();
            return chosen;
        }
    }
    ++unanswered;
    return {};
}

std::optional<QString> ScriptedDialogs::chooseSaveFile(const SavePanel& panel) {
    asked.emplace_back(panel);
    return takeText().value_or(std::nullopt);
}

std::optional<QString> ScriptedDialogs::prompt(const TextPrompt& prompt) {
    asked.emplace_back(prompt);
    return takeText().value_or(std::nullopt);
}
