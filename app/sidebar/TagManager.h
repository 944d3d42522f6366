// The sheet that manages every tag in the library: the tags in use with their
// photo counts, narrowed by a filter; renaming a tag on every photo (onto a
// name already in use the two tags merge) and removing a tag from every
// photo after a confirmation. Changes go through the store, which reports a
// failed write in the catalogue banner and reads the tag lists again either
// way. A new sheet starts with an empty filter and nothing asked.
#pragma once

#include <optional>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "client/records/Catalog.h"

class Dialogs;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RollStore;

class TagManager : public QDialog {
    Q_OBJECT

  public:
    TagManager(RollStore& store, Dialogs& dialogs, QWidget* parent = nullptr);

    // The tags whose name contains `filter` (letter case ignored; the filter
    // as typed, blanks included), in the order given; all for no filter.
    static std::vector<CorvelCore::TagCount> listed(const std::vector<CorvelCore::TagCount>& tags,
                                                    const QString& filter);
    // The remove confirmation's title: "Remove “<name>” from <count> photos?".
    static QString removeTitle(const CorvelCore::TagCount& tag);

    // The names of the rows shown, top to bottom.
    QStringList shownNames() const;
    const QString& filter() const { return filter_; }
    QLineEdit* filterField() const { return filterField_; }
    QPushButton* doneButton() const { return done_; }
    // A row's "Rename…" and trash buttons; null for a name not shown.
    QPushButton* renameButton(const QString& name) const;
    QWidget* removeButton(const QString& name) const;

    // The tag being renamed while the name prompt is up, the prompt's text,
    // and the tag whose removal waits for confirmation.
    const std::optional<CorvelCore::TagCount>& renaming() const { return renaming_; }
    const QString& newName() const { return newName_; }
    const std::optional<CorvelCore::TagCount>& deleting() const { return deleting_; }

    // A row's "Rename…": asks for the new name, filled with the old one.
    void askRename(const CorvelCore::TagCount& tag);
    // A row's trash button: asks before removing.
    void askRemove(const CorvelCore::TagCount& tag);

  private:
    void rebuild();
    QWidget* rowFor(const CorvelCore::TagCount& tag);

    RollStore& store_;
    Dialogs& dialogs_;
    QString filter_;
    std::optional<CorvelCore::TagCount> renaming_;
    QString newName_;
    std::optional<CorvelCore::TagCount> deleting_;
    std::vector<CorvelCore::TagCount> shown_;

    QLineEdit* filterField_ = nullptr;
    QWidget* rows_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QPushButton* done_ = nullptr;
};
