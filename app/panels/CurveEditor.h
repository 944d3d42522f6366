// The surface on which one tone curve is shaped: a dark ground, the
// histogram of the frame as rendered, a quarter grid, the straight
// diagonal, the curve as the engine evaluates it and the control points.
//
// The pointer edits the point list, which the editor keeps sorted by x: a
// press adds a point where no point lies within 10 px, else grabs the
// nearest; dragging moves the grabbed point to the pointer, between its
// neighbours (0.01 apart in x) and inside the unit square; dragging it more
// than 40 px above or below the editor removes it for the rest of the
// gesture; a double-click removes the point under the pointer. Every change
// writes the whole list through the binding; hovering and releasing write
// nothing.
#pragma once

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/panels/Channel.h"
#include "app/panels/SettingBinding.h"
#include "client/records/Settings.h"

class QPainter;

class CurveEditor : public QWidget {
    Q_OBJECT

  public:
    using Points = std::vector<CorvelCore::Point>;

    // Points within this distance of the pointer (strictly) can be grabbed.
    static constexpr double grabRadius = 10;
    // A point dragged this far beyond the top or bottom edge is removed.
    static constexpr double dragOff = 40;
    // The least x distance a moved point keeps from its neighbours.
    static constexpr float neighbourGap = 0.01F;

    CurveEditor(Panels::Binding<Points> points, QColor color, Channel channel, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    Channel channel() const { return channel_; }
    void setChannel(Channel channel);
    // 768 counts: red 0–255, green 256–511, blue 512–767; any other length
    // draws no histogram.
    const std::vector<std::uint32_t>& histogram() const { return histogram_; }
    void setHistogram(std::vector<std::uint32_t> counts);

    // The point to grab at `location`: the nearest one closer than 10 px,
    // the earliest on a tie; none when no point is that close.
    std::optional<int> nearest(QPointF location, QSizeF size) const;
    // The grabbed point's index in the running gesture; -1 once it was
    // dragged off; none between gestures.
    std::optional<int> dragging() const { return dragging_; }

    // The histogram's outline for `channel` (the mean of the three colours
    // for RGB), scaled so that 1.15 times the 97th percentile reaches 90 %
    // of the height: from the bottom left across the bins to the bottom
    // right. Empty when `counts` is not 768 long.
    static QPolygonF histogramShape(const std::vector<std::uint32_t>& counts, Channel channel, QSizeF size);
    // The curve through `points` evaluated at 128 inputs, as drawn.
    static QPolygonF curveLine(const Points& points, QSizeF size);

    void drawHistogram(QPainter& painter, QSizeF size) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The press and every movement of a gesture that started at `start`.
    void dragChanged(QPointF start, QPointF current);
    void dragEnded();
    void doubleClicked(QPointF location);

    Panels::Binding<Points> points_;
    QColor color_;
    Channel channel_;
    std::vector<std::uint32_t> histogram_;
    std::optional<int> dragging_;
    // Where the running gesture started; none between gestures.
    std::optional<QPointF> start_;
};
