// The searchable list of the shortcut table: a search field, the matching
// rows grouped into sections in a scrolling area, and a note on plain keys.
// The search starts empty and filters at every change of its text.
//
// Shown in the "Keyboard Shortcuts" sheet and as the settings window's
// Shortcuts pane. Texts from the table are shown verbatim.
#pragma once

#include <QWidget>

#include "app/preferences/Shortcuts.h"

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

class ShortcutsList : public QWidget {
    Q_OBJECT

public:
    static constexpr int keyColumnWidth = 120;

    // Lists `table`; the shipped one when none is given. The table must
    // outlive the list.
    explicit ShortcutsList(QWidget* parent = nullptr);
    explicit ShortcutsList(const Shortcuts::Table& table, QWidget* parent = nullptr);

    QString query() const;
    void setQuery(const QString& text);

    // Parts, by object name: "shortcutSearch", "shortcutScroll", "noMatch",
    // "section:<group>", "row:<id>", "keys:<id>", "action:<id>",
    // "when:<id>", "plainKeysNote".
    QLineEdit* searchField() const { return search_; }

private:
    void rebuild();

    const Shortcuts::Table& table_;
    QLineEdit* search_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* sections_ = nullptr;
};

// The note style of the reference: small secondary text that wraps and is
// never cut.
QLabel* shortcutNote(const QString& text, QWidget* parent);
