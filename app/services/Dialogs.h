// The questions the application asks the user in a window of its own: folder
// and file panels, alerts, questions with several answers and text prompts. Everything that asks goes through `Dialogs`, so tests
// answer with a fake and nothing blocks; `QtDialogs` is the real one.
#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QString>
#include <QStringList>

class QFileDialog;
class QInputDialog;
class QMessageBox;
class QSettings;
class QWidget;

// A panel that chooses one existing folder.
struct FolderPanel {
    QString message;
    QString directory;  // where the panel opens; empty: the dialog's own choice
    QString button;     // the confirming button; empty: the dialog's own word
};

// A panel that names a new folder; creating folders in it is allowed.
struct NewFolderPanel {
    QString title;
    QString nameLabel;
    QString proposedName;
    QString button;
    QString directory;  // where the panel opens
};

// A modal alert with the system's single default button.
struct AlertText {
    QString message;
    QString informative;
};

// A panel that chooses existing files.
struct FilesPanel {
    QString message;
    QString directory;        // where the panel opens; empty: the dialog's own choice
    QStringList nameFilters;  // e.g. "Looks (*.cube *.vlook)"; empty: every file
    bool several = false;     // more than one file may be chosen
    QString button;           // the confirming button; empty: the dialog's own word
};

// A panel that names a file to write; an existing file is only replaced
// after the user agrees.
struct SavePanel {
    QString title;
    QString directory;     // where the panel opens
    QString proposedName;  // the name filled in
    QStringList nameFilters;
    QString button;  // empty: the dialog's own word
    // The file type's ending without its dot ("pdf"), added to a name typed
    // without one before the panel asks about replacing a file; empty: none.
    QString suffix;
};

// A question with its own buttons, in the order they are shown.
struct Question {
    enum class Style { warning, informational, critical };
    QString message;
    QString informative;
    QStringList buttons;
    int defaultButton = 0;             // the button Return presses
    std::optional<int> cancelButton;   // the button Escape and closing the alert press
    Style style = Style::warning;
    std::optional<int> destructiveButton;  // the button that deletes: drawn in red
};

// One line of text asked for.
struct TextPrompt {
    QString title;
    QString message;
    QString text;    // the text filled in
    QString button;  // the confirming button; empty: the dialog's own word
    QString placeholder;  // shown in the empty field
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The chosen folder's path; absent when the user cancels.
    virtual std::optional<QString> chooseFolder(const FolderPanel& panel) = 0;
    // The path of the named new folder (it need not exist); absent on cancel.
    virtual std::optional<QString> chooseNewFolder(const NewFolderPanel& panel) = 0;
    // Returns when the user has dismissed the alert.
    virtual void alert(const AlertText& text) = 0;
    // The index of the button pressed. Closing the alert presses the cancel
    // button; absent only when the question has none and was closed anyway.
    virtual std::optional<int> ask(const Question& question) = 0;
    // The chosen files' paths; empty when the user cancels.
    virtual QStringList chooseFiles(const FilesPanel& panel) = 0;
    // The path to write to; absent on cancel.
    virtual std::optional<QString> chooseSaveFile(const SavePanel& panel) = 0;
    // The text entered; absent on cancel.
    virtual std::optional<QString> prompt(const TextPrompt& prompt) = 0;
};

// Window-modal file dialogs, message boxes and input dialogs over `parent`;
// Qt's own dialogs, so that they look the same on every desktop.
//
// A folder or file panel whose caller names no folder opens where the user
// last was in one: the folder it showed when it last ended with a choice
// (for a path typed in, the folder holding it), kept in `places`
// ("panels.lastFolder") from one launch to the next, while that folder is
// there; otherwise in the home folder, never in the process's working
// folder.
class QtDialogs final : public Dialogs {
public:
    // `places`: the application's defaults store when none is given.
    explicit QtDialogs(QWidget* parent = nullptr, QSettings* places = nullptr);
    // The window the dialogs belong to: they block it (and its own windows)
    // only. Without one they block every window.
    void setWindow(QWidget* window);

    std::optional<QString> chooseFolder(const FolderPanel& panel) override;
    std::optional<QString> chooseNewFolder(const NewFolderPanel& panel) override;
    void alert(const AlertText& text) override;
    std::optional<int> ask(const Question& question) override;
    QStringList chooseFiles(const FilesPanel& panel) override;
    std::optional<QString> chooseSaveFile(const SavePanel& panel) override;
    std::optional<QString> prompt(const TextPrompt& prompt) override;

    // The dialogs as they are shown, before they run.
    static std::unique_ptr<QFileDialog> folderDialog(const FolderPanel& panel, QWidget* parent);
    static std::unique_ptr<QFileDialog> newFolderDialog(const NewFolderPanel& panel, QWidget* parent);
    static std::unique_ptr<QMessageBox> alertBox(const AlertText& text, QWidget* parent);
    static std::unique_ptr<QMessageBox> questionBox(const Question& question, QWidget* parent);
    static std::unique_ptr<QFileDialog> filesDialog(const FilesPanel& panel, QWidget* parent);
    static std::unique_ptr<QFileDialog> saveDialog(const SavePanel& panel, QWidget* parent);
    static std::unique_ptr<QInputDialog> promptDialog(const TextPrompt& prompt, QWidget* parent);
    // The index of the question's button that ended `box` (`exec` or
    // `open`); the cancel button when it was closed otherwise.
    static std::optional<int> answerOf(const QMessageBox& box, const Question& question);

    // Where a panel opens: `asked` when the caller names a folder, else where
    // the user last was.
    QString startFolder(const QString& asked) const;

private:
    // Runs a panel and keeps where it ended with a choice.
    bool run(QFileDialog& dialog);

    // Gone with its window: the dialogs then block every window.
    QPointer<QWidget> parent_;
    QSettings& places_;
};
