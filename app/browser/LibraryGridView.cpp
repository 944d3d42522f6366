/*
 * Shows the open roll's frames as a grid of cells, or a spinner, an empty view or a blank page
 * when the store's state calls for one. Signals of the store and of the followed rolls lead to
 * `refresh`, which reconnects to the current roll, has `GridContent::decide` choose the page,
 * applies it and then starts a folder count if one is wanted. Input runs the other way: the list
 * hands presses to the delegate, whose callbacks change the store, and the view catches up through
 * the store's signals. Callbacks speak in rows and the store in roll positions, so the model
 * translates between them.
 */
#include "app/browser/LibraryGridView.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/browser/BrowseBar.h"
#include "app/browser/EmptyGrid.h"
#include "app/browser/GridCellDelegate.h"
#include "app/browser/GridTexts.h"
#include "app/browser/LibraryGridModel.h"
#include "app/document/RollStore.h"
#include "app/services/FolderAccess.h"
#include "app/widgets/Theme.h"
#include "app/widgets/ThumbPlaceholder.h"

using namespace Qt::StringLiterals;

namespace {

// Sets both roles because a plain widget fills itself with Window, while an item view's viewport
// uses Base. The palette is changed as a copy, so its other colours stay as they were.
void paintGround(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

}  // namespace

// The cells' list: no selection of its own; presses and double clicks go to
// the delegate's hit tests, a right click to the grid's hook, and a new
// width to the grid's columns.
class LibraryGridView::GridList final : public QListView {
  public:
    explicit GridList(LibraryGridView& grid) : QListView(&grid), grid_(grid) {}

    // `setViewportMargins` is protected in Qt; this opens it to the grid, which works out the
    // margins.
    void setMargins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }

    // The rectangle is in viewport coordinates, like the position of a mouse event, so the
    // delegate can compare the two directly.
    QStyleOptionViewItem optionFor(const QModelIndex& index) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        return option;
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override { toDelegate(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { toDelegate(event); }
    // Releases and moves stop here. `QListView` never sees the press, so its own click and drag
    // handling must not see the rest of the gesture either.
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void contextMenuEvent(QContextMenuEvent* event) override {
        const QModelIndex index = indexAt(event->pos());
        if (!index.isValid() || !grid_.model_) return;
        // With a filter on, a row is not a roll position: if frames 0 and 1 are hidden, row 0 has
        // index 2. The signal carries the index.
        emit grid_.contextMenuRequested(grid_.model_->row(index.row()).index, event->globalPos());
    }
    void resizeEvent(QResizeEvent* event) override {
        QListView::resizeEvent(event);
        // Setting margins resizes the viewport, which brings another resize event here. That
        // settles because `relayoutColumns` measures the list's own width, which the margins don't
        // change.
        grid_.relayoutColumns();
    }

  private:
    void toDelegate(QMouseEvent* event) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) itemDelegate()->editorEvent(event, model(), optionFor(index), index);
        // Accepted even where there is no cell, so that the press doesn't travel on to the parent
        // widget.
        event->accept();
    }

    LibraryGridView& grid_;
};

// Fits as many cells of the smallest width as possible, widens them to fill the row, then centres
// what is left over. With cells of 220 to 300, a gap of 14 and padding of 18, a width of 1000
// leaves 964 inside: 978 / 234 gives 4 columns of (964 - 42) / 4 = 230, which use 962, so the
// first starts at 18 + 1 = 19.
LibraryGridView::Columns LibraryGridView::columnsFor(int width) {
    constexpr int gap = GridCell::gap;
    constexpr int padding = GridCell::padding;
    const int inner = std::max(0, width - 2 * padding);
    Columns columns;
    // n cells need only n - 1 gaps, so one gap is added to the room before dividing by cell plus
    // gap. A width too small for one cell still gets one column, narrower than the minimum.
    columns.count = std::max(1, (inner + gap) / (GridCell::minimumWidth + gap));
    // The upper limit matters with few columns: a width of 476 leaves 440, which is one column
    // held at 300 and centred with 70 to spare on each side.
    columns.cellWidth = std::min(GridCell::maximumWidth, (inner - gap * (columns.count - 1)) / columns.count);
    columns.cellWidth = std::max(1, columns.cellWidth);
    const int used = columns.count * columns.cellWidth + gap * (columns.count - 1);
    columns.left = padding + std::max(0, (inner - used) / 2);
    return columns;
}

LibraryGridView::LibraryGridView(RollStore& store, Actions actions, QWidget* parent)
    : QWidget(parent), store_(store), actions_(std::move(actions)) {
    setObjectName(u"libraryGrid"_s);
    paintGround(this, Theme::window());
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    bar_ = new BrowseBar(this);
    bar_->hide();
    column_->addWidget(bar_);
    connect(bar_, &BrowseBar::addAsRoll, this, [this] {
        // The roll is read when the button is pressed, since the open roll may have changed since
        // the grid was built.
        if (const std::shared_ptr<Roll> roll = store_.roll()) store_.adopt(roll, false);
    });
    connect(bar_, &BrowseBar::addRollsInside, this, [this] {
        if (const std::shared_ptr<Roll> roll = store_.roll()) store_.addRollsInside(roll->folder());
    });

    stack_ = new QStackedWidget(this);
    column_->addWidget(stack_, 1);

    model_ = new LibraryGridModel(store_, this);
    // Made before the list, whose resize handling sets the cell width on the delegate.
    delegate_ = new GridCellDelegate(
        GridCellDelegate::Actions{
            .click = [this](int row,
                            Qt::KeyboardModifiers modifiers) { store_.click(model_->row(row).index, modifiers); },
            .open =
                [this](int row) {
                    if (actions_.onOpen) actions_.onOpen(model_->row(row).index);
                },
            .star = [this](int row, int star) { rate(row, star); },
            .labelMenu = [this](int row, const QPoint& at) { showLabelMenu(row, at); },
            .painted = [this](int row) { requestThumbnail(row); },
        },
        this);
    list_ = new GridList(*this);
    list_->setObjectName(u"gridCells"_s);
    list_->setViewMode(QListView::IconMode);
    list_->setMovement(QListView::Static);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setUniformItemSizes(true);
    // No spacing from the view: each item already includes its gap, half on either side of the
    // cell.
    list_->setSpacing(0);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setDragEnabled(false);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The bar is always there, so its width can always be subtracted and the columns don't jump
    // when the content outgrows the view.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setItemDelegate(delegate_);
    list_->setModel(model_);
    paintGround(list_, Theme::window());
    paintGround(list_->viewport(), Theme::window());
    stack_->addWidget(list_);

    empty_ = new EmptyGrid(stack_);
    connect(empty_, &EmptyGrid::chosen, this, &LibraryGridView::choose);
    stack_->addWidget(empty_);

    spinnerPage_ = new QWidget(stack_);
    auto* centre = new QHBoxLayout(spinnerPage_);
    auto* spinner = new ThumbPlaceholder(std::nullopt, false, spinnerPage_);
    spinner->setObjectName(u"gridSpinner"_s);
    spinner_ = spinner;
    centre->addWidget(spinner_, 0, Qt::AlignCenter);
    stack_->addWidget(spinnerPage_);

    blank_ = new QWidget(stack_);
    blank_->setObjectName(u"gridBlank"_s);
    stack_->addWidget(blank_);

    // These signals all end in the same full `refresh`, which is cheap to repeat: `apply` returns
    // early when the decision is unchanged and `updateCount` when its key is.
    for (auto changed :
         {&RollStore::rollChanged, &RollStore::rollsChanged, &RollStore::searchChanged, &RollStore::searchingChanged,
          &RollStore::collectionChanged, &RollStore::collectionLoadingChanged, &RollStore::searchedFolderChanged,
          &RollStore::indexingChanged, &RollStore::missingLastRollChanged, &RollStore::minRatingChanged,
          &RollStore::labelFilterChanged, &RollStore::resultHitsChanged})
        connect(&store_, changed, this, &LibraryGridView::refresh);
    // `asked_` holds bare addresses, and a new hit can be allocated where a freed one was.
    // Clearing the set keeps it from being taken for one already asked for.
    connect(&store_, &RollStore::resultHitsChanged, this, [this] { asked_.clear(); });
    // A changed mark may hide the last frame that passed the filter.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &LibraryGridView::refresh);
    // The reverse case: a frame that passes the filter again must bring the cells back in place of
    // the empty view.
    connect(model_, &QAbstractItemModel::rowsInserted, this, &LibraryGridView::refresh);
    // Comes last because it switches between the pages built above.
    refresh();
}

// Rolls are shared and may outlive the grid. Qt would drop these connections only in the `QObject`
// destructor, after this class's members are gone, so they are cut here first.
LibraryGridView::~LibraryGridView() {
    for (const QMetaObject::Connection& connection : rollConnections_) disconnect(connection);
}

void LibraryGridView::setHeader(QWidget* header) {
    // Deleted later, not at once, so that a header replaced from one of its own signal handlers
    // can finish. Passing null just removes the header.
    if (header_) header_->deleteLater();
    header_ = header;
    if (header_) {
        header_->setParent(this);
        column_->insertWidget(0, header_);
    }
}

QMenu* LibraryGridView::labelMenu() const {
    // Null again once the menu has closed and been deleted, because `labelMenu_` is a `QPointer`.
    return labelMenu_;
}

QListView* LibraryGridView::list() const {
    return list_;
}

QRect LibraryGridView::itemRect(int row) const {
    return list_->visualRect(model_->index(row));
}

// Turns the columns into viewport margins. An item is a cell plus a whole gap, so the margins give
// back half a gap on each side. For a width of 1000, four columns of 230 make 976 of items; the
// left margin is 19 - 7 = 12 and the right one 1000 - 12 - 976 - 1 = 11, leaving 977 for the row.
void LibraryGridView::relayoutColumns() {
    const int scrollBar = list_->verticalScrollBar()->sizeHint().width();
    const int width = list_->width() - 2 * list_->frameWidth() - scrollBar;
    const Columns columns = columnsFor(width);
    const int half = GridCell::gap / 2;
    const int items = columns.count * (columns.cellWidth + GridCell::gap);
    const int left = columns.left - half;
    // One pixel to spare, so that the last column always fits its row.
    const int right = std::max(0, width - left - items - 1);
    list_->setMargins(left, GridCell::padding - half, right, GridCell::padding - half);
    delegate_->setCellWidth(columns.cellWidth);
}

// Empty means "not counted for this folder", which is different from a count of zero.
std::optional<int> LibraryGridView::rollsInside(const Roll& roll) const {
    if (nestedRolls_ && nestedRolls_->first == roll.folder()) return nestedRolls_->second;
    return std::nullopt;
}

// The order matters: `updateCount` reads the `shows_` that `apply` has just stored.
void LibraryGridView::refresh() {
    follow();
    const std::shared_ptr<Roll>& roll = store_.roll();
    const GridShows shows = GridContent::decide(store_, roll ? rollsInside(*roll) : std::nullopt);
    apply(shows);
    updateCount();
}

void LibraryGridView::follow() {
    // Holding the rolls as shared pointers keeps them alive, so an equal pointer really is the
    // same roll and its connections still stand.
    if (store_.roll() == followedRoll_ && store_.missingLastRoll() == followedMissing_) return;
    for (const QMetaObject::Connection& connection : rollConnections_) disconnect(connection);
    rollConnections_.clear();
    followedRoll_ = store_.roll();
    followedMissing_ = store_.missingLastRoll();
    if (followedRoll_)
        for (auto changed :
             {&Roll::framesChanged, &Roll::loadedChanged, &Roll::catalogIDChanged, &Roll::projectIDChanged,
              &Roll::isResultsChanged, &Roll::offlineChanged, &Roll::customTitleChanged})
            rollConnections_.push_back(connect(followedRoll_.get(), changed, this, &LibraryGridView::refresh));
    if (followedMissing_)
        for (auto changed : {&Roll::offlineChanged, &Roll::customTitleChanged})
            rollConnections_.push_back(connect(followedMissing_.get(), changed, this, &LibraryGridView::refresh));
}

void LibraryGridView::apply(const GridShows& shows) {
    // Done before the early return, because the bar's number comes from `nestedRolls_` and not
    // from `shows`.
    bar_->setVisible(shows.browseBar);
    if (shows.browseBar && store_.roll()) bar_->setInside(rollsInside(*store_.roll()));
    // `applied_` makes the first call go through even if the decision equals a default
    // `GridShows`.
    if (applied_ && shows == shows_) return;
    applied_ = true;
    shows_ = shows;
    switch (shows.content) {
        case GridShows::Content::frames:
            stack_->setCurrentWidget(list_);
            break;
        case GridShows::Content::spinner:
            stack_->setCurrentWidget(spinnerPage_);
            break;
        case GridShows::Content::empty:
        case GridShows::Content::emptyRoll:
            // Both empty contents need `shows.empty` to be set.
            empty_->showState(*shows.empty);
            stack_->setCurrentWidget(empty_);
            break;
        case GridShows::Content::nothing:
            stack_->setCurrentWidget(blank_);
            break;
    }
}

void LibraryGridView::updateCount() {
    const std::shared_ptr<Roll>& roll = store_.roll();
    if (!shows_.countsRolls || !roll) {
        // Forgetting the key drops a count still running, as its key is never empty, and lets the
        // same folder be counted afresh later.
        countKey_.clear();
        return;
    }
    const QString folder = roll->folder();
    // For a folder "/scans" and 12 known rolls the key is "/scans|12"; adding a roll makes it
    // "/scans|13" and starts a new count.
    const QString key = folder + u"|"_s + QString::number(store_.rolls().size());
    if (key == countKey_) return;
    // Stored before the count starts, so that a refresh in the meantime doesn't start it again.
    countKey_ = key;
    ++countsStarted_;
    // The answer may come after the grid is gone; the guarded pointer then turns it into nothing.
    QPointer<LibraryGridView> grid(this);
    store_.newRollsInside(folder, [grid, key, folder](int count) {
        if (LibraryGridView* self = grid.data()) self->countEnded(key, folder, count);
    });
}

void LibraryGridView::countEnded(const QString& key, const QString& folder, int count) {
    if (key != countKey_) return;
    nestedRolls_ = std::pair(folder, count);
    emit countStored(folder, count);
    // The key is still the same here, so this shows the number without starting another count.
    refresh();
}

// Only the store is changed here; its signals bring the new state back to the view.
void LibraryGridView::choose(EmptyAction action) {
    switch (action) {
        case EmptyAction::clearSearch:
            store_.setSearch(QString());
            break;
        case EmptyAction::showAll:
            store_.setMinRating(0);
            store_.setLabelFilter(std::nullopt);
            break;
        case EmptyAction::locate:
            if (const std::shared_ptr<Roll> missing = store_.missingLastRoll()) store_.locate(missing);
            break;
        case EmptyAction::openFolder:
            RollPicker::open(store_, store_.services().dialogs);
            break;
        case EmptyAction::addRollsInside:
            if (const std::shared_ptr<Roll> roll = store_.roll()) store_.addRollsInside(roll->folder());
            break;
    }
}

// Runs each time a cell is painted, so it gives up early for rows without a hit, for thumbnails
// already there and for hits asked for before.
void LibraryGridView::requestThumbnail(int row) {
    const std::shared_ptr<SearchHit> hit = model_->hitAt(row);
    if (!hit || !hit->frame() || !hit->frame()->thumbnail().isNull() || hit->requested()) return;
    if (!asked_.insert(hit.get()).second) return;
    store_.requestThumbnail(hit);
}

std::shared_ptr<Frame> LibraryGridView::frameOf(int row) const {
    // The model's roll, not the store's, because the rows' positions refer to that one.
    const std::shared_ptr<Roll>& roll = model_->roll();
    if (!roll || row < 0 || row >= model_->rowCount()) return nullptr;
    const auto index = static_cast<std::size_t>(model_->row(row).index);
    return index < roll->frames().size() ? roll->frames()[index] : nullptr;
}

void LibraryGridView::rate(int row, int star) {
    // Clicking star 3 on a frame rated 3 clears the rating; clicking star 4 makes it 4.
    if (const std::shared_ptr<Frame> frame = frameOf(row)) store_.setRating(star == frame->rating() ? 0 : star, *frame);
}

void LibraryGridView::showLabelMenu(int row, const QPoint& at) {
    const std::shared_ptr<Frame> frame = frameOf(row);
    if (!frame) return;
    if (labelMenu_) labelMenu_->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(u"labelMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // `popup` returns at once, so the frame may be gone by the time a label is chosen. The weak
    // pointer doesn't keep it alive, and the choice then does nothing.
    std::weak_ptr<Frame> weak = frame;
    const auto give = [this, weak](std::optional<ColorLabel> label) {
        if (const std::shared_ptr<Frame> target = weak.lock()) store_.setLabel(label, *target);
    };
    for (ColorLabel label :
         {ColorLabel::red, ColorLabel::yellow, ColorLabel::green, ColorLabel::blue, ColorLabel::purple})
        menu->addAction(GridTexts::labelTitle(colorLabelName(label)), this, [give, label] { give(label); });
    menu->addSeparator();
    menu->addAction(u"None"_s, this, [give] { give(std::nullopt); });
    labelMenu_ = menu;
    menu->popup(at);
}
