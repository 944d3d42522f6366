/*
 * Paints the rows of the spot list and tells which part of a row lies under a point. MarkRole
 * splits the rows in two kinds: a mark has heal and unmark buttons and two text lines, the others
 * have eye and menu buttons and three. partRect sets the place of the buttons for painting, hit
 * testing and tooltips alike, so what is drawn and what responds stay together. Texts, image and
 * state are read from the model's roles on each call.
 */
#include "app/inspector/SpotDelegate.h"

#include <QAbstractItemView>
#include <QColorSpace>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "app/inspector/SpotListModel.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int inset = 4;
constexpr int gap = 8;

// Leaves out the gap that sizeHint adds below each row, so the selection ground and the buttons
// don't reach into it.
QRect rowArea(const QRect& row) {
    return QRect(row.left(), row.top(), row.width(), SpotDelegate::rowHeight);
}

// Draws a close-up scaled to fill its square, or the raised ground.
void drawThumb(QPainter& p, const QRect& square, const QImage& image) {
    QPainterPath clip;
    clip.addRoundedRect(QRectF(square), 5, 5);
    p.save();
    p.setClipPath(clip);
    if (image.isNull()) {
        p.fillRect(square, Theme::raised());
    } else {
        // An image tagged with another colour space is converted to sRGB for drawing; one without
        // a valid colour space is drawn as it is.
        QImage shown = image;
        if (shown.colorSpace().isValid() && shown.colorSpace() != QColorSpace(QColorSpace::SRgb))
            shown = shown.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
        // Expanding fills the square and lets the clip cut the excess: a 60 × 40 image in a square
        // of 30 becomes 45 × 30. QRect's centre rounds down for even sizes (14 for 0 to 29), hence
        // the + 1 below, which gives a top of 14 - 15 + 1 = 0.
        const QSize filled = shown.size().scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(square.center().x() - filled.width() / 2 + 1, square.center().y() - filled.height() / 2 + 1,
                           filled.width(), filled.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, shown);
    }
    // Ends the clip before the outline is drawn; under the clip, the outer half of the stroke
    // would be cut off.
    p.restore();
    p.setPen(QPen(Theme::stroke(), 1));
    p.drawPath(clip);
}

void drawSymbol(QPainter& p, const QRect& zone, const QString& symbol, const QColor& colour) {
    const QRect square(zone.center().x() - 7, zone.center().y() - 7, 14, 14);
    Symbols::icon(symbol, colour).paint(&p, square);
}

}  // namespace

QString SpotDelegate::partHelp(Part part, bool hidden, bool fill) {
    switch (part) {
        case Part::eye:
            return hidden ? u"Show this heal"_s : u"Hide this heal (kept, not applied) to compare"_s;
        case Part::menu:
            return fill ? u"Change this spot to Clone, or remove it."_s : u"Change this spot to Heal, or remove it."_s;
        case Part::heal:
            return u"Heal this speck"_s;
        case Part::unmark:
            return u"Not dust: unmark it"_s;
        // The row has no fixed help; helpEvent takes the model's tooltip for it instead.
        case Part::row:
            break;
    }
    return {};
}

QString SpotDelegate::partName(Part part, bool hidden, const QString& title) {
    switch (part) {
        case Part::eye:
            return hidden ? u"Show this heal"_s : u"Hide this heal"_s;
        case Part::menu:
            return title + u" options"_s;
        case Part::heal:
            return u"Heal this speck"_s;
        case Part::unmark:
            return u"Unmark this speck"_s;
        // The row goes by its title alone, which the menu's name also contains, so the menus of
        // differently titled spots can be told apart.
        case Part::row:
            break;
    }
    return title;
}

SpotDelegate::SpotDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect SpotDelegate::partRect(const QRect& row, Part part) {
    const QRect area = rowArea(row);
    const int right = area.right() - inset;
    // QRect's right() is the last column inside the rectangle, so the + 1 makes the button end
    // exactly there. In a row 200 wide from 0, that is column 195.
    const QRect last(right - buttonWidth + 1, area.top(), buttonWidth, area.height());
    const QRect before = last.translated(-(buttonWidth + gap), 0);
    switch (part) {
        case Part::menu:
        case Part::unmark:
            return last;
        case Part::eye:
        case Part::heal:
            return before;
        case Part::row:
            return area;
    }
    return area;
}

// The kind of row has to be passed in, because heal shares its place with eye, and unmark with
// menu. A point in neither button counts as the row, including one in the space between the
// buttons or in the gap below.
SpotDelegate::Part SpotDelegate::partAt(const QRect& row, bool mark, const QPoint& point) {
    const Part first = mark ? Part::heal : Part::eye;
    const Part second = mark ? Part::unmark : Part::menu;
    if (partRect(row, first).contains(point)) return first;
    if (partRect(row, second).contains(point)) return second;
    return Part::row;
}

QSize SpotDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The height is the same for every row and includes the gap, which rowArea takes off again.
    return {option.rect.width(), rowHeight + rowGap};
}

void SpotDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area = rowArea(option.rect);
    const bool mark = index.data(SpotListModel::MarkRole).toBool();

    if (index.data(SpotListModel::SelectedRole).toBool()) {
        QColor fill = Theme::accent();
        fill.setAlphaF(0.15F);
        QPainterPath ground;
        ground.addRoundedRect(QRectF(area), 6, 6);
        p.fillPath(ground, fill);
    }

    const QRect thumb(area.left() + inset, area.top() + inset, thumbSize, thumbSize);
    drawThumb(p, thumb, index.data(SpotListModel::ThumbRole).value<QImage>());

    const int textLeft = thumb.right() + 1 + gap;
    const int textRight = partRect(option.rect, mark ? Part::heal : Part::eye).left() - gap;
    // The text ends one gap before the left button. In a very narrow row that would give a
    // negative width, so it stops at 0.
    const QRect lines(textLeft, area.top() + inset, std::max(0, textRight - textLeft), thumbSize);
    const QString title = index.data(SpotListModel::TitleRole).toString();
    const QString detail = index.data(SpotListModel::DetailRole).toString();
    const QString status = index.data(SpotListModel::StatusRole).toString();
    const QColor statusColour = index.data(SpotListModel::StatusColourRole).value<QColor>();

    const QFont titleFont = Theme::font(12);
    const QFont smallFont = Theme::font(10);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int smallHeight = QFontMetrics(smallFont).height();
    const int lineCount = mark ? 2 : 3;
    // Height of the text block with 2 pixels between lines. With fonts 15 and 12 high, a mark
    // needs 15 + 12 + 2 = 29 and another row 15 + 24 + 4 = 43. The block is centred beside the
    // thumbnail, or starts at its top when it is taller.
    const int used = titleHeight + (lineCount - 1) * smallHeight + (lineCount - 1) * 2;
    int y = lines.top() + std::max(0, (lines.height() - used) / 2);
    p.setFont(titleFont);
    p.setPen(Theme::text());
    p.drawText(QRect(lines.left(), y, lines.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += titleHeight + 2;
    p.setFont(smallFont);
    // A mark draws no status line, so its detail line carries the status colour.
    p.setPen(mark ? statusColour : Theme::secondary());
    p.drawText(QRect(lines.left(), y, lines.width(), smallHeight), Qt::AlignLeft | Qt::AlignVCenter, detail);
    if (!mark) {
        y += smallHeight + 2;
        p.setPen(statusColour);
        p.drawText(QRect(lines.left(), y, lines.width(), smallHeight), Qt::AlignLeft | Qt::AlignVCenter, status);
    }

    if (mark) {
        drawSymbol(p, partRect(option.rect, Part::heal), u"bandage"_s, Theme::accent());
        drawSymbol(p, partRect(option.rect, Part::unmark), u"xmark.circle"_s, Theme::secondary());
    } else {
        const bool hidden = index.data(SpotListModel::HiddenRole).toBool();
        drawSymbol(p, partRect(option.rect, Part::eye), hidden ? u"eye.slash"_s : u"eye"_s, Theme::secondary());
        drawSymbol(p, partRect(option.rect, Part::menu), u"ellipsis"_s, Theme::secondary());
    }
    p.restore();
}

bool SpotDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index) {
    if (!event || !view || !index.isValid()) return false;
    const bool mark = index.data(SpotListModel::MarkRole).toBool();
    const bool hidden = index.data(SpotListModel::HiddenRole).toBool();
    const bool fill = index.data(SpotListModel::FillRole).toBool();
    // Uses the same rectangles as paint, so the event's position and option.rect must be in the
    // same coordinates.
    const Part part = partAt(option.rect, mark, event->pos());
    const QString help = part == Part::row ? index.data(Qt::ToolTipRole).toString() : partHelp(part, hidden, fill);
    // An empty text makes Qt hide a tooltip still showing, so moving to a part without help clears
    // the old one.
    QToolTip::showText(event->globalPos(), help, view);
    return true;
}
