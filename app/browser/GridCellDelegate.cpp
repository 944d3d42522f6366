/*
 * Draws grid cells and answers the mouse over them from one set of geometry functions, so a change
 * to a rectangle moves the drawing and its click or tooltip target together. The rectangles build
 * on one another: item box, cell, picture, first row, second row, stars, label dot. The view calls
 * paint, editorEvent and helpEvent; paint reads a GridRow from the model and hands it to the
 * static paintCell, while clicks go to the callbacks in actions_. The delegate's own state is
 * those callbacks and the cell width.
 */
#include "app/browser/GridCellDelegate.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "app/browser/GridTexts.h"
#include "app/browser/LibraryGridModel.h"
#include "app/widgets/FormatBadge.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/Thumb.h"
#include "app/widgets/ThumbPlaceholder.h"

using namespace Qt::StringLiterals;

namespace GridCell {

namespace {

constexpr int captionInset = 10;
// From here the caption adds up to 7 + 16 + 3 + 14 = 40 px. captionHeight is 47, which leaves 7 px
// under the second row; a change to one of these needs a look at that sum.
constexpr int captionTop = 7;
constexpr int firstRowHeight = 16;
constexpr int rowSpacing = 3;
constexpr int secondRowHeight = 14;
constexpr int marksSpacing = 8;
constexpr int badgeSymbol = 11;

}  // namespace

// A width of 220 gives a picture 165 high and a cell of 220 by 212.
QSize cellSize(int width) {
    return {width, width * 3 / 4 + captionHeight};
}

// Takes 7 px off each side, so an item box 234 wide holds a cell 220 wide.
QRect cellRect(const QRect& item) {
    return item.adjusted(gap / 2, gap / 2, -gap / 2, -gap / 2);
}

// Rounds down just as cellSize does, so picture and caption fill the cell exactly: a width of 221
// gives 165 in both.
QRect pictureRect(const QRect& cell) {
    return {cell.left(), cell.top(), cell.width(), cell.width() * 3 / 4};
}

// QRect's bottom() is the last row inside, hence the + 1. For a cell 220 wide at (0, 0) the
// picture ends at 164, so this row starts at y 172 and is 200 wide from x 10.
QRect firstRow(const QRect& cell) {
    const QRect picture = pictureRect(cell);
    return {cell.left() + captionInset, picture.bottom() + 1 + captionTop, cell.width() - 2 * captionInset,
            firstRowHeight};
}

// In the same cell the first row ends at 187, so this one starts at 191.
QRect secondRow(const QRect& cell) {
    const QRect first = firstRow(cell);
    return {first.left(), first.bottom() + 1 + rowSpacing, first.width(), secondRowHeight};
}

// Stars count from 1. In that cell star 1 starts at x 10 and star 3 at 34, both at y 193, centred
// in the 14 px row.
QRect starRect(const QRect& cell, int star) {
    const QRect row = secondRow(cell);
    return {row.left() + (star - 1) * starStep, row.top() + (row.height() - starSize) / 2, starSize, starSize};
}

// Follows star 5 with an 8 px space: that star covers x 58 to 67, so the dot starts at 76.
QRect labelDot(const QRect& cell) {
    const QRect last = starRect(cell, 5);
    return {last.right() + 1 + marksSpacing, last.top(), starSize, starSize};
}

QRect warningsRect(const QRect& cell) {
    const QRect row = firstRow(cell);
    return {row.right() + 1 - 12, row.top() + (row.height() - 12) / 2, 12, 12};
}

// The badge is the 11 px symbol with 5 px around it, 21 in all. In a picture 220 wide it covers x
// 193 to 213, which leaves 6 px free at the right.
QRect offlineBadge(const QRect& cell) {
    const QRect picture = pictureRect(cell);
    const int side = badgeSymbol + 10;
    return {picture.right() + 1 - 6 - side, picture.top() + 6, side, side};
}

// The widened targets meet without overlapping: star 1 takes x 9 to 20 and star 2 takes 21 to 32.
// The 2 px above and below fill the row's height.
std::optional<int> starAt(const QRect& cell, const QPoint& point) {
    for (int star = 1; star <= 5; ++star) {
        // Each star takes the clicks of its whole step, gap included.
        const QRect target = starRect(cell, star).adjusted(-1, -2, 1, 2);
        if (target.contains(point)) return star;
    }
    return std::nullopt;
}

QString ratingHelp() {
    return u"Click a star to rate; click the same star again to clear it. Keys 0\u20135 rate too."_s;
}

}  // namespace GridCell

namespace {

// Asks for a pixmap at the device's pixel ratio, so that symbols stay sharp on dense screens;
// without a device the ratio is 1.
void drawSymbol(QPainter& painter, const QRect& square, const QString& symbol, const QColor& colour) {
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.drawPixmap(square, Symbols::pixmap(symbol, square.width(), colour, ratio));
}

void drawText(QPainter& painter, const QRect& area, const QString& text, const QFont& font, const QColor& colour,
              Qt::TextElideMode elide, Qt::Alignment align) {
    painter.setFont(font);
    painter.setPen(colour);
    // Measures with the same font that was set on the painter; with another one the cut could miss
    // the area's width.
    const QString shown = QFontMetrics(font).elidedText(text, elide, area.width());
    painter.drawText(area, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// Cuts at the last dot only, so "a.b.tif" becomes "a.b". A name whose only dot comes first, such
// as ".scan", stays whole.
QString withoutExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

}  // namespace

GridCellDelegate::GridCellDelegate(Actions actions, QObject* parent)
    : QStyledItemDelegate(parent), actions_(std::move(actions)) {}

// The early return spares the view a new layout when the width is the same.
void GridCellDelegate::setCellWidth(int width) {
    if (width == cellWidth_) return;
    cellWidth_ = width;
    emit sizeHintChanged({});
}

// Adds the whole gap, half for each side, which cellRect takes off again: a cell of 220 by 212
// gets a box of 234 by 226.
QSize GridCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return GridCell::cellSize(cellWidth_) + QSize(GridCell::gap, GridCell::gap);
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const GridRow row = index.data(LibraryGridModel::RowRole).value<GridRow>();
    paintCell(*painter, option.rect, row);
    // Runs on every paint, so the callback can get the same row many times.
    if (actions_.painted) actions_.painted(index.row());
}

void GridCellDelegate::paintCell(QPainter& painter, const QRect& item, const GridRow& row) {
    using namespace GridCell;
    const QRect cell = cellRect(item);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    QPainterPath outline;
    outline.addRoundedRect(QRectF(cell), 6, 6);
    painter.fillPath(outline, Theme::panel());
    // A second save holds the clip to the rounded outline; it ends before the border is drawn.
    painter.save();
    painter.setClipPath(outline);

    // The picture.
    const QRect picture = pictureRect(cell);
    painter.fillRect(picture, Qt::black);
    if (!row.thumbnail.isNull()) {
        const QRectF inside = QRectF(picture).adjusted(6, 6, -6, -6);
        // Fits the whole image without cropping: in a space of 208 by 153, a 3000 by 2000 image
        // becomes 208 wide and about 139 high.
        QSizeF fitted = QSizeF(row.thumbnail.size()).scaled(inside.size(), Qt::KeepAspectRatio);
        QRectF placed(QPointF(), fitted);
        placed.moveCenter(inside.center());
        painter.drawImage(placed, Thumb::forScreen(row.thumbnail));
    } else {
        // A hit's own problem goes before unreadable; for a row that isn't a hit, problem is
        // ignored.
        const std::optional<QString> problem = row.isHit && row.problem ? row.problem : row.unreadable;
        ThumbPlaceholder::paint(painter, picture, ThumbPlaceholder::lookFor(problem, row.isHit && row.offline));
    }
    if (row.mixedFormats) FormatBadge::paint(painter, picture, row.filePath);
    // Without a thumbnail the placeholder has already been told about the offline state, so the
    // badge is for pictures only.
    if (row.isHit && row.offline && !row.thumbnail.isNull()) {
        const QRect badge = offlineBadge(cell);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 153));
        painter.drawEllipse(badge);
        drawSymbol(painter, badge.adjusted(5, 5, -5, -5), u"externaldrive.badge.xmark"_s, Theme::warn());
    }

    // The first caption row.
    const QRect first = firstRow(cell);
    // The symbol's 12 px and a 4 px space come off the name's width, so a long name is cut before
    // it reaches the symbol.
    const int warningsSpace = row.warnings.empty() ? 0 : 12 + 4;
    if (row.isHit) {
        drawText(painter, first.adjusted(0, 0, -warningsSpace, 0), withoutExtension(row.fileName),
                 Theme::font(11, QFont::DemiBold), Theme::text(), Qt::ElideMiddle, Qt::AlignLeft);
    } else {
        QFont numberFont = Theme::font(12, QFont::DemiBold);
        numberFont.setStyleHint(QFont::Monospace);
        const QString number = GridTexts::number(row.number);
        const int numberWidth = QFontMetrics(numberFont).horizontalAdvance(number) + 1;
        drawText(painter, QRect(first.left(), first.top(), numberWidth, first.height()), number, numberFont,
                 Theme::text(), Qt::ElideNone, Qt::AlignLeft);
        // The number keeps its full width and the name gets the rest: with 200 px, a number of 31
        // and a warning, 200 - 31 - 8 - 16 = 145. The floor of 0 stops a wide number from making
        // the width negative.
        const QRect name(first.left() + numberWidth + 8, first.top(),
                         std::max(0, first.width() - numberWidth - 8 - warningsSpace), first.height());
        drawText(painter, name, row.fileName, Theme::font(11), Theme::secondary(), Qt::ElideMiddle, Qt::AlignLeft);
    }
    if (!row.warnings.empty())
        drawSymbol(painter, warningsRect(cell).adjusted(1, 1, -1, -1), u"exclamationmark.triangle.fill"_s,
                   Theme::warn());

    // The second row: stars, the label dot, the roll or the place.
    for (int star = 1; star <= 5; ++star)
        drawSymbol(painter, starRect(cell, star), star <= row.rating ? u"star.fill"_s : u"star"_s,
                   star <= row.rating ? Theme::accent() : Theme::secondary());
    const QRect dot = labelDot(cell);
    if (row.label) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorLabelColor(*row.label));
        painter.drawEllipse(QRectF(dot));
    } else {
        painter.setPen(QPen(Theme::secondary(), 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inwards keeps the 1 px ring inside the dot's square.
        painter.drawEllipse(QRectF(dot).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const QRect second = secondRow(cell);
    // Runs from 5 px after the dot's last column to the row's end: with the dot ending at 85 and
    // the row at 209, it starts at 90 and is 120 wide.
    const QRect trailing(dot.right() + 1 + 4, second.top(), std::max(0, second.right() - dot.right() - 4),
                         second.height());
    if (row.isHit)
        drawText(painter, trailing, row.place, Theme::font(10), Theme::secondary(), Qt::ElideMiddle, Qt::AlignRight);
    else if (row.from)
        drawText(painter, trailing, *row.from, Theme::font(10), Theme::secondary(), Qt::ElideRight, Qt::AlignRight);
    // Drops the clip, which would otherwise trim the border's rounded edge. Antialiasing stays on,
    // because it was set before the inner save.
    painter.restore();

    // The border.
    QColor border = Theme::stroke();
    double width = 1;
    if (row.current) {
        border = Theme::accent();
        width = 2;
    } else if (row.selected) {
        border = Theme::accent();
        border.setAlphaF(0.55F);
        width = 2;
    }
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so moving in by half its width keeps the whole stroke inside
    // the cell.
    const double inset = width / 2;
    painter.drawRoundedRect(QRectF(cell).adjusted(inset, inset, -inset, -inset), 6, 6);
    painter.restore();
}

// Returning true marks the event as handled. Stars come before the dot, and the dot before the
// rest of the cell.
bool GridCellDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    if (!index.isValid() || !event) return false;
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QRect cell = GridCell::cellRect(option.rect);
    const QPoint at = mouse->position().toPoint();
    const std::optional<int> star = GridCell::starAt(cell, at);
    const bool onDot = GridCell::labelDot(cell).adjusted(-2, -2, 2, 2).contains(at);
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The first press of a double click has already run its action. A second one on a star or
        // the dot is swallowed, so it neither rates again nor opens the frame.
        if (!star && !onDot && actions_.open) actions_.open(index.row());
        return true;
    }
    if (star) {
        if (actions_.star) actions_.star(index.row(), *star);
    } else if (onDot) {
        if (actions_.labelMenu) actions_.labelMenu(index.row(), mouse->globalPosition().toPoint());
    } else if (actions_.click) {
        actions_.click(index.row(), mouse->modifiers());
    }
    return true;
}

// Uses the same targets as editorEvent, so the help for a star or the dot shows where a click
// would act on it.
QString GridCellDelegate::helpAt(const GridRow& row, const QRect& item, const QPoint& point) {
    const QRect cell = GridCell::cellRect(item);
    if (GridCell::starAt(cell, point)) return GridCell::ratingHelp();
    if (GridCell::labelDot(cell).adjusted(-2, -2, 2, 2).contains(point))
        return GridTexts::labelHelp(row.label ? std::optional(colorLabelName(*row.label)) : std::nullopt);
    if (!row.warnings.empty() && GridCell::warningsRect(cell).contains(point))
        return GridTexts::warningsHelp(row.warnings);
    // Repeats paintCell's condition for the badge, so its help appears only where one is drawn.
    if (row.isHit && row.offline && !row.thumbnail.isNull() && GridCell::offlineBadge(cell).contains(point))
        return row.problem.value_or(u"Offline"_s);
    return row.help();
}

bool GridCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const GridRow row = index.data(LibraryGridModel::RowRole).value<GridRow>();
        QToolTip::showText(event->globalPos(), helpAt(row, option.rect, event->pos()), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
