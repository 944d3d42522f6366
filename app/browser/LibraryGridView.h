// The centre of the Library mode: a slot for the grid's header, the browse
// bar over a folder browsed from disk, and below them the frames of the open
// roll (or of the results pseudo-roll) as a grid of cells, a spinner while
// results load, an empty view that says why nothing shows, or nothing while
// a roll loads.
//
// The grid keeps no document data: it reads the document store and follows
// its signals. The cells are a `QListView` in icon mode over a
// `LibraryGridModel` painted by `GridCellDelegate`; columns are worked out
// from the width (at least 220 px wide, at most 300, 14 px apart, 18 px in
// from the edges). Selection is the store's: a click goes to
// `RollStore::click` with the event's modifier keys, a double click opens
// the frame at its position in the whole roll, a click on a star rates the
// cell's own frame (the star of its rating clears it) and a click on the
// label dot offers the labels for it. Hit cells ask the store for their
// thumbnails as they are drawn, once per hit.
//
// Over a browsed folder, and for an empty roll of the library, the grid
// counts the roll folders inside the open roll's folder that aren't rolls
// yet, keyed by the folder and the number of known rolls; a count whose key
// is no longer current is dropped.
#pragma once

#include <QListView>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/browser/GridContent.h"

class BrowseBar;
class EmptyGrid;
class Frame;
class GridCellDelegate;
class LibraryGridModel;
class QMenu;
class QStackedWidget;
class QVBoxLayout;
class Roll;
class RollStore;
class SearchHit;

class LibraryGridView final : public QWidget {
    Q_OBJECT

  public:
    struct Actions {
        // Opens frame <index> of the open roll in the editor.
        std::function<void(int index)> onOpen;
        // Switches the window to Edit mode.
        std::function<void()> onEdit;
    };

    // How the cells sit in a width: columns, their width and the left edge
    // of the first.
    struct Columns {
        int count = 1;
        int cellWidth = 0;
        int left = 0;
        friend bool operator==(const Columns&, const Columns&) = default;
    };
    static Columns columnsFor(int width);

    LibraryGridView(RollStore& store, Actions actions, QWidget* parent = nullptr);
    ~LibraryGridView() override;

    // Puts the header above everything else; the grid owns it from then on.
    void setHeader(QWidget* header);

    // Reads the store again.
    void refresh();

    const GridShows& shows() const { return shows_; }
    QListView* list() const;
    LibraryGridModel* model() const { return model_; }
    GridCellDelegate* delegate() const { return delegate_; }
    EmptyGrid* emptyGrid() const { return empty_; }
    BrowseBar* browseBar() const { return bar_; }
    QWidget* spinner() const { return spinner_; }
    // The label menu a click on a dot opened last, while it is open.
    QMenu* labelMenu() const;

    // The last count that completed: the folder and the roll folders inside
    // it that aren't rolls yet.
    const std::optional<std::pair<QString, int>>& nestedRolls() const { return nestedRolls_; }
    // That count, when it belongs to the roll's folder.
    std::optional<int> rollsInside(const Roll& roll) const;
    // How many counts were started.
    int countsStarted() const { return countsStarted_; }

    // The rectangle of a row's item in the list's viewport.
    QRect itemRect(int row) const;

  signals:
    // A right click on the cell of frame <index> of the open roll.
    void contextMenuRequested(int index, const QPoint& globalPosition);
    // A count completed for the folder and was kept.
    void countStored(const QString& folder, int count);

  private:
    class GridList;
    void relayoutColumns();
    void apply(const GridShows& shows);
    void follow();
    void updateCount();
    // A count came back; kept while its key is current.
    void countEnded(const QString& key, const QString& folder, int count);
    void choose(EmptyAction action);
    void requestThumbnail(int row);
    std::shared_ptr<Frame> frameOf(int row) const;
    void rate(int row, int star);
    void showLabelMenu(int row, const QPoint& at);

    RollStore& store_;
    Actions actions_;
    GridShows shows_;
    bool applied_ = false;
    QVBoxLayout* column_ = nullptr;
    QWidget* header_ = nullptr;
    BrowseBar* bar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    GridList* list_ = nullptr;
    LibraryGridModel* model_ = nullptr;
    GridCellDelegate* delegate_ = nullptr;
    EmptyGrid* empty_ = nullptr;
    QWidget* spinnerPage_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* blank_ = nullptr;
    QPointer<QMenu> labelMenu_;
    std::shared_ptr<Roll> followedRoll_;
    std::shared_ptr<Roll> followedMissing_;
    std::vector<QMetaObject::Connection> rollConnections_;
    std::unordered_set<const SearchHit*> asked_;
    std::optional<std::pair<QString, int>> nestedRolls_;
    QString countKey_;
    int countsStarted_ = 0;
};
