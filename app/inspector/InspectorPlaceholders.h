// Stand-ins for the inspector's tabs and sections whose own components come
// later: each shows where the real one goes and nothing else.
#pragma once

#include <QString>

class PanelSection;
class QWidget;

namespace Inspector {

// A tab's stand-in: its title as a note.
QWidget* placeholderTab(const QString& title, QWidget* parent = nullptr);

// A section's stand-in: its title, open state and header accessory (may be
// null), no body.
PanelSection* placeholderSection(const QString& title, bool expanded, QWidget* accessory, QWidget* parent = nullptr);

}  // namespace Inspector
