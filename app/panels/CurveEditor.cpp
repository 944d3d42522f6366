/*
 * Draws a tone curve over a histogram and turns mouse gestures into edits of its point list. The
 * list lives behind the binding: an edit reads it, changes a copy and writes the whole copy back,
 * and painting reads it afresh. A left press stores start_ and runs dragChanged at once, each move
 * runs it again with the same start, and the release clears the gesture. Between those calls
 * dragging_ holds the index of the grabbed point, so it depends on the list keeping its order
 * during a drag.
 */
#include "app/panels/CurveEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "app/widgets/Theme.h"
#include "client/Engine.h"

using CorvelCore::Point;

namespace {

// The curve is evaluated at this many inputs for drawing.
constexpr std::uint32_t curveSamples = 128;
// Three blocks of 256 counts; histogramShape reads up to index 2 × 256 + 255 = 767.
constexpr std::size_t histogramLength = 768;
constexpr std::size_t bins = 256;

float unit(double value) {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

// Curve y grows upward and widget y downward: in an area of 200 by 100 the point (0.25, 0.75)
// appears at (50, 25).
QPointF shown(const Point& point, QSizeF size) {
    return {point.x * size.width(), (1.0 - point.y) * size.height()};
}

}  // namespace

CurveEditor::CurveEditor(Panels::Binding<Points> points, QColor color, Channel channel, QWidget* parent)
    : QWidget(parent), points_(std::move(points)), color_(color), channel_(channel) {
    // The ground is translucent, so Qt has to paint what lies behind this widget first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void CurveEditor::setColor(const QColor& color) {
    color_ = color;
    update();
}

void CurveEditor::setChannel(Channel channel) {
    channel_ = channel;
    update();
}

void CurveEditor::setHistogram(std::vector<std::uint32_t> counts) {
    histogram_ = std::move(counts);
    update();
}

std::optional<int> CurveEditor::nearest(QPointF location, QSizeF size) const {
    const Points points = points_.read();
    std::optional<int> best;
    // Starting at the radius makes one strict comparison do two jobs: a point exactly 10 px away
    // is refused, and a later point at an equal distance does not replace an earlier one.
    double bestDistance = grabRadius;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF at = shown(points[i], size);
        const double distance = std::hypot(at.x() - location.x(), at.y() - location.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

QPolygonF CurveEditor::histogramShape(const std::vector<std::uint32_t>& counts, Channel channel, QSizeF size) {
    if (counts.size() != histogramLength)
        return {};
    std::vector<double> bin(bins);
    for (std::size_t i = 0; i < bins; ++i) {
        const double red = counts[i];
        const double green = counts[bins + i];
        const double blue = counts[2 * bins + i];
        switch (channel) {
            case Channel::rgb:
                bin[i] = (red + green + blue) / 3;
                break;
            case Channel::red:
                bin[i] = red;
                break;
            case Channel::green:
                bin[i] = green;
                break;
            case Channel::blue:
                bin[i] = blue;
                break;
        }
    }
    // A copy is sorted because the outline needs the bins in tonal order. The eight highest bins
    // lie above the percentile, so a few tall spikes cannot flatten the rest; the floor of 1
    // avoids dividing by zero when the counts are all zero.
    std::vector<double> sorted = bin;
    std::ranges::sort(sorted);
    // The 97th percentile: index 247, the whole part of 255 × 0.97.
    const double scale = std::max(1.0, 1.15 * sorted[247]);
    const double w = size.width();
    const double h = size.height();
    // With 1000 at the percentile the scale is 1150: a bin of 1000 rises to about 78 % of the
    // height, and bins of 1150 or more stop at 90 %. Dividing by 255 puts the last bin on the
    // right edge.
    QPolygonF shape;
    shape << QPointF(0, h);
    for (std::size_t j = 0; j < bins; ++j)
        shape << QPointF(static_cast<double>(j) * w / 255, (1 - 0.9 * std::min(1.0, bin[j] / scale)) * h);
    shape << QPointF(w, h);
    return shape;
}

QPolygonF CurveEditor::curveLine(const Points& points, QSizeF size) {
    const std::vector<float> values = CorvelCore::sampleCurve(points, curveSamples);
    QPolygonF line;
    // 128 samples span 127 steps, so sample 0 falls on the left edge and sample 127 on the right.
    const double last = curveSamples - 1;
    for (std::size_t i = 0; i < values.size(); ++i)
        line << QPointF(static_cast<double>(i) * size.width() / last, (1.0 - values[i]) * size.height());
    return line;
}

void CurveEditor::drawHistogram(QPainter& painter, QSizeF size) const {
    const QPolygonF shape = histogramShape(histogram_, channel_, size);
    if (shape.isEmpty())
        return;
    QColor fill = Theme::secondary();
    // Scales the theme colour's own alpha instead of replacing it.
    fill.setAlphaF(fill.alphaF() * 0.18F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(shape);
}

void CurveEditor::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = this->size();
    const double w = size.width();
    const double h = size.height();

    QPainterPath ground;
    ground.addRoundedRect(QRectF(0, 0, w, h), 4, 4);
    painter.fillPath(ground, QColor::fromRgbF(0, 0, 0, 0.35F));

    // Layers go from back to front, so the grid, the curve and the points stay visible over the
    // histogram.
    drawHistogram(painter, size);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::stroke(), 1));
    for (const double t : {0.25, 0.5, 0.75}) {
        painter.drawLine(QPointF(t * w, 0), QPointF(t * w, h));
        painter.drawLine(QPointF(0, t * h), QPointF(w, t * h));
    }

    QColor diagonal = Theme::secondary();
    diagonal.setAlphaF(diagonal.alphaF() * 0.3F);
    QPen dashed(diagonal, 1);
    // Qt measures dashes in pen widths, here 3 px on and 3 px off.
    dashed.setDashPattern({3, 3});
    painter.setPen(dashed);
    painter.drawLine(QPointF(0, h), QPointF(w, 0));

    // One read serves both the line and the points, so they show the same list.
    const Points points = points_.read();
    painter.setPen(QPen(color_, 1.5));
    painter.drawPolyline(curveLine(points, size));

    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.6F), 1));
    painter.setBrush(color_);
    for (const Point& point : points)
        painter.drawEllipse(shown(point, size), 4, 4);
}

void CurveEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Treating the press as a drag of no length lets a plain click add a point.
    start_ = event->position();
    dragChanged(*start_, *start_);
}

void CurveEditor::mouseMoveEvent(QMouseEvent* event) {
    // After a double-click start_ is empty, so moves with the button still held edit nothing.
    if (!start_ || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    dragChanged(*start_, event->position());
}

void CurveEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragEnded();
}

void CurveEditor::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    doubleClicked(event->position());
}

void CurveEditor::dragChanged(QPointF start, QPointF current) {
    const QSizeF size = this->size();
    const double w = size.width();
    const double h = size.height();
    // Only the first call of a gesture picks a point. After a removal dragging_ is -1, which still
    // counts as set, so the gesture neither grabs nor adds another.
    if (!dragging_) {
        dragging_ = nearest(start, size);
        if (!dragging_) {
            Points points = points_.read();
            points.push_back({unit(start.x() / w), unit(1.0 - start.y() / h)});
            points_.write(points);
            // Sorting can move the new point away from the end, so its index is looked up again by
            // position: with points at 0.25 and 0.75, one added at 0.5 goes from index 2 to 1.
            std::ranges::stable_sort(points, {}, &Point::x);
            points_.write(points);
            dragging_ = nearest(start, size);
        }
    }
    Points points = points_.read();
    // Stops the rest of a gesture whose point was dragged off, and also covers a list that has
    // become shorter since the last move.
    if (!dragging_ || *dragging_ < 0 || *dragging_ >= static_cast<int>(points.size()))
        return;
    const auto i = static_cast<std::size_t>(*dragging_);
    // Only the vertical distance removes a point; beyond the left or right edge x is just clamped.
    if (current.y() < -dragOff || current.y() > h + dragOff) {
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
        points_.write(points);
        dragging_ = -1;
        return;
    }
    const float y = unit(1.0 - current.y() / h);
    // Between neighbours at 0.25 and 0.75 the point can move from 0.26 to 0.74, so it does not
    // pass them and its index stays right. The first point may reach 0 and the last 1.
    const float lower = i == 0 ? 0.0F : points[i - 1].x + neighbourGap;
    const float upper = i + 1 == points.size() ? 1.0F : points[i + 1].x - neighbourGap;
    // Neighbours closer than twice the gap: the upper bound wins.
    const float x = std::min(std::max(unit(current.x() / w), lower), upper);
    points[i] = {x, y};
    points_.write(points);
}

void CurveEditor::dragEnded() {
    // This also drops the -1 of a removed point, so the next press can grab or add again.
    dragging_.reset();
    start_.reset();
}

// The first click of the pair has already run as a press, so on an empty spot it added the point
// that is removed here.
void CurveEditor::doubleClicked(QPointF location) {
    const std::optional<int> at = nearest(location, size());
    if (!at)
        return;
    Points points = points_.read();
    points.erase(points.begin() + *at);
    points_.write(points);
}
