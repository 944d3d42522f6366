// The sheet that creates a smart folder or edits one of the user's own: a
// name and a rule (search words, film types, a minimum rating, a colour
// label, edited or not, how recently the roll was added), with the number of
// photos the rule matches counted again 0.2 s after the rule last changed.
//
// Saving writes the folder through the store and shows it in the grid. When
// the store refuses the folder (its write reports why in the catalogue
// banner), the sheet stays open with the user's rule and the grid keeps what
// it showed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QDialog>
#include <QString>

#include "client/records/Looks.h"

class Delay;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RollStore;

class SmartFolderEditor : public QDialog {
    Q_OBJECT

  public:
    // How long the rule must stay unchanged before it is counted.
    static constexpr int countWaitMs = 200;

    // `editing`: the user's folder to edit; none for a new folder.
    SmartFolderEditor(RollStore& store, std::optional<CorvelCore::SmartFolder> editing, QWidget* parent = nullptr);
    ~SmartFolderEditor() override;

    // Opens a new editor window-modal over `window`; it is deleted when it
    // closes.
    static SmartFolderEditor* present(RollStore& store, std::optional<CorvelCore::SmartFolder> editing,
                                      QWidget* window);

    const std::optional<CorvelCore::SmartFolder>& editing() const { return editing_; }
    // The rule the form describes.
    CorvelCore::SmartRule rule() const;
    // The last count of matching photos; none before the first or after a
    // failed one.
    const std::optional<std::uint32_t>& count() const { return count_; }

    // "Create"/"Save": stores the folder and shows it, then closes; false,
    // and the sheet stays open, when the store refused it.
    bool save();

    // The count line: a single space for none, else "1 photo matches",
    // "12 photos match".
    static QString countText(const std::optional<std::uint32_t>& count);
    // The name a folder is saved with: "Smart Folder" for text of only spaces
    // and tabs, else the text as typed.
    static QString savedName(const QString& typed);
    // A new folder's id: a random UUID, upper-case with hyphens.
    static QString newId();
    // The ticked types in their fixed order: colour negative, black and
    // white, slide, positive.
    static std::vector<CorvelCore::FilmType> orderedTypes(const std::set<CorvelCore::FilmType>& types);
    // A text that differs whenever a rule field differs.
    static QString countKey(const CorvelCore::SmartRule& rule);

    QLabel* titleLabel() const { return title_; }
    QLineEdit* nameField() const { return name_; }
    QLineEdit* wordsField() const { return words_; }
    QCheckBox* typeBox(CorvelCore::FilmType type) const;
    QComboBox* ratingBox() const { return rating_; }
    QComboBox* labelBox() const { return label_; }
    QComboBox* editedBox() const { return edited_; }
    QComboBox* daysBox() const { return days_; }
    QLabel* countLabel() const { return countLine_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

  protected:
    void done(int result) override;

  private:
    void ruleEdited();
    void countNow();
    void setCount(std::optional<std::uint32_t> count);

    RollStore& store_;
    std::optional<CorvelCore::SmartFolder> editing_;
    QString nameText_;
    QString wordsText_;
    std::set<CorvelCore::FilmType> types_;
    int minRating_ = 0;
    std::optional<QString> labelName_;
    std::optional<bool> editedChoice_;
    std::optional<std::uint32_t> withinDays_;
    std::optional<std::uint32_t> count_;

    QString key_;
    // A count delivered for an older rule or after closing is dropped.
    int generation_ = 0;
    std::unique_ptr<Delay> wait_;

    QLabel* title_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* words_ = nullptr;
    std::vector<QCheckBox*> typeBoxes_;
    QComboBox* rating_ = nullptr;
    QComboBox* label_ = nullptr;
    QComboBox* edited_ = nullptr;
    QComboBox* days_ = nullptr;
    QLabel* countLine_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};
