// The library search box of the grid header: the scope menu at its left (a
// plain magnifier while there is no folder to search, else a menu of
// "Library" and "This Folder (“<folder>”)"), the text field bound to the
// store's search text (every keystroke writes it; the store waits for the
// typing to pause and runs the search), and the clear button while there is
// text. The box keeps nothing itself.
//
// The box asks for its smallest width (the text field at its narrowest) and
// can be given up to its largest (the text field at its widest): the row it
// sits in decides how much of that it gets.
#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class RollStore;

class SearchField final : public QWidget {
    Q_OBJECT

  public:
    static constexpr int minimumTextWidth = 80;
    static constexpr int maximumTextWidth = 190;

    explicit SearchField(RollStore& store, QWidget* parent = nullptr);

    // "Search This Folder" with the folder scope and a folder to search,
    // else "Search Library".
    static QString placeholder(const RollStore& store);
    // The box's tooltip, chosen like the placeholder.
    static QString help(const RollStore& store);

    // Reads the store again.
    void refresh();

    // The width it asks for is its smallest.
    QSize sizeHint() const override;

    QLineEdit* edit() const { return edit_; }
    QToolButton* clearButton() const { return clear_; }
    // The magnifier shown while there is no folder to search.
    QLabel* plainScope() const { return plainScope_; }
    // The scope menu's button, shown while there is a folder to search.
    QToolButton* scopeButton() const { return scopeButton_; }
    QMenu* scopeMenu() const { return menu_; }
    QAction* libraryChoice() const { return library_; }
    QAction* folderChoice() const { return folder_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    RollStore& store_;
    QLabel* plainScope_ = nullptr;
    QToolButton* scopeButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* library_ = nullptr;
    QAction* folder_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QToolButton* clear_ = nullptr;
};
