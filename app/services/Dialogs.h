// The questions the application asks the user in a window of its own: folder
// panels and alerts. Everything that asks goes through `Dialogs`, so tests
// answer with a fake and nothing blocks; `QtDialogs` is the real one.
#pragma once

#include <memory>
#include <optional>

#include <QString>

class QFileDialog;
class QMessageBox;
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

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // The chosen folder's path; absent when the user cancels.
    virtual std::optional<QString> chooseFolder(const FolderPanel& panel) = 0;
    // The path of the named new folder (it need not exist); absent on cancel.
    virtual std::optional<QString> chooseNewFolder(const NewFolderPanel& panel) = 0;
    // Returns when the user has dismissed the alert.
    virtual void alert(const AlertText& text) = 0;
};

// Window-modal file dialogs and message boxes over `parent`.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr);

    std::optional<QString> chooseFolder(const FolderPanel& panel) override;
    std::optional<QString> chooseNewFolder(const NewFolderPanel& panel) override;
    void alert(const AlertText& text) override;

    // The dialogs as they are shown, before they run.
    static std::unique_ptr<QFileDialog> folderDialog(const FolderPanel& panel, QWidget* parent);
    static std::unique_ptr<QFileDialog> newFolderDialog(const NewFolderPanel& panel, QWidget* parent);
    static std::unique_ptr<QMessageBox> alertBox(const AlertText& text, QWidget* parent);

private:
    QWidget* parent_;
};
