// The settings groups as checkboxes, two to a row in display order
// (Conversion and Tone first, Effects alone last), each with its label and
// tooltip. Used by the save form of the presets panel and by the
// settings-groups sheet.
#pragma once

#include <vector>

#include <QWidget>

#include "client/records/Looks.h"

class QCheckBox;

class PresetGroupChecklist : public QWidget {
    Q_OBJECT

  public:
    explicit PresetGroupChecklist(const std::vector<CorvelCore::PresetGroup>& chosen, QWidget* parent = nullptr);

    // The ticked groups in display order.
    std::vector<CorvelCore::PresetGroup> chosen() const;
    void setChosen(const std::vector<CorvelCore::PresetGroup>& groups);
    // Every group ticked, or none.
    void tickAll();
    void tickNone();

    // The checkbox of a group.
    QCheckBox* box(CorvelCore::PresetGroup group) const;

  signals:
    void changed();

  private:
    std::vector<QCheckBox*> boxes_;
};
