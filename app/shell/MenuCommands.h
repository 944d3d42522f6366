// The rules of the menu bar's commands, apart from the widgets that show
// them: when an item is disabled, what its title reads, which layout a panel
// command makes, which Help entries exist for a website, and what a failed
// backup tells the user. Every rule reads the stores once and is O(1), so the
// menu bar can evaluate all of them on every change of what they read.
#pragma once

#include <optional>
#include <vector>

#include <QKeySequence>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "app/widgets/PanelLayout.h"

class RollStore;

namespace MenuCommands {

// ---- File ----------------------------------------------------------------

// Export…: no roll, a roll without frames, or an export under way.
bool exportDisabled(const RollStore& store);
// Export Contact Sheet…: no roll or a roll without frames.
bool contactSheetDisabled(const RollStore& store);
// Rename Frames…: also a project, the results roll, or search or collection
// hits on show.
bool renameDisabled(const RollStore& store);

// The alert of a backup that failed with `sentence` (the error's user
// sentence).
QString backupFailedMessage();
QString backupFailedInformative(const QString& sentence);
// The notice after revealing a catalogue whose log couldn't be written into
// it.
QString checkpointFailedNotice();

// ---- View ----------------------------------------------------------------

QString sidebarTitle(const PanelLayout& layout);
QString inspectorTitle(const PanelLayout& layout);
QString bothPanelsTitle(const PanelLayout& layout);
// Both side panels hidden when either is visible, else both shown; nothing
// else changes.
PanelLayout bothPanelsToggled(PanelLayout layout);
// 230 and 320 wide, every panel shown, the default inspector sections.
PanelLayout standardLayout();
// The shortcut of the workspace at 1-based `position`: Ctrl and the digit
// for the first nine, none after.
QKeySequence workspaceShortcut(int position);
// The view modes can't be chosen in crop or dust mode.
bool viewModesDisabled(const RollStore& store);

// ---- Edit and Photo ------------------------------------------------------

// No current frame, or search or collection hits on show.
bool frameLess(const RollStore& store);
bool pasteDisabled(const RollStore& store);
bool pasteGroupsDisabled(const RollStore& store);
QString syncTitle(const RollStore& store);
QString cropTitle(const RollStore& store);
// "Remove from Project" exists only while a project is open as the roll.
bool showsProject(const RollStore& store);

// ---- Help ----------------------------------------------------------------

struct HelpEntry {
    enum class Kind { link, replayTraining, shortcuts, feedback, acknowledgements, separator };
    Kind kind;
    QString title;
    QString id;  // the action's object name
    QUrl url;    // links only
    QKeySequence keys;
};

// The Help menu's entries for the information list `info`, in order; the
// links exist only when their address can be formed.
std::vector<HelpEntry> helpEntries(const QVariantMap& info);

}  // namespace MenuCommands
