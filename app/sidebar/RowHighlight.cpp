/*
 * Fills a row's whole rectangle with the accent colour as a smooth-edged rounded shape, over which
 * its child widgets draw.
 */
#include "app/sidebar/RowHighlight.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "app/widgets/Theme.h"

namespace RowHighlight {

void paint(QWidget& row, double radius) {
    QPainter p(&row);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(row.rect()), radius, radius);
    p.fillPath(shape, Theme::accent());
}

}  // namespace RowHighlight
