// One folder's line in the sidebar's Folders section: the disclosure arrow
// (kept in place but hidden and inert for a folder without subfolders) and
// the folder button with the folder's symbol, its name and, when it holds
// scans, their number. The line is indented 6 px plus 12 px a level.
//
// The button shows the folder in the grid (its roll when the folder is a
// roll of the library); its context menu adds it as a roll, adds every roll
// inside it, shows it in the file manager, lists it again and, for a
// location, removes it from the section. The row draws from the entry and
// the store alone and never touches the disk.
#pragma once

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QWidget>

#include "app/services/FolderBrowser.h"

class QLabel;
class QMenu;
class Roll;
class RollStore;

class FolderRow : public QWidget {
    Q_OBJECT

  public:
    // The folder button, with its open mark drawn on the accent colour.
    class Button : public QAbstractButton {
      public:
        explicit Button(QWidget* parent) : QAbstractButton(parent) {}
        bool open = false;

      protected:
        void paintEvent(QPaintEvent* event) override;
    };

    FolderRow(RollStore& store, FolderBrowser& folders, FolderBrowser::Entry entry, int depth, bool isLocation,
              std::function<void()> onBrowse, QWidget* parent = nullptr);

    static int indentFor(int depth) { return 6 + 12 * depth; }
    static QString scansHelp(int scans);

    const FolderBrowser::Entry& entry() const { return entry_; }
    int depth() const { return depth_; }
    bool isLocation() const { return isLocation_; }
    // The leading space before the arrow.
    int indent() const;
    QAbstractButton* arrow() const { return arrow_; }
    Button* button() const { return button_; }
    // The arrow shows and takes clicks.
    bool hasArrow() const;
    bool isExpanded() const;
    bool isOpen() const { return button_->open; }
    QString symbol() const { return symbol_; }
    QString nameText() const;
    // The number of scans as shown; empty when none is shown.
    QString countText() const;
    // The first roll of the library in this folder; null when none is.
    std::shared_ptr<Roll> libraryRoll() const;

    QMenu* makeMenu(QWidget* parent);
    // Shows the folder in the grid and adds it to the library; nothing when
    // the folder is gone, and only the folder's own roll is added.
    void addAsRoll();

    // Reads the open mark, the symbol and the tooltip again.
    void refresh();

  private:
    RollStore& store_;
    FolderBrowser& folders_;
    FolderBrowser::Entry entry_;
    int depth_;
    bool isLocation_;
    std::function<void()> onBrowse_;
    QString symbol_;
    QAbstractButton* arrow_ = nullptr;
    Button* button_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* count_ = nullptr;
};
