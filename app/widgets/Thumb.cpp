/*
 * Turns a model row into a Cell and paints it. fromIndex() copies the roles into plain values;
 * paint() then places the picture with pictureBox() and fittedPicture() and takes its pixels from
 * forScreen(). The sizes come from one set of constants, so size() and paint() stay in step when a
 * constant changes. Converted images sit in a static cache shared by all cells and not guarded by
 * a lock, so forScreen() and paint() must be called from one thread.
 */
#include "app/widgets/Thumb.h"

#include <algorithm>

#include <QCache>
#include <QColorSpace>
#include <QModelIndex>
#include <QPainter>
#include <QPainterPath>

#include "app/document/DisplayImage.h"
#include "app/document/FilmstripRoles.h"
#include "app/widgets/FormatBadge.h"
#include "app/widgets/Theme.h"
#include "app/widgets/ThumbPlaceholder.h"

using namespace Qt::StringLiterals;

namespace Thumb {

namespace {

constexpr int padding = 5;
constexpr int boxWidth = 128;
constexpr int boxHeight = 96;
constexpr int gap = 5;
constexpr int captionHeight = 14;

// Keeps "no value" apart from an empty text: an invalid variant gives nothing, while a non-null
// empty string still counts as a value.
std::optional<QString> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

}  // namespace

Cell fromIndex(const QModelIndex& index, bool showFormat) {
    using namespace FilmstripRoles;
    Cell cell;
    cell.number = index.data(Number).toInt();
    cell.name = index.data(Name).toString();
    cell.filePath = index.data(FilePath).toString();
    // A role that holds no image yields a null QImage, which makes paint() draw the placeholder
    // instead.
    cell.thumbnail = index.data(Thumbnail).value<QImage>();
    cell.unreadable = optionalText(index.data(Unreadable));
    cell.rating = index.data(Rating).toInt();
    if (const std::optional<QString> label = optionalText(index.data(Label)))
        cell.label = colorLabelNamed(*label);
    cell.selected = index.data(Current).toBool();
    cell.inSelection = index.data(Selected).toBool();
    cell.showFormat = showFormat;
    return cell;
}

QSize size() {
    // 5 + 128 + 5 = 138 wide and 5 + 96 + 5 + 14 + 5 = 125 high.
    return {padding + boxWidth + padding, padding + boxHeight + gap + captionHeight + padding};
}

QRect pictureBox(const QRect& cell) {
    // Centred across but fixed to the top: a cell 158 wide puts the box 15 px in, while extra
    // height stays below the caption.
    return {cell.left() + (cell.width() - boxWidth) / 2, cell.top() + padding, boxWidth, boxHeight};
}

// The 128 × 96 box leaves 120 × 88 inside. A 6000 × 4000 image scales by the smaller of 0.02 and
// 0.022 and lands as 120 × 80; an image smaller than the box is enlarged.
QRectF fittedPicture(const QRect& box, const QSize& imageSize) {
    const QRectF inside = QRectF(box).adjusted(4, 4, -4, -4);
    // A size without area has no shape to keep, so it becomes a zero-sized rectangle at the
    // centre.
    if (imageSize.isEmpty())
        return {inside.center(), QSizeF(0, 0)};
    QSizeF fitted = QSizeF(imageSize).scaled(inside.size(), Qt::KeepAspectRatio);
    QRectF placed(QPointF(), fitted);
    placed.moveCenter(inside.center());
    return placed;
}

QString toolTip(const QString& fileName) {
    return fileName + u"\nCtrl-click or Shift-click to select several frames."_s;
}

QString labelAccessibleName(ColorLabel label) {
    return colorLabelSpokenName(label);
}

QImage forScreen(const QImage& thumbnail) {
    if (thumbnail.isNull())
        return thumbnail;
    // By the image's key, which changes with its pixels; about 150
    // thumbnails of the largest size.
    static QCache<qint64, QImage> converted(48 * 1024);
    // Copies of a QImage that share pixels share this key, so the copy held in a Cell finds the
    // entry made for an earlier one. It is taken from the caller's image, before the colour space
    // is set on a copy below.
    const qint64 key = thumbnail.cacheKey();
    // The cache owns the object and may delete it at a later insert, so a copy is returned, which
    // shares the pixels and keeps them alive.
    if (const QImage* done = converted.object(key))
        return *done;
    QImage source = thumbnail;
    if (!source.colorSpace().isValid())
        source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QImage shown = DisplayImage::forView(source);
    // Costs are in KiB against a limit of 48 × 1024, which is 48 MiB: an image of 327,680 bytes
    // costs 320. The floor of 1 keeps tiny images from counting as free. insert() takes ownership
    // and may delete the new object at once if it is too costly, so `shown` is returned and not
    // the inserted pointer.
    converted.insert(key, new QImage(shown), std::max<qsizetype>(1, shown.sizeInBytes() / 1024));
    return shown;
}

void paint(QPainter& painter, const QRect& cell, const Cell& values) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    if (values.selected) {
        QPainterPath ground;
        ground.addRoundedRect(QRectF(cell), 6, 6);
        painter.fillPath(ground, Theme::raised());
    }

    // The black plate shows as bars wherever the fitted picture does not fill the box.
    const QRect box = pictureBox(cell);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(box), 3, 3);
    painter.fillPath(plate, Qt::black);
    if (!values.thumbnail.isNull()) {
        painter.drawImage(fittedPicture(box, values.thumbnail.size()), forScreen(values.thumbnail));
    } else {
        // The filmstrip never calls a frame offline.
        ThumbPlaceholder::paint(painter, box, ThumbPlaceholder::lookFor(values.unreadable, false));
    }
    if (values.showFormat)
        FormatBadge::paint(painter, box, values.filePath);

    if (values.selected || values.inSelection) {
        QColor colour = Theme::accent();
        double width = 2.0;
        if (!values.selected) {
            colour.setAlphaF(0.55F);
            width = 1.5;
        }
        QPen pen(colour, width);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving the path in by half the width keeps the whole
        // border inside the box: 1 px for the current frame, 0.75 px for the others.
        const double inset = width / 2;
        painter.drawRoundedRect(QRectF(box).adjusted(inset, inset, -inset, -inset), 4, 4);
    }

    // The caption row: number, stars, label, centred.
    const QFont numberFont = Theme::font(11, values.selected ? QFont::DemiBold : QFont::Normal);
    const QFont starFont = Theme::font(8);
    const QString number = QString::number(values.number);
    // Ratings above 5 draw five stars; 0 and below draw none and take no room in the row.
    const QString stars = values.rating >= 1 ? QString(std::min(values.rating, 5), QChar(0x2605)) : QString();
    const double numberWidth = QFontMetricsF(numberFont).horizontalAdvance(number);
    const double starsWidth = stars.isEmpty() ? 0.0 : QFontMetricsF(starFont).horizontalAdvance(stars);
    const double dot = values.label ? 7.0 : 0.0;
    // The gaps lie between the parts present. A number 20 wide, stars 24 wide and a dot make three
    // parts: 20 + 24 + 7 + 2 × 5 = 61, so in a cell 138 wide the row starts 38.5 px in.
    const int parts = 1 + (stars.isEmpty() ? 0 : 1) + (values.label ? 1 : 0);
    const double rowWidth = numberWidth + starsWidth + dot + gap * (parts - 1);
    // QRect::bottom() is the last pixel row inside the box, so 1 is added to reach its real lower
    // edge.
    const QRectF row(cell.left() + (cell.width() - rowWidth) / 2, box.bottom() + 1 + gap, rowWidth, captionHeight);
    double x = row.left();
    painter.setFont(numberFont);
    painter.setPen(values.selected ? Theme::accent() : Theme::secondary());
    // The extra pixel of width leaves room for rounding of the measured text; `x` advances by the
    // measured width alone.
    painter.drawText(QRectF(x, row.top(), numberWidth + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter, number);
    x += numberWidth + gap;
    if (!stars.isEmpty()) {
        painter.setFont(starFont);
        painter.setPen(Theme::accent());
        painter.drawText(QRectF(x, row.top(), starsWidth + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter, stars);
        x += starsWidth + gap;
    }
    if (values.label) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorLabelColor(*values.label));
        painter.drawEllipse(QRectF(x, row.center().y() - dot / 2, dot, dot));
    }
    painter.restore();
}

}  // namespace Thumb
