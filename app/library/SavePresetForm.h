// The small form the presets panel's "+" opens under itself: a name, the
// groups to include (all but Conversion and Lens Corrections ticked at
// first), All and None, Cancel (Escape) and Save (Return). Save stays
// disabled while the name is blank or no group is ticked. A new form is
// made each time, so every save starts empty.
#pragma once

#include <vector>

#include <QFrame>
#include <QString>

#include "client/records/Looks.h"

class PresetGroupChecklist;
class QLineEdit;
class QPushButton;

class SavePresetForm : public QFrame {
    Q_OBJECT

  public:
    static constexpr int formWidth = 290;
    static constexpr int formPadding = 16;

    explicit SavePresetForm(QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    PresetGroupChecklist* checklist() const { return checklist_; }
    QPushButton* allButton() const { return all_; }
    QPushButton* noneButton() const { return none_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

    // Saves when the trimmed name isn't empty and a group is ticked.
    void commit();

  signals:
    // The name as typed and the ticked groups in display order.
    void saved(const QString& name, const std::vector<CorvelCore::PresetGroup>& groups);
    void cancelled();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool canSave() const;
    void refresh();

    QLineEdit* name_ = nullptr;
    PresetGroupChecklist* checklist_ = nullptr;
    QPushButton* all_ = nullptr;
    QPushButton* none_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};
