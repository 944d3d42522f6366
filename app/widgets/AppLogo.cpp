/*
 * Renders the mark afresh at each paint in device pixels, so it stays sharp on dense screens, with
 * widths derived from the asset's own proportions.
 */
#include "app/widgets/AppLogo.h"

#include <cmath>

#include <QImageReader>
#include <QPainter>

using namespace Qt::StringLiterals;

const QString AppLogo::asset = u":/widgets/LogoMark.svg"_s;

namespace {

// Read on the first call and kept. An unreadable or empty asset counts as 1 by 1, which keeps
// widthFor() from dividing by zero and makes the logo square.
QSize naturalSize() {
    static const QSize natural = [] {
        QImageReader reader(AppLogo::asset);
        const QSize size = reader.size();
        return size.isValid() && !size.isEmpty() ? size : QSize(1, 1);
    }();
    return natural;
}

}  // namespace

AppLogo::AppLogo(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(sizeHint());
}

int AppLogo::widthFor(int height) {
    const QSize natural = naturalSize();
    // A 200 by 100 asset at height 32 gives a width of 64.
    return int(std::lround(double(height) * natural.width() / natural.height()));
}

QImage AppLogo::image(int height) {
    QImageReader reader(asset);
    reader.setScaledSize(QSize(widthFor(height), height));
    return reader.read();
}

QSize AppLogo::sizeHint() const {
    return {widthFor(size_), size_};
}

void AppLogo::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    // Size 24 at a ratio of 2 is rendered 48 pixels high, then drawn into a rectangle 24 high.
    QImage mark = image(int(std::lround(size_ * dpr)));
    if (mark.isNull())
        return;
    mark.setDevicePixelRatio(dpr);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF((width() - widthFor(size_)) / 2.0, (height() - size_) / 2.0),
                       QSizeF(widthFor(size_), size_)),
                mark);
}
