// The level line tool's layer over the crop overlay: while the store's
// level tool is armed it takes every drag, draws the line being dragged and
// hands its two ends to the store's straighten when the button goes up.
// The pointer is a crosshair while it is over the layer; the cursor belongs
// to this widget, so it goes when the layer is hidden or removed.
#pragma once

#include <optional>
#include <utility>

#include <QPointF>
#include <QWidget>

class RollStore;

class LevelLine : public QWidget {
    Q_OBJECT

  public:
    // A drag shorter than this draws nothing and calls nothing.
    static constexpr double dragStart = 2;

    explicit LevelLine(RollStore& store, QWidget* parent = nullptr);

    // The line being drawn, in the layer's points (y down).
    const std::optional<std::pair<QPointF, QPointF>>& line() const { return line_; }
    bool crosshair() const { return crosshair_; }
    // How often the crosshair was put up (once per hover entry at most).
    int crosshairsShown() const { return crosshairsShown_; }

    // Shows or ends the crosshair; the same state again does nothing.
    void setCrosshair(bool on);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    RollStore& store_;
    std::optional<QPointF> pressed_;
    std::optional<std::pair<QPointF, QPointF>> line_;
    bool crosshair_ = false;
    int crosshairsShown_ = 0;
};
