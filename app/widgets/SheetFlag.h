// Sheets the store asks for through one of its flags ("showExport",
// "showRename", …): the menu action that sets the flag, and the presenting
// that opens the sheet window-modal while the flag is set, clears the flag
// when the sheet closes, and closes the sheet when the flag is cleared.
#pragma once

#include <functional>

#include <QString>
#include <QStringView>

class QAction;
class QDialog;
class QObject;
class QWidget;
class RollStore;

struct SheetFlag {
    const bool& (RollStore::*isSet)() const;
    void (RollStore::*set)(bool);
    void (RollStore::*changed)();
};

// "text" with the shortcut of `command` in the key table; triggering it
// sets the flag.
QAction* sheetAction(RollStore& store, QObject* parent, const QString& text, const QString& objectName,
                     QStringView command, SheetFlag flag);

// `make` builds a new sheet over `window`; it is deleted when it closes. A
// sheet that closed but is not deleted yet does not count as shown.
void presentWhileSet(RollStore& store, QWidget* window, SheetFlag flag, std::function<QDialog*()> make);
