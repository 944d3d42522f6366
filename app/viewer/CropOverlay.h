// The crop box over the fitted picture while crop mode is on: everything
// outside the box shaded, the box's border, an optional rule-of-thirds grid,
// and the handles (all eight for a free box, the four corners for a fixed
// ratio). A drag inside the box moves it, a drag on a handle resizes it;
// the drag is shown live and handed to the store once, when the button
// goes up. Presses outside the box and the handles pass to the views
// beneath. While the level tool is armed its layer lies on top and takes
// every drag.
#pragma once

#include <optional>
#include <vector>

#include <QPointF>
#include <QWidget>

#include "app/viewer/CropGeometry.h"
#include "client/records/Settings.h"

class LevelLine;
class RollStore;

class CropOverlay : public QWidget {
    Q_OBJECT

  public:
    // A drag starts after this many pixels.
    static constexpr double dragStart = 1;
    // The square around a handle that takes its presses.
    static constexpr double hitSide = 30;

    explicit CropOverlay(RollStore& store, QWidget* parent = nullptr);

    // The displayed picture's pixel width ÷ height.
    void setImageAspect(double aspect);
    double imageAspect() const { return imageAspect_; }
    void setShowGrid(bool show);
    bool showGrid() const { return showGrid_; }

    // The box a fixed aspect keeps (width ÷ height in pixels); none: free.
    std::optional<double> ratio() const;
    // The handles shown, in drawing order.
    std::vector<CropGeometry::Handle> shownHandles() const;
    // The box drawn: the drag's while dragging, else the store's.
    CorvelCore::CropRect shownBox() const;
    // The box as a rectangle of this widget.
    QRectF boxRect() const;
    // The level tool's layer, while the tool is armed.
    LevelLine* levelLine() const { return levelLine_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // What a press grabbed: the box itself or one handle.
    struct Grab {
        std::optional<CropGeometry::Handle> handle;  // none: the move area
        QPointF pressedAt;
    };
    std::optional<Grab> grabAt(QPointF point) const;
    void followLevelTool();

    RollStore& store_;
    double imageAspect_ = 1;
    bool showGrid_ = true;
    std::optional<Grab> grab_;
    std::optional<CorvelCore::CropRect> start_;
    std::optional<CorvelCore::CropRect> live_;
    LevelLine* levelLine_ = nullptr;
};
