// The fitted picture of the viewer: the store's after image (or the dust
// map) scaled to fit the picture area and centred in it; the before image
// over it in before mode, or left of the split in split mode, with the
// "Before" and "After" badges and the draggable split line; in crop mode the
// crop overlay over the picture with square corners. A double click zooms
// to 100 % while no tool is armed; with the eyedropper armed the pointer is
// a crosshair over the picture.
//
// The store's images are Display P3; they are converted to sRGB once, when
// they arrive, and painted at the widget's device pixel ratio.
#pragma once

#include <optional>

#include <QImage>
#include <QRectF>
#include <QWidget>

class CropOverlay;
class DustOverlay;
class RollStore;

class PictureView : public QWidget {
    Q_OBJECT

  public:
    static constexpr double cornerRadius = 4;
    static constexpr double knobSide = 34;

    explicit PictureView(RollStore& store, QWidget* parent = nullptr);

    // The fitted picture's rectangle in this widget; empty without a picture.
    QRectF fittedRect() const;
    // The after image as it is drawn, converted for the screen.
    const QImage& shownAfter() const { return after_; }
    // The crop overlay, while crop mode is on.
    CropOverlay* cropOverlay() const { return cropOverlay_; }
    // The dust overlay, while dust mode is on.
    DustOverlay* dustOverlay() const { return dustOverlay_; }
    bool crosshair() const { return crosshair_; }
    // Whether the split line and its knob are shown.
    bool showsSplitHandle() const;

  signals:
    // The widget (the picture area) was shown or changed its size.
    void areaChanged(QSizeF size);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void takeImage(QImage& shown, const QImage& image);
    void followModes();
    void placeOverlay();
    void hoverAt(const QPointF& point, bool inside);
    void setCrosshair(bool on);
    bool onSplitHandle(const QPointF& point) const;
    void paintBadge(QPainter& painter, const QString& text, const QRectF& frame, bool leading) const;

    RollStore& store_;
    QImage after_;   // sRGB
    QImage before_;  // sRGB
    QImage dust_;    // sRGB
    CropOverlay* cropOverlay_ = nullptr;
    DustOverlay* dustOverlay_ = nullptr;
    bool crosshair_ = false;
    bool hovering_ = false;
    // A press on the split handle, and whether it has become a drag.
    std::optional<QPointF> splitPress_;
    bool splitDragging_ = false;
};
