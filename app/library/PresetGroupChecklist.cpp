#include "app/library/PresetGroupChecklist.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QSignalBlocker>

#include "app/library/PresetGroupText.h"
#include "app/widgets/Theme.h"
#include "client/Engine.h"

using CorvelCore::PresetGroup;

PresetGroupChecklist::PresetGroupChecklist(const std::vector<PresetGroup>& chosen, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("groups"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int at = 0;
    for (const PresetGroup group : CorvelCore::presetGroups()) {
        auto* box = new QCheckBox(PresetGroupText::label(group), this);
        box->setObjectName(PresetGroupText::storedName(group));
        box->setFont(Theme::font(12));
        box->setToolTip(PresetGroupText::help(group));
        connect(box, &QCheckBox::toggled, this, &PresetGroupChecklist::changed);
        grid->addWidget(box, at / 2, at % 2, Qt::AlignLeft);
        boxes_.push_back(box);
        ++at;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    setChosen(chosen);
}

std::vector<PresetGroup> PresetGroupChecklist::chosen() const {
    std::vector<PresetGroup> groups;
    const std::vector<PresetGroup> all = CorvelCore::presetGroups();
    for (std::size_t i = 0; i < all.size() && i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked())
            groups.push_back(all[i]);
    return groups;
}

void PresetGroupChecklist::setChosen(const std::vector<PresetGroup>& groups) {
    const std::vector<PresetGroup> all = CorvelCore::presetGroups();
    bool differs = false;
    for (std::size_t i = 0; i < all.size() && i < boxes_.size(); ++i) {
        const bool on = std::ranges::find(groups, all[i]) != groups.end();
        if (boxes_[i]->isChecked() != on) {
            const QSignalBlocker quiet(boxes_[i]);
            boxes_[i]->setChecked(on);
            differs = true;
        }
    }
    if (differs)
        emit changed();
}

void PresetGroupChecklist::tickAll() { setChosen(CorvelCore::presetGroups()); }

void PresetGroupChecklist::tickNone() { setChosen({}); }

QCheckBox* PresetGroupChecklist::box(PresetGroup group) const {
    const auto at = static_cast<std::size_t>(group);
    return at < boxes_.size() ? boxes_[at] : nullptr;
}
