/*
 * Builds the header, the notes and a list view over SpotListModel, and turns mouse releases on the
 * view's viewport into store operations. A release passes through eventFilter(), which finds the
 * row and its part, and then to rowClicked() or the options menu. Neither changes a row directly:
 * the store's and the frame's signals come back and update the list. Signals that can alter the
 * number of rows or the header run sync(), which resets the model and refits the height, while
 * those that alter only what rows show run the model's refresh().
 */
#include "app/inspector/SpotList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/HealText.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/SpotListModel.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

// The shared pointer keeps the frame alive while its signals are connected here; the store is held
// by reference and must outlive the widget.
SpotList::SpotList(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent)
    : QWidget(parent), store_(store), frame_(std::move(frame)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel(this);
    title_->setObjectName(u"spotsTitle"_s);
    title_->setFont(Theme::font(12, QFont::DemiBold));
    QPalette ink = title_->palette();
    ink.setColor(QPalette::WindowText, Theme::text());
    title_->setPalette(ink);
    header->addWidget(title_);
    header->addStretch(1);
    clearAll_ = new QPushButton(u"Clear All"_s, this);
    clearAll_->setObjectName(u"clearSpots"_s);
    clearAll_->setFlat(true);
    clearAll_->setFont(Theme::font(11));
    clearAll_->setCursor(Qt::ArrowCursor);
    clearAll_->setStyleSheet(u"QPushButton{border:none;padding:0;}"_s);
    QPalette accent = clearAll_->palette();
    accent.setColor(QPalette::ButtonText, Theme::accent());
    clearAll_->setPalette(accent);
    clearAll_->setToolTip(u"Removes every heal and clone on this frame. "_s + Inspector::undoesIt());
    connect(clearAll_, &QAbstractButton::clicked, this, [this] { store_.clearSpots(); });
    header->addWidget(clearAll_);
    column->addLayout(header);

    empty_ = Inspector::noteText(u"Healed spots are listed here, with a close-up of each."_s, this);
    empty_->setObjectName(u"spotsEmpty"_s);
    column->addWidget(empty_);

    model_ = new SpotListModel(store_, frame_, this);
    view_ = new QListView(this);
    view_->setObjectName(u"spotRows"_s);
    view_->setModel(model_);
    // A view does not take ownership of its delegate, so the view is made its parent to have it
    // deleted in time.
    auto* delegate = new SpotDelegate(view_);
    view_->setItemDelegate(delegate);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view needs no scroll bar because fitHeight() makes it as tall as all its rows together.
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and use that size for the rest, so rows must not differ in
    // height. fitHeight() counts on the same rule.
    view_->setUniformItemSizes(true);
    // Sends mouse moves with no button held, which hover feedback on the drawn buttons would need.
    view_->setMouseTracking(true);
    view_->setAutoFillBackground(false);
    view_->viewport()->setAutoFillBackground(false);
    view_->setFocusPolicy(Qt::NoFocus);
    // Mouse events of an item view arrive at its viewport, so the filter belongs there and not on
    // the view.
    view_->viewport()->installEventFilter(this);
    column->addWidget(view_);

    more_ = Inspector::noteText(QString(), this);
    more_->setObjectName(u"moreMarked"_s);
    column->addWidget(more_);

    connect(frame_.get(), &Frame::settingsChanged, this, &SpotList::sync);
    connect(&store_, &RollStore::dustCandidatesChanged, this, &SpotList::sync);
    connect(&store_, &RollStore::infoChanged, this, &SpotList::sync);
    // These three leave the set of rows as it is, so a repaint of the data is enough and the view
    // keeps its state.
    connect(&store_, &RollStore::afterChanged, model_, &SpotListModel::refresh);
    connect(&store_, &RollStore::spotThumbsChanged, model_, &SpotListModel::refresh);
    connect(&store_, &RollStore::selectedSpotChanged, model_, &SpotListModel::refresh);
    sync();
}

// Acts on the left button's release and uses the point where it happens. Left presses and
// double-clicks are swallowed so that the view does not start its own handling; other buttons and
// event types pass through. Returning true after a release means it was dealt with, even if it hit
// no row.
bool SpotList::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_->viewport()) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint point = mouse->position().toPoint();
    const QModelIndex index = view_->indexAt(point);
    if (!index.isValid()) return true;
    const QRect row = view_->visualRect(index);
    // The gap below a row takes no clicks.
    if (!SpotDelegate::partRect(row, SpotDelegate::Part::row).contains(point)) return true;
    const SpotDelegate::Part part = SpotDelegate::partAt(row, index.data(SpotListModel::MarkRole).toBool(), point);
    if (part == SpotDelegate::Part::menu) {
        // The menu gets the spot's own index from IndexRole, not the row number. popup() returns
        // at once, so the menu must live on after this call; WA_DeleteOnClose then frees it when
        // it closes, or one would pile up under this widget with each click.
        QMenu* menu = optionsMenu(index.data(SpotListModel::IndexRole).toInt());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view_->viewport()->mapToGlobal(SpotDelegate::partRect(row, part).bottomLeft()));
        return true;
    }
    rowClicked(index.row(), part);
    return true;
}

// The kind is read once, when the menu is built, and serves both the label and the action. An
// index that names no spot counts as not filled.
QMenu* SpotList::optionsMenu(int index) {
    auto* menu = new QMenu(this);
    menu->setObjectName(u"spotOptions"_s);
    const std::vector<CorvelCore::Spot>& spots = frame_->settings().spots;
    const bool fill = index >= 0 && std::size_t(index) < spots.size() && spots[std::size_t(index)].fill;
    QAction* change = menu->addAction(fill ? u"Change to Clone"_s : u"Change to Heal"_s);
    // `fill` doubles as the wanted clone state: a heal has fill true and is turned into a clone, a
    // clone has fill false and is turned back into a heal.
    connect(change, &QAction::triggered, this, [this, index, fill] { store_.setSpotClone(index, fill); });
    menu->addSeparator();
    QAction* remove = menu->addAction(u"Remove"_s);
    connect(remove, &QAction::triggered, this, [this, index] { store_.removeSpot(index); });
    return menu;
}

// `row` counts over spots and marks together, while `at` is the position within one of the two
// lists. With 3 spots, row 4 is the mark at position 1. The valid index guarantees that `at` lies
// inside its list.
void SpotList::rowClicked(int row, SpotDelegate::Part part) {
    const QModelIndex index = model_->index(row);
    if (!index.isValid()) return;
    const int at = index.data(SpotListModel::IndexRole).toInt();
    // Does nothing at fit size, or when the point has no place in the displayed photo.
    const auto goTo = [this](float x, float y) {
        if (!store_.zoom()) return;
        if (const std::optional<QPointF> shown = store_.displayedPoint(CorvelCore::Point{x, y}))
            store_.pan(*shown);
    };

    if (index.data(SpotListModel::MarkRole).toBool()) {
        // Copied, so the mark stays intact if the store changes its candidates during the call.
        const CorvelCore::DustCandidate mark = store_.dustCandidates()[std::size_t(at)];
        switch (part) {
            case SpotDelegate::Part::heal:
                store_.healCandidate(mark);
                return;
            case SpotDelegate::Part::unmark:
                store_.dismissCandidate(mark);
                return;
            default:
                goTo(mark.x, mark.y);
                return;
        }
    }

    switch (part) {
        case SpotDelegate::Part::eye:
            store_.toggleSpotHidden(at);
            return;
        case SpotDelegate::Part::menu:
            // eventFilter() opens the menu itself because it needs the row's rectangle to place
            // it.
            return;
        default:
            break;
    }
    // A click on the selected spot deselects it and leaves the view where it is.
    if (store_.selectedSpot() == at) {
        store_.setSelectedSpot(std::nullopt);
        return;
    }
    store_.setSelectedSpot(at);
    // Read as a copy after the selection has changed, so panning does not depend on a reference
    // into the settings.
    const CorvelCore::Spot spot = frame_->settings().spots[std::size_t(at)];
    goTo(spot.x, spot.y);
}

void SpotList::sync() {
    const int spots = model_->spotCount();
    const int marks = model_->markCount();
    title_->setText(HealText::spotsTitle(spots, marks));
    clearAll_->setVisible(spots > 0);
    empty_->setVisible(spots == 0 && marks == 0);
    more_->setVisible(marks > SpotListModel::markRowLimit);
    // Counts only the marks without a row: 230 marks with a limit of 200 leave 30.
    if (marks > SpotListModel::markRowLimit) more_->setText(HealText::moreMarked(marks - SpotListModel::markRowLimit));
    // The reset has to precede fitHeight(), so that the view has dropped its old rows before it is
    // shown and sized for the new ones.
    model_->reset();
    fitHeight();
}

void SpotList::fitHeight() {
    const int rows = model_->rowCount();
    view_->setVisible(rows > 0);
    // The gap is part of each row's height, the last one's too: 3 rows take 3 × (44 + 4) = 144 px.
    // With no rows the view is hidden.
    view_->setFixedHeight(rows * (SpotDelegate::rowHeight + SpotDelegate::rowGap));
}
