/*
 * Draws a button by hand: a cropped preview in a rounded frame with a one-line caption below. The
 * constructor puts the Look's name in the button's own text, which the caption, its measuring and
 * the accessible name all read. The setters only store a value and ask for a repaint, and the tile
 * never changes its own selection on a click, so the owner has to call setSelected().
 */
#include "app/inspector/LookTile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int captionGap = 4;
constexpr int captionSize = 10;

QFont captionFont(bool selected, qreal scale = 1.0) {
    QFont font = Theme::font(captionSize, selected ? QFont::DemiBold : QFont::Normal);
    if (scale != 1.0)
        font.setPixelSize(qMax(1, qRound(captionSize * scale)));
    return font;
}

// The rectangle of `image` that fills `area` with the aspect kept: the
// middle of the image, cropped on the longer side.
QRectF filling(const QSizeF& image, const QSizeF& area) {
    if (image.isEmpty() || area.isEmpty())
        return {};
    // The larger ratio makes the image cover the area both ways. For a 300 x 200 image in 77 x 55,
    // the ratios are 0.257 and 0.275; 0.275 shows 280 x 200 of the image, starting at x = 10.
    const qreal scale = std::max(area.width() / image.width(), area.height() / image.height());
    const QSizeF shown = area / scale;
    return {QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown};
}

}  // namespace

LookTile::LookTile(std::optional<CorvelCore::Look> look, QWidget* parent)
    : QAbstractButton(parent), look_(std::move(look)) {
    setObjectName(u"lookTile"_s);
    setText(look_ ? QString::fromStdString(look_->name) : u"None"_s);
    setAccessibleName(text());
    // Reads the member, because the parameter was moved from above.
    setToolTip(help(look_));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString LookTile::key() const { return look_ ? QString::fromStdString(look_->id) : QString(); }

QString LookTile::help(const std::optional<CorvelCore::Look>& look) {
    if (!look)
        return u"No Look: the conversion as is"_s;
    return QString::fromStdString(look->name) + u": "_s + QString::fromStdString(look->description);
}

void LookTile::setPreview(const QImage& image) {
    // Copies that share the same pixels have equal cache keys, so handing over the same image
    // again costs no repaint. Two null images match as well.
    if (image.cacheKey() == preview_.cacheKey())
        return;
    preview_ = image;
    update();
}

void LookTile::setSelected(bool selected) {
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

int LookTile::tileHeight() {
    // Measured with the heavier selected font whatever the state, so selecting a tile can't change
    // the height of its row.
    return previewHeight + captionGap + QFontMetrics(captionFont(true)).height();
}

QSize LookTile::sizeHint() const { return {minimumWidth, tileHeight()}; }
QSize LookTile::minimumSizeHint() const { return sizeHint(); }

void LookTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The half-pixel inset centres the 1 px outline on whole pixels, which keeps it sharp under
    // antialiasing.
    const QRectF area(0.5, 0.5, width() - 1.0, previewHeight - 1.0);
    QPainterPath clip;
    clip.addRoundedRect(area, 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(area, 4, 4);
    if (!preview_.isNull()) {
        // The clip must end before the outline is drawn, or it would cut off the outline's outer
        // half and hide the caption below.
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(area, preview_, filling(preview_.size(), area.size()));
        painter.restore();
    }
    painter.setBrush(Qt::NoBrush);
    if (selected_) {
        painter.setPen(QPen(Theme::accent(), 2));
        // Inset by 1, half of the 2 px pen, so the accent outline stays inside the tile.
        painter.drawRoundedRect(QRectF(1, 1, width() - 2.0, previewHeight - 2.0), 5, 5);
    } else {
        painter.setPen(QPen(Theme::stroke(), 1));
        painter.drawPath(clip);
    }

    // The caption: on one line, down to 85 % of its size before it is cut.
    QFont font = captionFont(selected_);
    if (QFontMetrics(font).horizontalAdvance(text()) > width())
        font = captionFont(selected_, 0.85);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(selected_ ? Theme::text() : Theme::secondary());
    const QRect caption(0, previewHeight + captionGap, width(), height() - previewHeight - captionGap);
    // Text still too wide in the smaller font ends in an ellipsis.
    painter.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(text(), Qt::ElideRight, width()));
}
