// The row across the top of the library grid (two rows in a narrow one):
// what the grid shows (a
// search, a tag, a collection, a roll or nothing) with "Save as Smart
// Folder" after a library search, the search box, the five organising
// buttons (Tags, Rotate Left and Right as one group, Rename, Contact Sheet)
// and, while no search or collection is shown, the rating and label filter.
//
// The header keeps no state: it reads the store, writes its sheet flags and
// calls its operations. The tag popover follows the store's `showTagger`:
// it opens under the Tags button while the flag is true (whoever set it),
// and closing it writes false back.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/browser/HeaderTitle.h"

class IconButton;
class LibraryFilter;
class QHBoxLayout;
class QVBoxLayout;
class LibraryGridView;
class QLabel;
class QPushButton;
class QToolButton;
class Roll;
class RollStore;
class SearchField;
class TagPopover;

class GridHeader final : public QWidget {
    Q_OBJECT

  public:
    static constexpr int rowHeight = 56;
    // A header narrower than this closes up (the grid beside the sidebar and
    // the Info panel in the smallest window is 650 px): the search box, the
    // organising buttons and the filter go to a second row under the title,
    // `toolsHeight` high, so that neither the title nor any of them is cut;
    // 12 px margins, 6 px between the items and 2 px between the organising
    // buttons (18, 12 and 4 otherwise), and the filter closed up as well.
    static constexpr int roomyWidth = 760;
    static constexpr int toolsHeight = 40;

    explicit GridHeader(RollStore& store, QWidget* parent = nullptr);
    ~GridHeader() override;

    // Puts a new header over the grid and the cells' context menu on it;
    // nothing without a grid.
    static GridHeader* install(LibraryGridView* grid, RollStore& store);

    // The roll-details button of a catalogue roll was clicked; the grid's
    // roll-details sheet hooks in here. Does nothing until set.
    std::function<void(const std::shared_ptr<Roll>& roll)> onRollDetails;

    // Reads the store again.
    void refresh();

    const HeaderTitle& title() const { return title_; }
    QLabel* line1() const { return line1_; }
    QLabel* line2() const { return line2_; }
    QLabel* symbol() const { return symbol_; }
    QToolButton* detailsButton() const { return details_; }
    QWidget* spinner() const { return spinner_; }
    QPushButton* saveButton() const { return save_; }
    SearchField* searchField() const { return search_; }
    LibraryFilter* filter() const { return filter_; }
    IconButton* tagsButton() const { return tags_; }
    IconButton* rotateLeftButton() const { return rotateLeft_; }
    IconButton* rotateRightButton() const { return rotateRight_; }
    QWidget* rotateGroup() const { return rotateGroup_; }
    IconButton* renameButton() const { return rename_; }
    IconButton* contactSheetButton() const { return contactSheet_; }
    // The tag popover while it is open.
    TagPopover* tagPopover() const;
    bool compact() const { return compact_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void follow();
    void applyTitle(const HeaderTitle& title);
    void followTagger();
    void placeTagger();
    void setCompact(bool compact);
    // In one row, the title keeps its whole width as far as the other items
    // at their smallest leave it room.
    void fitTitle();

    RollStore& store_;
    bool compact_ = false;
    QVBoxLayout* rows_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    QWidget* column_ = nullptr;
    // The search box, the organising buttons and the filter.
    QWidget* tools_ = nullptr;
    QHBoxLayout* toolsRow_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QHBoxLayout* rotate_ = nullptr;
    HeaderTitle title_;
    bool titled_ = false;
    QLabel* symbol_ = nullptr;
    QToolButton* details_ = nullptr;
    QLabel* line1_ = nullptr;
    QLabel* line2_ = nullptr;
    QWidget* spinner_ = nullptr;
    QPushButton* save_ = nullptr;
    SearchField* search_ = nullptr;
    IconButton* tags_ = nullptr;
    QWidget* rotateGroup_ = nullptr;
    IconButton* rotateLeft_ = nullptr;
    IconButton* rotateRight_ = nullptr;
    IconButton* rename_ = nullptr;
    IconButton* contactSheet_ = nullptr;
    LibraryFilter* filter_ = nullptr;
    QPointer<TagPopover> popover_;
    std::shared_ptr<Roll> followed_;
    std::vector<QMetaObject::Connection> rollConnections_;
};
