// The dust overlay: the transparent layer over the picture while the Heal
// tab is open. It draws the dust marks still to heal, the frame's healed
// spots and strokes and the clone source; the pointer layer above it
// (`DustPointer`) draws the brush and takes the pointer, and `DustKeys`
// takes the dust keys while the overlay exists.
//
// The overlay is `size` points (the displayed picture) drawn at `zoom`
// screen points per point: over the fitted picture zoom 1 and no pointer
// feed, in the zoomed view the magnification and the view's feed. What the
// store maps onto the picture is kept until something it depends on
// changes (the frame, its settings and analysis, the marks, the scan and
// its render, the selection, the clone source, the brush, the size), so
// moving the pointer repaints only the pointer layer.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QMetaObject>
#include <QSizeF>

#include "app/viewer/DustDrawing.h"
#include "app/viewer/DustScene.h"
#include "app/viewer/ZoomableImageView.h"

class DustKeys;
class DustPointer;
class PointerFeed;
class RollStore;

class DustOverlay : public ZoomOverlay {
    Q_OBJECT

  public:
    DustOverlay(RollStore& store, PointerFeed* feed, QWidget* parent = nullptr);
    ~DustOverlay() override;

    // The document (or fitted picture) size in points and the zoom.
    void build(QSizeF documentSize, double magnification) override;

    QSizeF overlaySize() const { return size_; }
    double zoom() const { return zoom_; }
    DustPointer* pointer() const { return pointer_; }
    DustKeys* keys() const { return keys_; }
    // The mapped scene, made again only when it is out of date.
    std::shared_ptr<const DustScene> scene();
    // How many times the scene has been made.
    int sceneBuilds() const { return builds_; }
    // The marks as drawn now.
    DustDrawing drawing();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void invalidate();
    void hookFrame();
    void hookRoll();

    RollStore& store_;
    QSizeF size_;
    double zoom_ = 1;
    DustPointer* pointer_ = nullptr;
    DustKeys* keys_ = nullptr;
    std::shared_ptr<const DustScene> scene_;
    int builds_ = 0;
    std::vector<QMetaObject::Connection> frameHooks_;
    QMetaObject::Connection rollHook_;
};
