// The sheet that edits what the user knows about one roll: the name shown
// instead of the folder's, the film stock, and the roll's details (camera,
// lens, rated ISO, when and where it was shot, how it was developed, notes).
// Nothing changes before Save, which hands everything to the store; the
// folder on disk keeps its name. Return saves, Escape cancels.
#pragma once

#include <memory>

#include <QDialog>
#include <QString>

#include "app/document/RollDetails.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class Roll;
class RollStore;
class Segmented;
class SidebarView;

class RollDetailsSheet : public QDialog {
    Q_OBJECT

  public:
    // The push/pull stepper's range, in stops.
    static constexpr int leastPush = -2;
    static constexpr int mostPush = 3;
    // The notes field's height, in lines.
    static constexpr int fewestNoteLines = 2;
    static constexpr int mostNoteLines = 4;

    RollDetailsSheet(RollStore& store, std::shared_ptr<Roll> roll, QWidget* parent = nullptr);

    // Presents the sheet over `window` for the sidebar's `renaming` roll and
    // sets `renaming` back to none when the sheet closes.
    static void follow(SidebarView& sidebar, RollStore& store, QWidget* window);

    // The stepper's label: "Box speed" at 0, "Push +1", "Pull -1".
    static QString pushPullText(int stops);

    const std::shared_ptr<Roll>& roll() const { return roll_; }
    const QString& title() const { return title_; }
    const QString& stock() const { return stock_; }
    const RollDetails& details() const { return d_; }

    // Save: the store takes the texts as typed.
    void save();

    QLineEdit* titleField() const { return titleField_; }
    QLineEdit* stockField() const { return stockField_; }
    QLineEdit* cameraField() const { return camera_; }
    QLineEdit* lensField() const { return lens_; }
    QLineEdit* isoField() const { return iso_; }
    QLineEdit* shotField() const { return shot_; }
    Segmented* developedPicker() const { return developed_; }
    QSpinBox* pushPullStepper() const { return pushPull_; }
    QLabel* pushPullLabel() const { return pushPullLabel_; }
    QLabel* developerLabel() const { return developerLabel_; }
    QLineEdit* developerField() const { return developer_; }
    QPlainTextEdit* notesField() const { return notes_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

  private:
    void developedChanged();
    void fitNotes();

    RollStore& store_;
    std::shared_ptr<Roll> roll_;
    QString title_;
    QString stock_;
    RollDetails d_;

    QLineEdit* titleField_ = nullptr;
    QLineEdit* stockField_ = nullptr;
    QLineEdit* camera_ = nullptr;
    QLineEdit* lens_ = nullptr;
    QLineEdit* iso_ = nullptr;
    QLineEdit* shot_ = nullptr;
    Segmented* developed_ = nullptr;
    QSpinBox* pushPull_ = nullptr;
    QLabel* pushPullLabel_ = nullptr;
    QLabel* developerLabel_ = nullptr;
    QLineEdit* developer_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};
