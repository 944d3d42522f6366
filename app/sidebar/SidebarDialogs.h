// The sidebar's questions as `Dialogs` asks them: deleting a smart folder
// or a project and removing a roll from the catalogue (the deleting button,
// then "Cancel", which Return and Escape press), and the name prompt of a
// new or renamed project.
#pragma once

#include <QString>

#include "app/services/Dialogs.h"
#include "app/sidebar/SidebarRequests.h"

namespace SidebarDialogs {

Question deleteSmartQuestion(const QString& name);
Question deleteProjectQuestion(const QString& name);
Question removeRollQuestion(const QString& name);
// The name prompt for a new project or a rename, filled with `text`.
TextPrompt namingPrompt(const ProjectNaming& naming, const QString& text);

}  // namespace SidebarDialogs
