// Dialogs for tests: every question is recorded and answered from a queue
// the test filled beforehand, so nothing blocks. A question whose turn finds
// no fitting answer at the front of the queue is answered as cancelled and
// counted in `unanswered`; the queue is left as it was. Alerts are recorded
// and take no answer.
#pragma once

#include <deque>
#include <optional>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

#include "app/services/Dialogs.h"

class ScriptedDialogs final : public Dialogs {
  public:
    // One answer: cancel, a path or text (folder, new folder, save panel,
    // text prompt; also a single file), several files, or a question's
    // button by index or by title.
    class Answer {
      public:
        static Answer cancel() { return Answer(std::monostate{}); }
        static Answer path(QString path) { return Answer(std::move(path)); }
        static Answer text(QString text) { return Answer(std::move(text)); }
        static Answer files(QStringList paths) { return Answer(std::move(paths)); }
        static Answer button(int index) { return Answer(index); }
        static Answer button(QString title) { return Answer(Title{std::move(title)}); }

      private:
        friend class ScriptedDialogs;
        struct Title {
            QString text;
        };
        using Value = std::variant<std::monostate, QString, QStringList, int, Title>;
        explicit Answer(Value value) : value_(std::move(value)) {}
        Value value_;
    };

    using Asked = std::variant<FolderPanel, NewFolderPanel, AlertText, Question, FilesPanel, SavePanel, TextPrompt>;

    ScriptedDialogs& then(Answer answer);
    // Answers not used yet.
    std::size_t waiting() const { return answers_.size(); }

    // Everything asked, in order, alerts included.
    std::vector<Asked> asked;
    int unanswered = 0;

    // The questions of one kind, in order.
    template <class T>
    std::vector<T> askedOf() const {
        std::vector<T> found;
        for (const Asked& one : asked)
            if (const T* match = std::get_if<T>(&one))
                found.push_back(*match);
        return found;
    }

    std::optional<QString> chooseFolder(const FolderPanel& panel) override;
    std::optional<QString> chooseNewFolder(const NewFolderPanel& panel) override;
    void alert(const AlertText& text) override;
    std::optional<int> ask(const Question& question) override;
    QStringList chooseFiles(const FilesPanel& panel) override;
    std::optional<QString> chooseSaveFile(const SavePanel& panel) override;
    std::optional<QString> prompt(const TextPrompt& prompt) override;

  private:
    // The front answer as a path or text: absent for cancel; no value at all
    // (unanswered) when the front answer does not fit.
    std::optional<std::optional<QString>> takeText();

    std::deque<Answer> answers_;
};
