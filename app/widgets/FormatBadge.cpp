/*
 * Draws a file's extension on a plate, either as a widget or straight into another painter.
 * `textFor` and `plate` serve both routes, but the drawing steps are written out in `paint` and
 * `paintEvent`, so a change of look belongs in both.
 */
#include "app/widgets/FormatBadge.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include "app/widgets/Theme.h"

namespace {

QFont badgeFont() { return Theme::font(8, QFont::Bold); }

}  // namespace

FormatBadge::FormatBadge(const QString& filePath, QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFile(filePath);
}

void FormatBadge::setFile(const QString& filePath) {
    text_ = textFor(filePath);
    setToolTip(QFileInfo(filePath).fileName());
    // `sizeHint` measures `text_`, so the text has to be set before this.
    setFixedSize(sizeHint());
    update();
}

QString FormatBadge::textFor(const QString& filePath) {
    // Only the part after the last dot counts: "a.tar.gz" gives "GZ".
    return QFileInfo(filePath).suffix().toUpper();
}

QRect FormatBadge::plate(const QString& text) {
    const QFontMetrics m(badgeFont());
    return {5, 5, m.horizontalAdvance(text) + 8, m.height() + 2};
}

QSize FormatBadge::sizeHint() const {
    const QRect r = plate(text_);
    // `QRect::right()` is left + width − 1, hence the + 1. Text 20 wide gives a plate 28 wide,
    // `right()` 32 and a hint of 38: the plate with 5 on either side.
    return {r.right() + 1 + 5, r.bottom() + 1 + 5};
}

void FormatBadge::paint(QPainter& painter, const QRect& picture, const QString& filePath) {
    const QString text = textFor(filePath);
    const QRect r = plate(text).translated(picture.topLeft());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 3, 3);
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.65F));
    painter.setPen(Qt::white);
    painter.setFont(badgeFont());
    painter.drawText(r, Qt::AlignCenter, text);
    painter.restore();
}

void FormatBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = plate(text_);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(r), 3, 3);
    p.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.65F));
    p.setPen(Qt::white);
    p.setFont(badgeFont());
    p.drawText(r, Qt::AlignCenter, text_);
}
