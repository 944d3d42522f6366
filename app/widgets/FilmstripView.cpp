/*
 * Builds a tools bar above a one-row strip of frames and connects both to a set of optional
 * callbacks. The widgets hold no truth of their own: a click asks a callback for the current
 * state, calls another to change it, and the display follows on the next refresh. The model's
 * signals drive the marks and the scrolling to the current frame. View mode, lock, zoom and export
 * progress aren't model data, so refreshTools() and refreshExport() have to be called when those
 * change.
 */
#include "app/widgets/FilmstripView.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/FilmstripRoles.h"
#include "app/widgets/EdgeLine.h"
#include "app/widgets/FilmstripDelegate.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/SmallButton.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/LabelButton.h"
#include "app/widgets/RatingBar.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/Thumb.h"
#include "app/widgets/TrainingTargets.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int cellGap = 10;
// The tools bar's gaps between its items, as wide as the bar allows.
constexpr int widestGap = 28;
// Lower limit for fitToolsSpacing(): in a bar too narrow even for this, the gaps shrink no
// further.
constexpr int narrowestGap = 8;
constexpr int sidePadding = 14;

// Starts with a space because it is appended to a finished tooltip sentence.
const QString zoomedNote = u" Zoomed in, it goes back to Fit to show it."_s;

QToolButton* iconButton(const QString& symbol, const QString& label, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, Theme::text()));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setCheckable(false);
    button->setAccessibleName(label);
    button->setFixedSize(26, 24);
    return button;
}

// Lit buttons show on an accent ground.
void light(QToolButton* button, bool on) {
    button->setProperty("active", on);
    button->setDown(false);
    QPalette palette = button->palette();
    // Auto-raise is switched off below while lit, because a raised-on-hover button normally draws
    // its ground just under the mouse and the accent colour wouldn't show.
    palette.setColor(QPalette::Button, on ? Theme::accent() : Theme::panel());
    button->setPalette(palette);
    button->setAutoRaise(!on);
    button->setIcon(Symbols::icon(button->property("symbol").toString(), on ? Theme::accentText() : Theme::text()));
}

}  // namespace

// The list view of the cells: a click goes to the click action with its
// modifiers; the view itself selects nothing and drags nothing.
class FilmstripView::Strip final : public QListView {
public:
    // The strip keeps a reference to its owner and looks the callbacks up there at each event, so
    // it must not outlive it.
    Strip(FilmstripView& owner, QWidget* parent) : QListView(parent), owner_(owner) {}
    // setViewportMargins() is protected in Qt's scroll area; this opens it to the enclosing view.
    void setMargins(int left, int top, int right, int bottom) { setViewportMargins(left, top, right, bottom); }

protected:
    // The base class isn't called, so a click changes neither selection nor current index in the
    // view. Clicks beside the cells have no valid index and do nothing.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && owner_.actions_.click)
            owner_.actions_.click(index.row(), event->modifiers());
    }
    void mouseMoveEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    // Qt delivers the second press of a double click here instead of as a press, so a double click
    // runs the click action once.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    // The callback sees each key first, whether or not it is then accepted. Leaving out the base
    // class also switches off the view's own arrow navigation and type-to-search.
    void keyPressEvent(QKeyEvent* event) override {
        if (owner_.actions_.key)
            owner_.actions_.key(event->key(), event->modifiers());
        // The arrows are the strip's; the rest (digits) go on to the window.
        event->setAccepted(event->key() == Qt::Key_Left || event->key() == Qt::Key_Right);
    }

private:
    FilmstripView& owner_;
};

// A null model is allowed: the strip then stays empty, no signals are connected and the tools bar
// is hidden. The refresh calls at the end use the widgets made before them, so they must stay
// last.
FilmstripView::FilmstripView(QAbstractItemModel* model, Actions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
    setObjectName(u"filmstrip"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tools bar.
    tools_ = new QFrame(this);
    tools_->setObjectName(u"filmstripTools"_s);
    tools_->setFixedHeight(toolsHeight);
    tools_->setAutoFillBackground(true);
    QPalette toolsPalette = tools_->palette();
    toolsPalette.setColor(QPalette::Window, Theme::panel());
    tools_->setPalette(toolsPalette);
    auto* row = new QHBoxLayout(tools_);
    row->setContentsMargins(12, 0, 12, 0);
    // Just a starting value; fitToolsSpacing() sets the gap once the bar has a width.
    row->setSpacing(28);
    // The three comparison buttons, together the lessons' before-and-after
    // control.
    auto* comparisonBox = new QWidget(tools_);
    comparisonBox->setObjectName(u"comparison"_s);
    trainingTarget(comparisonBox, TrainingTarget::beforeAfter);
    auto* comparison = new QHBoxLayout(comparisonBox);
    comparison->setContentsMargins(0, 0, 0, 0);
    comparison->setSpacing(4);
    split_ = iconButton(u"rectangle.split.2x1"_s, u"Before/After split"_s, comparisonBox);
    after_ = iconButton(u"photo"_s, u"After"_s, comparisonBox);
    before_ = iconButton(u"film"_s, u"Before"_s, comparisonBox);
    // light() redraws the icon from this property in the colour of its state, so it must be set
    // before the first refreshTools().
    split_->setProperty("symbol", u"rectangle.split.2x1"_s);
    after_->setProperty("symbol", u"photo"_s);
    before_->setProperty("symbol", u"film"_s);
    for (QToolButton* button : {split_, after_, before_})
        comparison->addWidget(button);
    row->addWidget(comparisonBox);

    // Quarter turns and mirroring of the current frame.
    auto* orientation = new QHBoxLayout;
    orientation->setSpacing(4);
    // The shared symbol buttons: the symbol table names them, disabled they
    // dim.
    turnLeft_ = new IconButton(
        u"rotate.left"_s,
        u"Turns this frame a quarter turn left. %1 turns every selected frame."_s.arg(KeyTable::text(u"rotateLeft")),
        false, std::nullopt, tools_);
    turnRight_ = new IconButton(
        u"rotate.right"_s,
        u"Turns this frame a quarter turn right. %1 turns every selected frame."_s.arg(KeyTable::text(u"rotateRight")),
        false, std::nullopt, tools_);
    mirror_ = new IconButton(u"arrow.left.and.right.righttriangle.left.righttriangle.right"_s,
                             u"Mirrors this frame left to right: for film scanned emulsion side toward the camera, "
                             u"where the border's lettering reads backwards."_s,
                             false, std::nullopt, tools_);
    for (IconButton* button : {turnLeft_, turnRight_, mirror_})
        orientation->addWidget(button);
    row->addLayout(orientation);
    // The argument counts quarter turns: -1 to the left here, +1 to the right below.
    connect(turnLeft_, &QAbstractButton::clicked, this, [this] {
        if (actions_.rotate)
            actions_.rotate(-1);
    });
    connect(turnRight_, &QAbstractButton::clicked, this, [this] {
        if (actions_.rotate)
            actions_.rotate(+1);
    });
    connect(mirror_, &QAbstractButton::clicked, this, [this] {
        if (actions_.flipHorizontal)
            actions_.flipHorizontal();
    });

    // The stars: a click on the star of the rating the frame has clears it.
    rating_ = new RatingBar(0, 13, tools_);
    row->addWidget(rating_);
    connect(rating_, &RatingBar::starClicked, this, [this](int star) {
        if (!actions_.setRating)
            return;
        // Asks for the rating at the moment of the click: on a frame with 3 stars, star 3 sends 0
        // and star 5 sends 5. Without a rating callback the frame counts as unrated.
        const int now = actions_.rating ? actions_.rating() : 0;
        actions_.setRating(star == now ? 0 : star);
    });

    // The colour labels.
    auto* labels = new QHBoxLayout;
    labels->setSpacing(7);
    for (ColorLabel label :
         {ColorLabel::red, ColorLabel::yellow, ColorLabel::green, ColorLabel::blue, ColorLabel::purple}) {
        auto* button = new LabelButton(label, tools_);
        button->setToolTip(labelHelp(label));
        labels->addWidget(button);
        labels_ << button;
        // The label is captured by value, because the loop variable is gone by the time of a
        // click.
        connect(button, &LabelButton::clicked, this, [this, label] {
            if (actions_.toggleLabel)
                actions_.toggleLabel(label);
        });
    }
    row->addLayout(labels);
    // Pushes the export display to the right end and takes up the room left over once the gaps
    // have reached their widest.
    row->addStretch(1);
    exportBar_ = new QProgressBar(tools_);
    exportBar_->setObjectName(u"exportBar"_s);
    exportBar_->setFixedWidth(120);
    exportBar_->setTextVisible(false);
    exportBar_->setFixedHeight(6);
    QPalette barPalette = exportBar_->palette();
    barPalette.setColor(QPalette::Highlight, Theme::accent());
    exportBar_->setPalette(barPalette);
    exportText_ = new QLabel(tools_);
    exportText_->setObjectName(u"exportText"_s);
    exportText_->setFont(Theme::font(11));
    QPalette textPalette = exportText_->palette();
    textPalette.setColor(QPalette::WindowText, Theme::secondary());
    exportText_->setPalette(textPalette);
    exportStop_ = new SmallButton(u"Stop"_s, tools_);
    exportStop_->setObjectName(u"exportStop"_s);
    exportStop_->setToolTip(u"Stops the export: frames not yet begun aren\u2019t exported"_s);
    // A click on Stop leaves the keyboard focus where it was, so the arrow keys keep working in
    // the strip.
    exportStop_->setFocusPolicy(Qt::NoFocus);
    connect(exportStop_, &QPushButton::clicked, this, [this] {
        if (actions_.cancelExport)
            actions_.cancelExport();
    });
    row->addWidget(exportBar_);
    row->addWidget(exportText_);
    row->addWidget(exportStop_);
    // Owned by the bar as its child and placed by itself, so it is neither stored nor added to the
    // row.
    new EdgeLine(EdgeLine::Edge::top, tools_);
    column->addWidget(tools_);
    // The gaps depend on the bar's width, so its resizes are watched in eventFilter().
    tools_->installEventFilter(this);

    // These two lambdas are copied into the click handlers below, so they remain usable after the
    // constructor ends.
    auto shown = [this] { return actions_.shownMode ? actions_.shownMode() : ViewMode::after; };
    auto choose = [this](ViewMode mode) {
        if (actions_.chooseViewMode)
            actions_.chooseViewMode(mode);
    };
    // A click on the mode already shown returns to After: from split it chooses After, from Before
    // it chooses split.
    connect(split_, &QToolButton::clicked, this,
            [=] { choose(shown() == ViewMode::split ? ViewMode::after : ViewMode::split); });
    connect(after_, &QToolButton::clicked, this, [=] { choose(ViewMode::after); });
    connect(before_, &QToolButton::clicked, this,
            [=] { choose(shown() == ViewMode::before ? ViewMode::after : ViewMode::before); });

    // The strip: one row of cells, 10 apart, centred in a band of fixed
    // height.
    strip_ = new Strip(*this, this);
    strip_->setObjectName(u"filmstripStrip"_s);
    delegate_ = new FilmstripDelegate(strip_);
    strip_->setItemDelegate(delegate_);
    strip_->setViewMode(QListView::IconMode);
    strip_->setFlow(QListView::LeftToRight);
    strip_->setWrapping(false);
    strip_->setMovement(QListView::Static);
    strip_->setResizeMode(QListView::Adjust);
    // Holds because the delegate gives all items the same size; the view may then measure one of
    // them and skip the rest.
    strip_->setUniformItemSizes(true);
    strip_->setSelectionMode(QAbstractItemView::NoSelection);
    strip_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strip_->setDragEnabled(false);
    strip_->setContextMenuPolicy(Qt::NoContextMenu);
    strip_->setMouseTracking(false);
    strip_->setSpacing(0);
    // The gap is part of the grid cell, which leaves 5 px on either side of a thumb.
    strip_->setGridSize(Thumb::size() + QSize(cellGap, 0));
    strip_->setFrameShape(QFrame::NoFrame);
    strip_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the scroll bar count in pixels, as scrollToCurrent() and the animation assume. The
    // hidden bar still holds the scroll position.
    strip_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    strip_->setFixedHeight(stripHeight);
    QPalette stripPalette = strip_->palette();
    stripPalette.setColor(QPalette::Base, Theme::window());
    stripPalette.setColor(QPalette::Window, Theme::window());
    strip_->setPalette(stripPalette);
    strip_->viewport()->setAutoFillBackground(true);
    column->addWidget(strip_);
    // Moving to another frame scrolls eased out over 0.2 s.
    scrollAnimation_ = new QVariantAnimation(this);
    scrollAnimation_->setDuration(scrollMilliseconds);
    scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { strip_->horizontalScrollBar()->setValue(value.toInt()); });
    if (model_) {
        strip_->setModel(model_);
        // The margins put the first cell 14 from the left edge and centre the
        // row in the band.
        const int vertical = (stripHeight - Thumb::size().height()) / 2;
        // Half the gap already lies inside the first grid cell, so the margin is 14 - 5 = 9. The
        // lower margin takes the odd pixel: 11 spare pixels become 5 above and 6 below.
        strip_->setMargins(sidePadding - cellGap / 2, vertical, sidePadding - cellGap / 2,
                           stripHeight - Thumb::size().height() - vertical);
        connect(model_, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                    // By Qt's convention an empty role list means that any role may have changed.
                    if (roles.isEmpty() || roles.contains(FilmstripRoles::Current)) {
                        // Another frame of the same roll: the strip glides there.
                        glide_ = true;
                        // The flag is up during this call alone, so changes of the current frame
                        // glide, while resets, insertions and removals jump.
                        currentMayHaveMoved();
                        glide_ = false;
                    }
                    if (roles.isEmpty() || roles.contains(FilmstripRoles::Current) ||
                        roles.contains(FilmstripRoles::Rating) || roles.contains(FilmstripRoles::Label))
                        refreshMarks();
                });
        connect(model_, &QAbstractItemModel::modelReset, this, [this] {
            // The new contents may have their current frame at the same row number as the old;
            // without this, currentMayHaveMoved() would see no change and not scroll.
            shownCurrent_ = -1;
            currentMayHaveMoved();
            refreshMarks();
        });
        // Rows added or removed ahead of the current frame shift its number even though the frame
        // is the same.
        connect(model_, &QAbstractItemModel::rowsInserted, this, &FilmstripView::currentMayHaveMoved);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, &FilmstripView::currentMayHaveMoved);
        connect(model_, &QAbstractItemModel::layoutChanged, this, &FilmstripView::currentMayHaveMoved);
    }
    // The starting row is taken over without scrolling, and the refreshes below give the controls
    // their first state.
    shownCurrent_ = currentRow();
    tools_->setVisible(shownCurrent_ >= 0);
    refreshTools();
    refreshExport();
    refreshMarks();
}

QString FilmstripView::labelHelp(ColorLabel label) {
    QString help = u"Gives this frame a "_s + colorLabelName(label) + u" label"_s;
    switch (label) {
    case ColorLabel::red: help += u" (key 6)"_s; break;
    case ColorLabel::yellow: help += u" (key 7)"_s; break;
    case ColorLabel::green: help += u" (key 8)"_s; break;
    case ColorLabel::blue: help += u" (key 9)"_s; break;
    case ColorLabel::purple: break;
    }
    return help + u"; click again to remove it. The Library can filter by label."_s;
}

void FilmstripView::refreshMarks() {
    // Ratings outside the scale are drawn at its nearer end, so -1 shows no stars.
    rating_->setRating(actions_.rating ? std::clamp(actions_.rating(), 0, 5) : 0);
    // An empty optional equals no label, so without a label or a callback all the buttons are
    // unmarked. Otherwise the one matching button is marked.
    const std::optional<ColorLabel> carried = actions_.label ? actions_.label() : std::nullopt;
    for (LabelButton* button : labels_)
        button->setCarried(carried == button->label());
}

void FilmstripView::refreshExport() {
    // An empty progress means no export is running and hides the bar, text and Stop button
    // together.
    const std::optional<Progress> progress = actions_.exporting ? actions_.exporting() : std::nullopt;
    exportBar_->setVisible(progress.has_value());
    exportText_->setVisible(progress.has_value());
    // Nothing is left to cancel once every frame is done.
    exportStop_->setVisible(progress.has_value() && progress->done < progress->total &&
                              static_cast<bool>(actions_.cancelExport));
    if (!progress)
        return;
    // Whole numbers of frames: the bar counts them as they are, over at
    // least one.
    exportBar_->setRange(0, std::max(progress->total, 1));
    // With a total of 0 the range is still 0 to 1, because QProgressBar shows a range of 0 to 0 as
    // a busy indicator. A count of 7 out of 5 fills the bar at 5.
    exportBar_->setValue(std::clamp(progress->done, 0, std::max(progress->total, 1)));
    exportText_->setText(u"Exporting %1/%2"_s.arg(progress->done).arg(progress->total) +
                         (progress->waitingForMemory ? u" \u2014 waiting for memory"_s : QString()));
    // The text grows and shrinks with its numbers and the memory note, which changes the room left
    // for the gaps.
    fitToolsSpacing();
}

bool FilmstripView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tools_ && event->type() == QEvent::Resize)
        fitToolsSpacing();
    // The event is only observed; passing it on lets the bar handle its own resize as usual.
    return QWidget::eventFilter(watched, event);
}

// Shares the width the items leave free among the gaps. In a bar 600 wide with margins of 24 and
// six items totalling 500, 76 px over 5 gaps give 15. At 1000 wide the result of 95 is cut to 28,
// and at 540 the result of 3 is raised to 8.
void FilmstripView::fitToolsSpacing() {
    auto* row = static_cast<QBoxLayout*>(tools_->layout());
    int items = 0;
    int needed = row->contentsMargins().left() + row->contentsMargins().right();
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem* item = row->itemAt(i);
        // Hidden widgets and the stretch count as empty and get no share.
        if (item->isEmpty())
            continue;
        ++items;
        needed += item->minimumSize().width();
    }
    // At least one, so that a bar with a single item or none doesn't divide by zero.
    const int gaps = std::max(items - 1, 1);
    const int spacing = std::clamp((tools_->width() - needed) / gaps, narrowestGap, widestGap);
    // Setting the spacing invalidates the layout, so an unchanged value is not set again.
    if (row->spacing() != spacing)
        row->setSpacing(spacing);
}

QListView* FilmstripView::strip() const {
    return strip_;
}

int FilmstripView::currentRow() const {
    if (!model_)
        return -1;
    // Goes through the rows in order, so the first one flagged as current wins. The result is -1
    // if none is.
    for (int row = 0, rows = model_->rowCount(); row < rows; ++row)
        if (model_->index(row, 0).data(FilmstripRoles::Current).toBool())
            return row;
    return -1;
}

void FilmstripView::currentMayHaveMoved() {
    const int current = currentRow();
    // Done before the early return, so the bar's visibility is brought in line on each call;
    // without a current frame its tools have nothing to act on.
    tools_->setVisible(current >= 0);
    if (current == shownCurrent_)
        return;
    // Stored first because scrollToCurrent() reads the row from here.
    shownCurrent_ = current;
    scrollToCurrent();
}

void FilmstripView::scrollToCurrent() {
    if (shownCurrent_ < 0)
        return;
    // Lays the cells out first, so that a model filled a moment ago scrolls
    // too.
    strip_->doItemsLayout();
    // The smallest movement that shows the whole cell (the view's own
    // `scrollTo` leaves the last column of pixels of a grid cell out).
    const QRect cell = strip_->visualRect(model_->index(shownCurrent_, 0));
    // Both rectangles are in viewport coordinates, so the overhang is the distance to scroll. A
    // left edge at -30 gives -30; a right edge at 850 against 799 gives 51. For a cell wider than
    // the viewport, std::min stops the movement once its left edge meets the viewport's.
    const QRect port = strip_->viewport()->rect();
    int by = 0;
    if (cell.left() < port.left())
        by = cell.left() - port.left();
    else if (cell.right() > port.right())
        by = std::min(cell.right() - port.right(), cell.left() - port.left());
    QScrollBar* bar = strip_->horizontalScrollBar();
    const int from = bar->value();
    // Stopped even when no movement is needed, or an older glide would carry on and take the cell
    // out of view. A new glide starts from wherever the old one had got to.
    scrollAnimation_->stop();
    if (by == 0)
        return;
    // A hidden strip jumps too, as nobody would see it glide. The scroll bar limits the value to
    // its range by itself.
    if (!glide_ || !isVisible()) {
        bar->setValue(from + by);
        return;
    }
    scrollAnimation_->setStartValue(from);
    // Limited here so the easing aims at a position the bar can reach; otherwise the strip would
    // hit the end early and stop abruptly.
    scrollAnimation_->setEndValue(std::clamp(from + by, bar->minimum(), bar->maximum()));
    scrollAnimation_->start();
}

void FilmstripView::refreshTools() {
    const ViewMode shown = actions_.shownMode ? actions_.shownMode() : ViewMode::after;
    // A missing callback counts as unlocked, and likewise below as not zoomed.
    const bool locked = actions_.locked && actions_.locked();
    const bool zoomed = actions_.zoomed && actions_.zoomed();
    // The lit button follows the mode that is really shown, not the last click, so a refused
    // choice doesn't leave the wrong button lit.
    light(split_, shown == ViewMode::split);
    light(after_, shown == ViewMode::after);
    light(before_, shown == ViewMode::before);
    // After stays enabled while locked, since it is the view that remains available.
    split_->setEnabled(!locked);
    before_->setEnabled(!locked);
    // The plus binds tighter than the conditional, so the zoom note is added to the unlocked text
    // alone.
    split_->setToolTip(locked ? u"Crop and Heal show After only; the split view comes back on the Adjust tab."_s
                              : u"Before/After split: Before on the left, After on the right, with a handle to "
                                u"drag (Y). Click again for After."_s +
                                    (zoomed ? zoomedNote : QString()));
    after_->setToolTip(u"After: the converted, edited frame. Edit opens on it."_s);
    before_->setToolTip(locked ? u"Crop and Heal show After only; Before comes back on the Adjust tab."_s
                               : u"Before: the scan as it is, not converted and with no heals (\\). Click again "
                                 u"for After."_s +
                                     (zoomed ? zoomedNote : QString()));
}
