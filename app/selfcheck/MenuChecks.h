// Group 7 of the self check: menus, shortcuts, help items and privacy.
// The menus and the shortcut table agree both ways, the table's ids are
// unique, no two menu items share a shortcut, the View menu names the views
// by their present names, Help's website items follow the configured
// website, Apply to Roll asks first, crash reports are redacted, and the
// window reopens in the last mode but never in Print. Nothing waits.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "app/preferences/Shortcuts.h"
#include "app/scripted/RunTask.h"
#include "app/selfcheck/SelfCheckRun.h"

class QAction;
class QMenuBar;
class QSettings;

namespace MenuChecks {

// The main window's menu bar: the first top-level main window whose menu
// widget is the application's menu bar, a shown one before a hidden one;
// null when there is none.
QMenuBar* mainMenuBar();

// Every item of the menu bar at every depth, in menu order, each item
// followed at once by the items of its submenu; the bar's own items (the
// menus' titles), separators and hidden items included.
QList<QAction*> items(const QMenuBar& bar);

// An item's title as the user reads it (mnemonic marks removed).
QString titleOf(const QAction& item);
// The item's shortcut as the clash check compares it: the key of its first
// combination in lower case, "|", and the decimal value of its Shift, Ctrl,
// Alt and Meta modifiers; empty when the item has no shortcut.
QString shortcutKey(const QAction& item);
// "<first title> / <title>" for every item that shares the shortcut of an
// earlier one (always naming the first item with it); items without a
// shortcut, separators and hidden items are passed over.
QStringList clashes(const QList<QAction*>& items);

// A list in the names' array notation: ["a", "b"], quotation marks and
// backslashes escaped.
QString listed(const QStringList& entries);

// The shortcut and view checks over a menu bar and a shortcut table
// (`hasWebsite`: the Help menu has its website items).
void menuBarChecks(const QMenuBar& bar, const Shortcuts::Table& table, bool hasWebsite,
                   const SelfCheckReporter& check);
// The check's name and whether it passes, for the information list `info`.
struct Named {
    QString name;
    bool passed = false;
};
Named websiteCheck(const QVariantMap& info);
// The redaction fixture, 56 characters, and what redaction must make of it.
QString redactionFixture();
QString redactionExpected();
bool crashReportsRedacted(const QString& home);
// Stores Library and reads it back, then Print, in `store`; the stored
// "lastMode" is put back as it was (or removed when there was none).
bool lastModeReopened(QSettings& store);

}  // namespace MenuChecks

RunTask<> menuChecks(SelfCheckRun& run);
