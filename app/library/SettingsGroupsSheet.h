// The sheet in which the user ticks the settings groups of one paste or one
// sync. It opens while the store's `groupsSheet` is set, starts from the
// choice remembered for its action ("pasteSettingsGroups" or
// "syncSettingsGroups" in the defaults store, in display order), and writes
// the choice back only when the primary button runs. Return runs it, Escape
// cancels.
#pragma once

#include <vector>

#include <QDialog>
#include <QString>

#include "app/document/StoreTypes.h"
#include "client/records/Looks.h"

class PresetGroupChecklist;
class QLabel;
class QPushButton;
class RollStore;

class SettingsGroupsSheet : public QDialog {
    Q_OBJECT

  public:
    static constexpr int sheetWidth = 320;
    static constexpr int sheetPadding = 16;

    SettingsGroupsSheet(RollStore& store, GroupsAction action, const std::vector<CorvelCore::PresetGroup>& chosen,
                        QWidget* parent = nullptr);

    // The defaults key of the action's remembered choice.
    static QString defaultsKey(GroupsAction action);
    // The groups to tick when the sheet opens: the remembered names that are
    // groups (others ignored), in display order; every group when none is.
    static std::vector<CorvelCore::PresetGroup> remembered(GroupsAction action);

    // Opens a sheet over `window` while the store's `groupsSheet` is set,
    // clears it when the sheet closes and closes the sheet when it is
    // cleared.
    static void follow(RollStore& store, QWidget* window);

    GroupsAction action() const { return action_; }
    PresetGroupChecklist* checklist() const { return checklist_; }
    QPushButton* primaryButton() const { return primary_; }
    QPushButton* allButton() const { return all_; }
    QPushButton* noneButton() const { return none_; }
    // The sentence under the title.
    QString what() const;

  private:
    // The frames the sheet counts.
    std::size_t targetCount() const;
    void refresh();
    void commit();
    void cancel();

    RollStore& store_;
    GroupsAction action_;
    PresetGroupChecklist* checklist_ = nullptr;
    QLabel* what_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* none_ = nullptr;
    QPushButton* primary_ = nullptr;
};
