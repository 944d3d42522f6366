/*
 * Builds the grid's header widgets once and afterwards only changes their text, visibility,
 * enabled state and places. Signals of the store, of the open roll and of its frames all lead to
 * `refresh`, which renews the roll's connections, applies the title computed by `HeaderTitle::of`,
 * and sets which buttons may be used. Clicks go the other way: they call the store or set one of
 * its sheet flags, and the header changes when the store signals back. The tag popover is driven
 * by the `showTagger` flag alone, through `followTagger`. Width is handled apart from that:
 * `resizeEvent` picks one or two rows, then `fitTitle` gives the title its share.
 */
#include "app/browser/GridHeader.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/browser/GridMenus.h"
#include "app/browser/LibraryFilter.h"
#include "app/browser/LibraryGridView.h"
#include "app/browser/SearchField.h"
#include "app/browser/TagPopover.h"
#include "app/document/RollStore.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/Labels.h"
#include "app/widgets/PopupPlace.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/TailLabel.h"
#include "app/widgets/Theme.h"
#include "app/widgets/ThumbPlaceholder.h"

using namespace Qt::StringLiterals;

namespace {

// Against the space's 1: the box takes nearly all the room there is to
// share until it is at its largest.
constexpr int searchStretch = 1000;

}  // namespace

// The header is a child of the grid. Call this once per grid: a further call would connect the
// context menu again, and one right click would then open two menus.
GridHeader* GridHeader::install(LibraryGridView* grid, RollStore& store) {
    if (!grid) return nullptr;
    auto* header = new GridHeader(store, grid);
    grid->setHeader(header);
    GridMenus::attach(*grid, store);
    return header;
}

TagPopover* GridHeader::tagPopover() const {
    return popover_.data();
}

// Ends with a `refresh`, so the header is right before the store's first signal. A `showTagger`
// that is already true is left to `showEvent`, since nothing is on screen yet.
GridHeader::GridHeader(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"gridHeader"_s);
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    auto* row = new QHBoxLayout;
    row_ = row;
    rows_->addLayout(row, 1);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(12);

    // The title area.
    symbol_ = new QLabel(this);
    symbol_->setObjectName(u"headerSymbol"_s);
    row->addWidget(symbol_);
    details_ = new QToolButton(this);
    details_->setObjectName(u"rollDetails"_s);
    details_->setAutoRaise(true);
    details_->setIcon(Symbols::icon(u"film", Theme::accent()));
    details_->setToolTip(u"Roll details: name, film stock, camera, lens, development\u2026"_s);
    details_->setAccessibleName(u"Roll details"_s);
    details_->setStyleSheet(u"QToolButton { border: none; }"_s);
    // The callback and the open roll are both read at the click, so `onRollDetails` may be set or
    // replaced after construction.
    connect(details_, &QToolButton::clicked, this, [this] {
        if (onRollDetails && store_.roll()) onRollDetails(store_.roll());
    });
    row->addWidget(details_);
    auto* column = new QWidget(this);
    column_ = column;
    auto* lines = new QVBoxLayout(column);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto* title = new TailLabel(column);
    title->setLeastWidth(60);
    line1_ = title;
    line1_->setObjectName(u"headerTitle"_s);
    auto* subtitle = new TailLabel(column);
    subtitle->setLeastWidth(60);
    line2_ = subtitle;
    line2_->setObjectName(u"headerSubtitle"_s);
    line2_->setFont(Theme::font(11));
    setTextColour(line2_, Theme::secondary());
    lines->addWidget(line1_);
    lines->addWidget(line2_);
    column->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(column, 0);
    auto* spinner = new ThumbPlaceholder(std::nullopt, false, this);
    spinner->setObjectName(u"headerSpinner"_s);
    spinner->setFixedSize(16, 16);
    spinner_ = spinner;
    row->addWidget(spinner_);
    save_ = new QPushButton(u"Save as Smart Folder"_s, this);
    save_->setObjectName(u"saveSmartFolder"_s);
    save_->setToolTip(u"Keep this search in the sidebar; it updates itself"_s);
    save_->setFont(Theme::font(11));
    connect(save_, &QPushButton::clicked, this, [this] { store_.saveSearchAsSmartFolder(store_.search()); });
    row->addWidget(save_);

    // The title has the row's width first (`fitTitle`): the room the title
    // leaves goes to the search box, up to its largest, before the space
    // between them.
    tools_ = new QWidget(this);
    tools_->setObjectName(u"headerTools"_s);
    toolsRow_ = new QHBoxLayout(tools_);
    toolsRow_->setContentsMargins(0, 0, 0, 0);
    toolsRow_->setSpacing(12);
    // Takes what the search box leaves once it is at its largest, which keeps the tools at the
    // row's end.
    toolsRow_->addStretch(1);
    row->addWidget(tools_, 1);
    // The Tags button sits inside this widget, and Qt sends a child no move event when its parent
    // moves. Watching the button alone would leave the popover behind when the whole group shifts.
    tools_->installEventFilter(this);

    search_ = new SearchField(store_, tools_);
    toolsRow_->addWidget(search_, searchStretch);

    // The organising buttons.
    auto* buttons = new QHBoxLayout;
    buttons_ = buttons;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    tags_ = new IconButton(u"tag"_s, KeyTable::withShortcut(u"Tag the selected photos"_s, u"tags"), false,
                           u"Tags"_s, this);
    tags_->setObjectName(u"tagsButton"_s);
    tags_->installEventFilter(this);
    // Only raises the flag. The popover opens in `followTagger` when the store signals the change,
    // the same way as when other code sets the flag.
    connect(tags_, &QAbstractButton::clicked, this, [this] {
        if (!store_.showTagger()) store_.setShowTagger(true);
    });
    buttons->addWidget(tags_);
    rotateGroup_ = new QWidget(this);
    rotateGroup_->setObjectName(u"rotateGroup"_s);
    auto* rotate = new QHBoxLayout(rotateGroup_);
    rotate_ = rotate;
    rotate->setContentsMargins(0, 0, 0, 0);
    rotate->setSpacing(4);
    rotateLeft_ = new IconButton(u"rotate.left"_s,
                                 KeyTable::withShortcut(u"Rotate the selected frames left"_s, u"rotateLeft"), false,
                                 u"Rotate Left"_s, rotateGroup_);
    rotateLeft_->setObjectName(u"rotateLeftButton"_s);
    rotateRight_ = new IconButton(u"rotate.right"_s,
                                  KeyTable::withShortcut(u"Rotate the selected frames right"_s, u"rotateRight"), false,
                                  u"Rotate Right"_s, rotateGroup_);
    rotateRight_->setObjectName(u"rotateRightButton"_s);
    connect(rotateLeft_, &QAbstractButton::clicked, this, [this] { store_.orientSelected(-1, false, false); });
    connect(rotateRight_, &QAbstractButton::clicked, this, [this] { store_.orientSelected(1, false, false); });
    rotate->addWidget(rotateLeft_);
    rotate->addWidget(rotateRight_);
    buttons->addWidget(rotateGroup_);
    // The keys stand between the command's name and its explanation: with F2 the tip would begin
    // "Rename Frames… (F2): renames". Without a shortcut the brackets are left out too.
    const QString renameKeys = KeyTable::text(u"renameFrames");
    rename_ = new IconButton(u"character.cursor.ibeam"_s,
                             u"Rename Frames\u2026"_s + (renameKeys.isEmpty() ? QString() : u" ("_s + renameKeys + u')') +
                                 u": renames the selected frames' files on disk, or the whole roll's. Edits, ratings "
                                 u"and tags stay with each frame."_s,
                             false, u"Rename Frames\u2026"_s, this);
    rename_->setObjectName(u"renameButton"_s);
    connect(rename_, &QAbstractButton::clicked, this, [this] { store_.setShowRename(true); });
    buttons->addWidget(rename_);
    contactSheet_ = new IconButton(
        u"rectangle.grid.3x2"_s,
        KeyTable::withShortcut(u"Export Contact Sheet\u2026: of the selected frames, or the whole roll"_s,
                               u"exportContactSheet"),
        false, u"Export Contact Sheet\u2026"_s, this);
    contactSheet_->setObjectName(u"contactSheetButton"_s);
    connect(contactSheet_, &QAbstractButton::clicked, this, [this] { store_.setShowContactSheet(true); });
    buttons->addWidget(contactSheet_);
    // Adding the layout makes its buttons children of `tools_`, although they were created with
    // the header as parent. So they travel with `tools_` when `setCompact` moves it to the other
    // row.
    toolsRow_->addLayout(buttons);

    filter_ = new LibraryFilter(store_, tools_);
    toolsRow_->addWidget(filter_);

    // The braced list needs signals of one and the same type; a signal with other parameters needs
    // a `connect` of its own. A signal that can change the title or a button's state belongs here,
    // as nothing else brings the header up to date with the store.
    for (auto changed :
         {&RollStore::searchChanged, &RollStore::searchedFolderChanged, &RollStore::searchingChanged,
          &RollStore::searchResultsChanged, &RollStore::indexingChanged, &RollStore::tagFilterChanged,
          &RollStore::collectionChanged, &RollStore::collectionHitsChanged, &RollStore::collectionLoadingChanged,
          &RollStore::rollChanged, &RollStore::selectedChanged, &RollStore::selectionChanged,
          &RollStore::homeRollChanged})
        connect(&store_, changed, this, &GridHeader::refresh);
    connect(&store_, &RollStore::showTaggerChanged, this, &GridHeader::followTagger);
    refresh();
}

// The roll's connections are cut while the members still exist; QObject's own destructor would do
// it only after they are gone. The popover is disconnected before it is deleted, so that a
// `closed` on its way out can't run the handler in a header being destroyed or write `showTagger`.
GridHeader::~GridHeader() {
    for (const QMetaObject::Connection& connection : rollConnections_) disconnect(connection);
    if (popover_) {
        popover_->disconnect(this);
        delete popover_.data();
    }
}

// Moves the connections from the roll followed so far to the store's open roll. It returns at once
// for the same roll, so `refresh` can call it each time without connecting twice.
void GridHeader::follow() {
    if (store_.roll() == followed_) return;
    for (const QMetaObject::Connection& connection : rollConnections_) disconnect(connection);
    rollConnections_.clear();
    // The shared pointer keeps the followed roll alive until the next change, so a new roll can't
    // turn up at the same address and be taken for the old one.
    followed_ = store_.roll();
    if (!followed_)
        return;
    for (auto changed : {&Roll::catalogIDChanged, &Roll::projectIDChanged, &Roll::isResultsChanged,
                         &Roll::customTitleChanged, &Roll::customStockChanged, &Roll::detailsChanged,
                         &Roll::dateChanged, &Roll::loadedChanged, &Roll::chosenFilmTypeChanged,
                         &Roll::catalogFilmTypeChanged, &Roll::guessingChanged})
        rollConnections_.push_back(connect(followed_.get(), changed, this, &GridHeader::refresh));
    // New frames are followed anew.
    rollConnections_.push_back(connect(followed_.get(), &Roll::framesChanged, this, [this] {
        // Forgetting the roll makes `follow` see a different one, so it drops the old connections
        // and connects the new frames. Without this the early return would leave them unfollowed.
        followed_.reset();
        refresh();
    }));
    // The roll's film type is its frames' majority, once known: a frame's
    // edit or guess may change the title.
    for (const std::shared_ptr<Frame>& frame : followed_->frames())
        for (auto changed : {&Frame::settingsChanged, &Frame::guessChanged, &Frame::unreadableChanged})
            rollConnections_.push_back(connect(frame.get(), changed, this, &GridHeader::refresh));
}

// The order matters: `follow` first, so that later changes of a newly opened roll are heard, and
// `fitTitle` last, because showing or hiding the filter changes the room the tools need.
// `applyTitle` can't stand in for that last call, as it returns early for an unchanged title.
void GridHeader::refresh() {
    follow();
    applyTitle(HeaderTitle::of(store_));

    const std::shared_ptr<Roll>& roll = store_.roll();
    const bool results = store_.showsResults();
    const bool frame = store_.frame() != nullptr;
    // Also guards the lines below: `roll` is dereferenced only after `frames` was found true.
    const bool frames = roll && !roll->frames().empty();
    tags_->setEnabled(frame && !results);
    rotateGroup_->setEnabled(frame && !results);
    // Renaming works on a roll's own files, so a project and search results are both excluded. The
    // contact sheet below excludes only results and stays available for a project.
    rename_->setEnabled(frames && !results && !roll->projectID() && !roll->isResults());
    contactSheet_->setEnabled(frames && !results);
    filter_->setVisible(store_.search().isEmpty() && !store_.collection());
    fitTitle();
}

void GridHeader::applyTitle(const HeaderTitle& title) {
    // `titled_` lets the first title through even if it equals a default `HeaderTitle`. Otherwise
    // the widgets would keep the visibility they were constructed with.
    if (titled_ && title == title_) return;
    titled_ = true;
    title_ = title;
    // The symbol and the details button share the place before the title, and the button wins when
    // the title asks for it.
    symbol_->setVisible(!title.symbol.isEmpty() && !title.detailsButton);
    if (!title.symbol.isEmpty() && !title.detailsButton)
        symbol_->setPixmap(Symbols::pixmap(title.symbol, 16, Theme::accent(), devicePixelRatioF()));
    details_->setVisible(title.detailsButton);
    line1_->setText(title.line1);
    line1_->setToolTip(title.line1Help);
    line1_->setFont(title.quiet ? Theme::font(13) : Theme::font(15, QFont::DemiBold));
    setTextColour(line1_, title.quiet ? Theme::secondary() : Theme::text());
    line2_->setVisible(title.line2.has_value());
    line2_->setText(title.line2.value_or(QString()));
    line2_->setToolTip(title.line2Help);
    spinner_->setVisible(title.spinner);
    save_->setVisible(title.saveButton);
    // Drops the column's cached size, so that `fitTitle` measures the new texts and not the
    // previous ones.
    line1_->updateGeometry();
    line2_->updateGeometry();
    fitTitle();
}

// Brings the popover in line with the flag, in both directions. It may be called at any time: with
// a popover already open, or with none to close, it does nothing.
void GridHeader::followTagger() {
    if (store_.showTagger()) {
        if (popover_) return;
        // Asked for from another mode, the header is only about to come on
        // screen: the popover waits until it is shown and laid out there.
        if (!isVisible()) return;
        auto* popover = new TagPopover(store_, this);
        popover_ = popover;
        // `popover_` is cleared before the flag is written, because the write signals back into
        // `followTagger`, which must find no popover to hide. The comparison keeps a later popover
        // from being forgotten. `deleteLater` is needed because the popover is still emitting this
        // signal.
        connect(popover, &TagPopover::closed, this, [this, popover] {
            if (popover_ == popover) popover_.clear();
            if (store_.showTagger()) store_.setShowTagger(false);
            popover->deleteLater();
        });
        // The size has to be settled before placing, which reads it.
        popover->adjustSize();
        placeTagger();
        popover->show();
        return;
    }
    // Hiding is enough here: forgetting and deleting the popover is left to the `closed` handler.
    if (popover_) popover_->hide();
}

// Under the Tags button, inside the window; again whenever the button moves
// (the header is laid out anew as its titles and width change).
void GridHeader::placeTagger() {
    if (!popover_) return;
    // While the button isn't visible, the popover hangs from the header itself.
    const QWidget& anchor = tags_->isVisible() ? static_cast<const QWidget&>(*tags_) : *this;
    popover_->move(PopupPlace::under(anchor, popover_->size()));
}

// Only watches: the event goes on to the button or the tools as usual.
bool GridHeader::eventFilter(QObject* watched, QEvent* event) {
    // The button moves with the row of tools, which moves under the title
    // and back as the header closes up and opens.
    if ((watched == tags_ || watched == tools_) && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeTagger();
    return QWidget::eventFilter(watched, event);
}

// When the header moves as a whole, its children keep their places inside it and get no move
// event, so the filter above would miss it.
void GridHeader::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeTagger();
}

void GridHeader::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the layouts have given the header and its buttons their places.
    if (store_.showTagger() && !popover_) QTimer::singleShot(0, this, &GridHeader::followTagger);
}

void GridHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTagger();
    // A width of 759 closes the header up, 760 doesn't. The change of height can bring another
    // resize event, but the width is then the same and `setCompact` returns at once. `fitTitle`
    // comes after it because it reads the margins and spacing set there.
    setCompact(width() < roomyWidth);
    fitTitle();
}

// Switches between one row and two. What one branch sets, the other has to undo, or the header
// keeps traces of the former layout after being resized back.
void GridHeader::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    const int margin = compact ? 12 : 18;
    row_->setContentsMargins(margin, 0, margin, 0);
    row_->setSpacing(compact ? 6 : 12);
    toolsRow_->setSpacing(compact ? 6 : 12);
    buttons_->setSpacing(compact ? 2 : 4);
    rotate_->setSpacing(compact ? 2 : 4);
    filter_->setCompact(compact);
    // The tools under the title, or at the row's end.
    if (compact) {
        // Leaving a layout neither deletes the widget nor changes its parent, so `tools_` stays a
        // child of the header between the two rows.
        row_->removeWidget(tools_);
        rows_->addWidget(tools_);
        tools_->setFixedHeight(toolsHeight);
        toolsRow_->setContentsMargins(margin, 0, margin, 6);
        // 56 + 40 = 96 px for both rows.
        setFixedHeight(rowHeight + toolsHeight);
    } else {
        rows_->removeWidget(tools_);
        row_->addWidget(tools_, 1);
        // A fixed height is a minimum and a maximum at once, so both have to be lifted.
        tools_->setMinimumHeight(0);
        tools_->setMaximumHeight(QWIDGETSIZE_MAX);
        toolsRow_->setContentsMargins(0, 0, 0, 0);
        setFixedHeight(rowHeight);
    }
    // The groups take their new sizes now, not after another pass of the
    // event loop, so that the row is laid out once.
    rotate_->activate();
    filter_->layout()->activate();
    toolsRow_->invalidate();
    row_->invalidate();
}

// Sets the title column's minimum width to its full width or to the room left, whichever is
// smaller. In a header 1000 px wide, margins of 18 leave 964; tools of at least 600 plus a 12 px
// gap leave 352. A title 280 px wide then gets 280, one of 500 gets 352. If nothing is left the
// result is 0, not a negative width.
void GridHeader::fitTitle() {
    if (compact_) {
        // In two rows the tools don't compete with the title, so a minimum left from the single
        // row is taken back.
        column_->setMinimumWidth(0);
        return;
    }
    const QMargins margins = row_->contentsMargins();
    int room = width() - margins.left() - margins.right();
    for (QWidget* item : {static_cast<QWidget*>(symbol_), static_cast<QWidget*>(details_), spinner_,
                          static_cast<QWidget*>(save_), tools_}) {
        // `isHidden` and not `isVisible`: before the header is on screen no child counts as
        // visible, and the title would be given room the others need.
        if (item->isHidden()) continue;
        // The explicit minimum covers items of fixed size: the spinner counts 16 + 12 = 28 px. One
        // spacing per shown item is right, since the column itself makes one item more than there
        // are gaps.
        room -= std::max(item->minimumWidth(), item->minimumSizeHint().width()) + row_->spacing();
    }
    const int wanted = std::clamp(room, 0, column_->sizeHint().width());
    if (column_->minimumWidth() != wanted) column_->setMinimumWidth(wanted);
}

void GridHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel());
    // Drawn after the background, on the lowest pixel row: y = 55 in a header 56 px high.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::stroke());
}
