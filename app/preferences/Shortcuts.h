// The table of every keyboard shortcut the application offers, shipped as the
// resource ":/Shortcuts.json", read once per process.
//
// The table is reference data: nothing registers or dispatches a key from
// it. The reference list searches it, and `mismatches` compares it with the
// shortcuts of a live menu bar, so that a check can report menu shortcuts
// the table does not list and table rows that no menu carries.
//
// Rows are written in this platform's form: `modifiers` name "command"
// (Ctrl), "option" (Alt), "shift" (Shift) and "control" (Meta); an upper-case
// letter in `key` implies Shift. A `key` of three characters with a hyphen
// ("1-9") stands for a range of one-character keys.
#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

class QMenu;
class QMenuBar;

struct ShortcutEntry {
    QString id;
    QString group;
    QString action;
    QString keys;    // as the user reads it; shown and reported verbatim
    QString source;  // "menu" for a menu command's shortcut; else free text
    std::optional<QString> key;
    std::optional<QStringList> modifiers;
    std::optional<QString> when;
};

namespace Shortcuts {

struct Table {
    qint64 version = 0;
    QStringList groups;
    std::vector<ShortcutEntry> shortcuts;
};

struct Section {
    QString group;
    std::vector<ShortcutEntry> items;
};

struct Mismatches {
    QStringList unlisted;  // "Title (keys)", in the menus' order
    QStringList missing;   // table `keys` texts, sorted by code point
};

// The shipped table, loaded at the first call; the empty table when the
// resource is missing or does not decode.
const Table& table();

// A table from JSON text; the empty table when any required field is
// missing, null or of another type, an optional one has the wrong type, or
// the text is not JSON. Never a partial table.
Table decode(const QByteArray& json);

// The rows whose action, keys, group or note contains the search (spaces and
// tabs trimmed from its ends; letter case ignored, accents kept), grouped in
// the table's group order, rows in file order. An empty search matches every
// row. Rows of an unlisted group are never returned.
std::vector<Section> grouped(const QString& search);
std::vector<Section> grouped(const Table& table, const QString& search);

// Compares the menu rows of the table with the keyed items of `menus`
// (walked depth first, submenus right after their item). Without a website
// the manual's key (F1) is excused from `missing`, as the Help menu then has
// no manual item.
Mismatches mismatches(const QMenuBar& menus);
Mismatches mismatches(const Table& table, const QMenuBar& menus, bool hasWebsite);
Mismatches mismatches(const Table& table, const QList<QMenu*>& menus, bool hasWebsite);

}  // namespace Shortcuts
