/*
 * Stateless functions on sizes and fractions: fittedRect() builds on fit(), and edgeMoved() damps
 * the changes of the edge that previewEdge() computes.
 */
#include "app/viewer/ViewerFit.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ViewerFit {

Fit fit(QSizeF image, QSizeF area) {
    if (image.width() <= 0 || image.height() <= 0 || area.width() <= 0 || area.height() <= 0)
        return {};
    // An image of 6000 × 4000 in 900 × 900 gives 0.225 by height and 0.15 by width, so it is drawn
    // 900 × 600, and fittedRect() puts it at 0, 150.
    const double byHeight = area.height() / image.height();
    const double byWidth = area.width() / image.width();
    const double scale = byHeight < byWidth ? byHeight : byWidth;
    return {scale, QSizeF(image.width() * scale, image.height() * scale)};
}

double splitAt(double x, double width) {
    // Written as a negation so that a NaN width is caught too.
    if (!(width > 0))
        return 0.5;
    return std::clamp(x / width, 0.0, 1.0);
}

QRectF fittedRect(QSizeF image, QSizeF area) {
    const Fit fitted = fit(image, area);
    return {(area.width() - fitted.size.width()) / 2, (area.height() - fitted.size.height()) / 2,
            fitted.size.width(), fitted.size.height()};
}

double splitLineX(double split, const QRectF& picture) { return picture.left() + picture.width() * split; }

bool hardwareGpu(const std::optional<QString>& adapter) {
    if (!adapter)
        return false;
    const QString name = adapter->toLower();
    for (const QString& software : {u"llvmpipe"_s, u"lavapipe"_s, u"softpipe"_s, u"swiftshader"_s, u"software"_s})
        if (name.contains(software))
            return false;
    return true;
}

std::uint32_t previewEdge(QSizeF area, double scale, bool gpu) {
    // An area of 1600 × 1000 at scale 2 asks for 3200, which the cap without a GPU cuts to 2400.
    const double longer = std::max(area.width(), area.height());
    const double cap = gpu ? edgeCapGpu : edgeCapCpu;
    const double edge = std::min(cap, std::max(0.0, longer * scale));
    return static_cast<std::uint32_t>(edge);
}

bool edgeMoved(std::uint32_t current, std::uint32_t wanted) {
    // Subtracting the smaller keeps the unsigned result from wrapping. From 3200, a wanted 3264
    // differs by 64 and is ignored; 3265 counts as moved.
    const std::uint32_t difference = current > wanted ? current - wanted : wanted - current;
    return difference > edgeDeadBand;
}

}  // namespace ViewerFit
