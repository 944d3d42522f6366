// The sheet in which the user batch-renames the open roll's files: a base
// name, the first number and the digits, a preview of old and new names,
// the first problem in the way, Cancel and Rename. It computes nothing
// itself: the plan, its checks and the rename are the store's.
//
// The roll folder is read once, off the GUI thread, when the sheet is made;
// until then the problem line reads "Reading the folder…" and Rename is
// disabled. Only the digits outlive the sheet ("renameDigits").
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "app/document/rename/RenameChecks.h"

class QAction;
class Segmented;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;
class QWidget;
class RollStore;

class RenameSheet : public QDialog {
    Q_OBJECT

  public:
    static constexpr int sheetWidth = 520;
    static constexpr int sheetPadding = 20;

    // The sheet for the store's open roll, its digits kept in `defaults`;
    // starts reading the roll folder.
    RenameSheet(RollStore& store, QSettings& defaults, QWidget* parent = nullptr);

    // The rows of the preview: (current name, new name) for every item of a
    // plan of up to four; for five or more the first three, ("…", "…") and
    // the last.
    static std::vector<std::pair<QString, QString>> previewRows(const RenamePlan& plan);

    // "Rename Frames…" with Ctrl+Shift+R: asks the store for the sheet.
    static QAction* makeAction(RollStore& store, QObject* parent);
    // Presents a sheet over `window` while the store's `showRename` is set
    // and clears the flag when the sheet closes in any way.
    static void follow(RollStore& store, QSettings& defaults, QWidget* window);

    // The state the sheet shows, for tests.
    const std::optional<QString>& failure() const { return failure_; }
    const std::optional<RenameFolderFacts>& folder() const { return folder_; }
    const RenamePlan& plan() const { return plan_; }
    // The line under the inputs: the failure, else the plan's problem.
    std::optional<QString> problemLine() const;

  private:
    void build();
    // Recomputes the plan and redraws everything that depends on it.
    void refresh();
    void fillPreview();
    void setDigits(int digits);
    void renameClicked();

    RollStore& store_;
    QSettings& defaults_;
    QString name_;
    int start_ = 1;
    int digits_ = 3;
    std::optional<QString> failure_;
    std::optional<RenameFolderFacts> folder_;
    RenamePlan plan_;
    std::optional<QString> problem_;

    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QSpinBox* startField_ = nullptr;
    Segmented* digitsControl_ = nullptr;
    QGridLayout* previewRows_ = nullptr;
    QWidget* problemRow_ = nullptr;
    QLabel* problemText_ = nullptr;
    QPushButton* renameButton_ = nullptr;
};
