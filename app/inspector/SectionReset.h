// The Reset of an adjustment section: which part of a frame's settings goes
// back to the defaults, and the button's help.
#pragma once

#include <QString>
#include <optional>

#include "app/document/RollStore.h"

namespace Inspector {

// The change that puts the section's part of the settings back to the
// defaults: "levels", "curves", "hsl" and "grading" their adjustment,
// "lens" the lens correction but its flat field, "effects" the vignette and
// the grain. Nothing for any other key.
std::optional<RollStore::SettingsChange> sectionReset(const QString& key);

// The Reset button's help for a section key.
QString sectionResetHelp(const QString& key);

}  // namespace Inspector
