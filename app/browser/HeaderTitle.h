// What the library grid header's title area says: which of its six states
// applies (a This Folder search, a tag chosen in the sidebar, a library
// search, a collection, a roll, nothing), the leading symbol, the two lines
// with their tooltips, and whether a spinner or the "Save as Smart Folder"
// button goes with them. Worked out from the store alone, so the header
// only draws it.
#pragma once

#include <optional>

#include <QString>

class Roll;
class RollStore;

struct HeaderTitle {
    enum class State { folderSearch, tagSearch, librarySearch, collection, roll, nothing };

    State state = State::nothing;
    // The leading symbol; empty: none.
    QString symbol;
    // The symbol is the roll-details button of a catalogue roll.
    bool detailsButton = false;
    QString line1;
    QString line1Help;
    // Line 1 in the secondary colour at the default size ("No roll open").
    bool quiet = false;
    std::optional<QString> line2;
    QString line2Help;
    // A small spinner after the lines: the folder index is still being read.
    bool spinner = false;
    // "Save as Smart Folder" follows the lines.
    bool saveButton = false;

    friend bool operator==(const HeaderTitle&, const HeaderTitle&) = default;

    // The state the store is in; the first that matches wins.
    static HeaderTitle of(const RollStore& store);

    // "<n> <one>" for exactly 1, else "<n> <many>"; plain digits.
    static QString counted(qsizetype n, QStringView one, QStringView many);
    // The roll's title: its custom title, else its folder's name.
    static QString rollTitle(const Roll& roll);
    // Kind (or film stock, or film type), frame count, date and details
    // summary, those present, joined by " · ".
    static QString rollSubtitle(const Roll& roll);
};
