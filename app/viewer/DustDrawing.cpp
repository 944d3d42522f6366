/*
 * Gathers strokes and labels as plain data and paints them in one pass, strokes in the order they
 * were added and all labels above them. marks() scales a scene's fractional positions by the
 * picture's size and adds candidates first, then spots, then the clone mark, so later kinds lie on
 * top. The brush ring, pointer cross and hint take positions as they are. Line widths, dashes and
 * other fixed sizes are divided by the zoom, so under a painter scaled by that zoom they look the
 * same at each level.
 */
#include "app/viewer/DustDrawing.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// Multiplies the alpha the colour already has rather than replacing it: 0.5 scaled by 0.3 becomes
// 0.15.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(color.alphaF() * alpha));
    return color;
}

QPen penFor(const DustStroke& stroke, const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, stroke.cap, stroke.round ? Qt::RoundJoin : Qt::MiterJoin);
    // The width check guards the division below. Because lengths are divided by the pen's own
    // width, a shadow's wider pen gets dashes as long as the line's: a dash of 3 is 2 widths at
    // 1.5 and 1.5 widths at 2.
    if (!stroke.dash.empty() && width > 0) {
        // Qt measures dashes in pen widths.
        QList<qreal> pattern;
        for (double length : stroke.dash)
            pattern << length / width;
        pen.setDashPattern(pattern);
    }
    return pen;
}

}  // namespace

// No points give an empty path, and a single point gives a start with no line to draw.
QPainterPath dustPolyline(const std::vector<QPointF>& points) {
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

QPainterPath dustCircle(QPointF center, double radius) {
    QPainterPath path;
    path.addEllipse(center, radius, radius);
    return path;
}

void DustDrawing::paint(QPainter& painter) const {
    // Paired with the restore at the end, so the caller's pen, brush, font and render hints come
    // back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const DustStroke& stroke : strokes) {
        if (stroke.shadowOpacity > 0 && stroke.width > 0) {
            // A soft edge: the stroke widened by the shadow's radius in
            // translucent black.
            painter.setBrush(Qt::NoBrush);
            // Drawn before the stroke itself so that it lies underneath. The radius is added on
            // both sides, so a width of 1.5 with radius 1 becomes 3.5; the opacity is halved, so
            // 0.7 gives an alpha of 89.
            painter.setPen(penFor(stroke, QColor(0, 0, 0, int(std::lround(stroke.shadowOpacity * 0.5 * 255))),
                                  stroke.width + 2 * stroke.shadowRadius));
            painter.drawPath(stroke.path);
        }
        // The fill goes down before the outline, which would otherwise lose its inner half.
        if (stroke.fill) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*stroke.fill);
            painter.drawPath(stroke.path);
        }
        // A width of zero means no line here, but Qt would draw a pen of width zero as a one-pixel
        // line, so it is skipped.
        if (stroke.width > 0) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(penFor(stroke, stroke.color, stroke.width));
            painter.drawPath(stroke.path);
        }
    }
    for (const DustLabel& label : labels) {
        QFont font = Theme::font(11, QFont::Medium);
        // Replaces the theme font's size with the label's own, and has to come before the metrics
        // below, from which the capsule is measured.
        font.setPointSizeF(label.fontSize);
        const QFontMetricsF metrics(font);
        const QSizeF size(metrics.horizontalAdvance(label.text) + 2 * label.padX, metrics.height() + 2 * label.padY);
        const QRectF capsule(label.center.x() - size.width() / 2, label.center.y() - size.height() / 2, size.width(),
                             size.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(std::lround(0.75 * 255))));
        painter.drawRoundedRect(capsule, size.height() / 2, size.height() / 2);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, label.text);
    }
    painter.restore();
}

// Returns copies in drawing order, so changing them leaves the drawing as it is; an unknown role
// gives an empty list.
std::vector<DustStroke> DustDrawing::withRole(const QString& role) const {
    std::vector<DustStroke> found;
    for (const DustStroke& stroke : strokes)
        if (stroke.role == role)
            found.push_back(stroke);
    return found;
}

void DustDrawing::candidateRing(const DustMarkEntry& mark, QSizeF size, double zoom) {
    // Keeps tiny marks visible: a radius of 0.001 on a width of 4000 gives a diameter of 8, which
    // at zoom 0.5 is raised to 24 but at zoom 2 is kept, the minimum there being 6.
    const double diameter = std::max(2 * mark.r * size.width(), 12 / zoom);
    DustStroke ring;
    ring.role = u"candidate"_s;
    ring.path = dustCircle(QPointF(mark.x * size.width(), mark.y * size.height()), diameter / 2);
    ring.color = Theme::warn();
    ring.width = 1.5 / zoom;
    ring.dash = {3 / zoom, 2 / zoom};
    ring.shadowOpacity = 0.7;
    ring.shadowRadius = 1 / zoom;
    strokes.push_back(std::move(ring));
}

void DustDrawing::spotMark(const DustShownSpot& shown, QSizeF size, double zoom, bool selected) {
    // Radii are fractions of the width even though y positions scale with the height; using one
    // side for both directions keeps circles round.
    const double radius = shown.r * size.width();
    const QPointF centre(shown.center.x() * size.width(), shown.center.y() * size.height());
    const QColor colour = selected ? QColor(Qt::white) : Theme::accent();
    const double width = (selected ? 2 : 1.5) / zoom;
    std::vector<double> dash;
    if (shown.spot.hidden)
        dash = {4 / zoom, 3 / zoom};

    // A path needs two points to have a direction, so with fewer the spot is drawn as a ring
    // around its centre.
    if (shown.path.size() < 2) {
        DustStroke ring;
        ring.role = u"spot"_s;
        ring.path = dustCircle(centre, radius);
        ring.color = colour;
        ring.width = width;
        ring.dash = dash;
        ring.shadowOpacity = 0.6;
        ring.shadowRadius = 1 / zoom;
        strokes.push_back(std::move(ring));
    } else {
        std::vector<QPointF> points;
        points.reserve(shown.path.size());
        for (const QPointF& point : shown.path)
            points.emplace_back(point.x() * size.width(), point.y() * size.height());
        DustStroke band;
        band.role = u"band"_s;
        band.path = dustPolyline(points);
        band.color = withAlpha(colour, selected ? 0.3 : 0.18);
        // Not divided by the zoom: the band covers the area the spot affects and so grows with the
        // picture. Its round caps reach one radius past each end of the path.
        band.width = 2 * radius;
        band.cap = Qt::RoundCap;
        band.round = true;
        strokes.push_back(std::move(band));
        DustStroke line;
        line.role = u"stroke"_s;
        line.path = dustPolyline(points);
        line.color = colour;
        line.width = width;
        line.dash = dash;
        line.cap = Qt::RoundCap;
        line.round = true;
        line.shadowOpacity = 0.6;
        line.shadowRadius = 1 / zoom;
        strokes.push_back(std::move(line));
    }
    // The link, the source ring and the resize handle belong to the selected spot alone.
    if (!selected)
        return;
    if (shown.source) {
        const QPointF source(shown.source->x() * size.width(), shown.source->y() * size.height());
        DustStroke link;
        link.role = u"link"_s;
        link.path = dustPolyline({centre, source});
        link.color = withAlpha(Qt::white, 0.7);
        link.width = 1 / zoom;
        link.dash = {3 / zoom, 3 / zoom};
        strokes.push_back(std::move(link));
        DustStroke ring;
        ring.role = u"source"_s;
        // The source ring has the spot's own radius, so it outlines an area of equal size.
        ring.path = dustCircle(source, radius);
        ring.color = Qt::white;
        ring.width = width;
        ring.dash = {5 / zoom, 3 / zoom};
        ring.shadowOpacity = 0.6;
        ring.shadowRadius = 1 / zoom;
        strokes.push_back(std::move(ring));
    }
    DustStroke handle;
    handle.role = u"handle"_s;
    // Sits one radius to the right of the centre, which for a ring is a point on its edge. The
    // position follows the picture's scale, while the dot's size is held constant by the zoom.
    handle.path = dustCircle(QPointF(centre.x() + radius, centre.y()), 4.5 / zoom);
    handle.fill = QColor(Qt::white);
    handle.color = QColor(0, 0, 0, 128);
    handle.width = 1 / zoom;
    strokes.push_back(std::move(handle));
}

void DustDrawing::brushRing(QPointF center, double radius, double zoom, bool dashed) {
    std::vector<double> dash;
    if (dashed)
        dash = {4 / zoom, 3 / zoom};
    DustStroke under;
    under.role = u"brushUnder"_s;
    under.path = dustCircle(center, radius);
    under.color = QColor(0, 0, 0, int(std::lround(0.55 * 255)));
    under.width = 3 / zoom;
    under.dash = dash;
    // Copied rather than moved, since the white stroke below starts from it and changes only role,
    // colour and width. At 3 against 1.2, a dark edge of 0.9 remains on each side.
    strokes.push_back(under);
    DustStroke over = under;
    over.role = u"brush"_s;
    over.color = Qt::white;
    over.width = 1.2 / zoom;
    strokes.push_back(std::move(over));
}

void DustDrawing::pointerCross(QPointF center, double zoom) {
    const double a = 5 / zoom;
    QPainterPath cross;
    cross.moveTo(center.x() - a, center.y());
    cross.lineTo(center.x() + a, center.y());
    // A second moveTo starts a separate line, so the two arms cross without being joined at their
    // ends.
    cross.moveTo(center.x(), center.y() - a);
    cross.lineTo(center.x(), center.y() + a);
    DustStroke under;
    under.role = u"crossUnder"_s;
    under.path = cross;
    under.color = QColor(0, 0, 0, int(std::lround(0.55 * 255)));
    under.width = 3 / zoom;
    strokes.push_back(under);
    DustStroke over = under;
    over.role = u"cross"_s;
    over.color = Qt::white;
    over.width = 1.2 / zoom;
    strokes.push_back(std::move(over));
}

void DustDrawing::cloneMark(QPointF center, double zoom) {
    DustStroke ring;
    ring.role = u"cloneMark"_s;
    ring.path = dustCircle(center, 7 / zoom);
    ring.color = Qt::white;
    ring.width = 1.5 / zoom;
    ring.shadowOpacity = 0.7;
    ring.shadowRadius = 1 / zoom;
    strokes.push_back(std::move(ring));
    QPainterPath cross;
    // The arms reach 10 from the centre and the ring only 7, so 3 of each arm stands out beyond
    // it, all divided by the zoom.
    cross.moveTo(center.x() - 10 / zoom, center.y());
    cross.lineTo(center.x() + 10 / zoom, center.y());
    cross.moveTo(center.x(), center.y() - 10 / zoom);
    cross.lineTo(center.x(), center.y() + 10 / zoom);
    DustStroke lines;
    lines.role = u"cloneCross"_s;
    lines.path = cross;
    lines.color = Qt::white;
    lines.width = 1 / zoom;
    lines.shadowOpacity = 0.7;
    lines.shadowRadius = 1 / zoom;
    strokes.push_back(std::move(lines));
}

void DustDrawing::hint(const QString& text, QPointF center, double zoom) {
    // The text size and paddings shrink with the zoom too, since paint() measures the capsule in
    // the same units as the strokes.
    labels.push_back({text, center, 11 / zoom, 6 / zoom, 3 / zoom});
}

DustDrawing DustDrawing::marks(const DustScene& scene, QSizeF size, double zoom, std::optional<int> selectedSpot) {
    DustDrawing drawing;
    for (const DustMarkEntry& mark : scene.candidates)
        drawing.candidateRing(mark, size, zoom);
    // An empty selection compares unequal to each index, so no spot is then drawn as selected.
    for (const DustShownSpot& shown : scene.shown)
        drawing.spotMark(shown, size, zoom, selectedSpot == shown.index);
    if (scene.cloneSource)
        drawing.cloneMark(QPointF(scene.cloneSource->x() * size.width(), scene.cloneSource->y() * size.height()),
                          zoom);
    return drawing;
}
