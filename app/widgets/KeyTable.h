// The one table of keyboard shortcuts: command id → key sequence.
//
// Menus build their actions' shortcuts from it and tooltips print a
// command's shortcut from it, so a shortcut is written down once. Shortcuts
// are printed in the platform's own words ("Ctrl+Alt+S").
#pragma once

#include <optional>

#include <QKeySequence>
#include <QString>
#include <QStringList>

namespace KeyTable {

// The command's shortcut; an empty sequence for a command without one.
QKeySequence sequence(QStringView command);
// The shortcut as the platform prints it; empty without one.
QString text(QStringView command);
// `help` followed by " (" + the shortcut + ")"; `help` alone without one.
QString withShortcut(const QString& help, QStringView command);
// Every command id of the table, in the table's order.
QStringList commands();

// A shortcut written in the Mac's glyphs ("⌃⌘S", "⌥⌘I", "⌘O", "⇧⌘E", "⌘?")
// as its sequence here: Command is Ctrl, Option is Alt, a Control+Command
// chord is Ctrl+Alt, Command-? is F1 and Delete is Backspace. Nothing when
// the text is not one such shortcut.
std::optional<QKeySequence> fromMac(QStringView glyphs);

}  // namespace KeyTable
