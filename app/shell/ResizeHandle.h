// The divider at the inner edge of a side panel: a 1-px line in the work row,
// with a 9-px wide hit area centred over it and raised above its neighbours,
// so that the pointer finds the divider up to 4 px on either side. Dragging
// the hit area changes the panel's width within its range, a double-click
// writes the standard width; over it the pointer is the left-right resize
// cursor (a cursor of the hit area's own, so nothing is left behind when the
// panel is hidden under the pointer).
//
// A drag starts once the pointer has moved at least 1 px and is measured in
// window coordinates, since the handle itself moves as the panel grows; every
// change starts again from the width at the beginning of the drag, so the
// width follows the pointer without drift and stays at a bound while the
// pointer is past it. Widths are written as whole pixels.
#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

class ResizeHandle : public QWidget {
    Q_OBJECT

public:
    struct Range {
        double lower;
        double upper;
    };
    // The width the handle reads and writes.
    struct Binding {
        std::function<double()> get;
        std::function<void(double)> set;
    };

    static constexpr int hitWidth = 9;

    // The line goes into the caller's layout; the hit area is made as a
    // sibling on the same parent and follows the line.
    ResizeHandle(Binding width, Range range, double standard, bool growsRight, QWidget* parent);
    ~ResizeHandle() override;

    QWidget* hitArea() const { return hit_; }
    Range range() const { return range_; }
    double standard() const { return standard_; }
    bool growsRight() const { return growsRight_; }
    // The width at the start of the drag under way.
    std::optional<double> dragStart() const { return start_; }

    // The width a drag writes: `base` moved by `distance` px (positive to the
    // right), clamped to the range and rounded to a whole number (halves away
    // from zero).
    static double dragWidth(double base, double distance, Range range, bool growsRight);

    QSize sizeHint() const override { return {1, 0}; }
    // The hit area goes and comes with the line, also before the window is
    // first shown.
    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    Binding width_;
    Range range_;
    double standard_;
    bool growsRight_;
    QPointer<QWidget> hit_;
    std::optional<double> pressX_;
    std::optional<double> start_;
};
