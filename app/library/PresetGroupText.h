// The words of the settings groups: the name a group is remembered by in
// the defaults store (the engine's own word for it in preset files), the
// label of its checkbox and of preset tooltips, and the checkbox's tooltip.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "client/records/Looks.h"

namespace PresetGroupText {

QString storedName(CorvelCore::PresetGroup group);
QString label(CorvelCore::PresetGroup group);
QString help(CorvelCore::PresetGroup group);
// The group of a stored name; nothing for any other text.
std::optional<CorvelCore::PresetGroup> fromStoredName(QStringView name);

// The labels of the groups, in the given order, joined by ", ".
QString labels(const std::vector<CorvelCore::PresetGroup>& groups);
// The stored names of the groups, in the given order.
QStringList storedNames(const std::vector<CorvelCore::PresetGroup>& groups);

}  // namespace PresetGroupText
