// The top layer of the dust overlay: it turns the pointer over the picture
// into spot edits. A gesture is decided at the press, shown live and
// committed to the store once, when the button goes up: a click heals the
// nearest dust mark under it or adds a spot, a drag paints a stroke, drags
// on the selected spot move it, resize it by its handle or move its clone
// source, and a Ctrl- or Alt-press places the clone source.
//
// Input comes one of two ways and ends in the same state machine. Over the
// zoomed picture the pointer view above sends everything through the
// pointer feed, which this layer drains (it takes no mouse events itself).
// Over the fitted picture there is no feed: the layer tracks hover itself,
// pushes the invisible heal cursor once and pops only what it pushed.
//
// Between gestures it draws the brush ring that follows the pointer (with
// where the clone will copy from), or a small cross while a spot is
// dragged. Points are in overlay points; the store gets fractions of the
// overlay.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include "app/viewer/DustDrawing.h"
#include "app/viewer/DustScene.h"
#include "app/viewer/PointerFeed.h"

class RollStore;

namespace DustDrag {
struct Paint {
    std::vector<QPointF> points;
};
struct Move {
    int index = 0;
    QPointF offset;
};
struct Resize {
    int index = 0;
    // The new displayed radius, overlay points.
    double radius = 0;
};
struct Source {
    int index = 0;
    QPointF point;
};
struct Pick {
    QPointF point;
};
}  // namespace DustDrag

class DustPointer : public QWidget {
    Q_OBJECT

  public:
    using Drag = std::variant<DustDrag::Paint, DustDrag::Move, DustDrag::Resize, DustDrag::Source, DustDrag::Pick>;

    // Without a feed the layer takes the pointer itself.
    DustPointer(RollStore& store, PointerFeed* feed, QWidget* parent = nullptr);
    ~DustPointer() override;

    // The overlay's size in points, the zoom (screen points per overlay
    // point) and the scene it draws; the layer hit-tests that scene.
    void setScene(QSizeF size, double zoom, std::shared_ptr<const DustScene> scene);
    // Where the scene comes from when set (the overlay, which keeps it until
    // it is out of date); else the scene given above.
    std::function<std::shared_ptr<const DustScene>()> sceneSource;
    QSizeF overlaySize() const { return size_; }
    double zoom() const { return zoom_; }

    // ---- The state machine ----------------------------------------------
    // Takes every queued feed event, in order.
    void drain();
    // A gesture moved: the first change decides it (`start`).
    void changed(QPointF from, QPointF to);
    // The button went up: commits the gesture and returns to idle.
    void ended(QPointF from, QPointF to);
    // The pointer's position, or none when it left.
    void hoverAt(std::optional<QPointF> point);
    // The modifiers held at the press (the keyboard's are added).
    void setPressModifiers(Qt::KeyboardModifiers modifiers) { pressModifiers_ = modifiers; }

    const std::optional<Drag>& drag() const { return drag_; }
    std::optional<QPointF> hover() const { return hover_; }
    std::optional<QPointF> pressed() const { return pressed_; }
    bool crosshair() const { return crosshair_; }

    // Hit tests over the scene.
    std::optional<DustShownSpot> spotAt(QPointF point) const;
    std::optional<CorvelCore::DustCandidate> candidateAt(QPointF point) const;

    // What the layer draws now: the gesture's feedback, then the pointer.
    DustDrawing drawing() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    std::shared_ptr<const DustScene> scene() const;
    Drag start(QPointF point);
    const DustShownSpot* shownWith(int index) const;
    std::optional<QPointF> pointerPosition() const;
    void feedback(DustDrawing& drawing) const;
    void pushCursor();
    void releaseCursor();

    RollStore& store_;
    QPointer<PointerFeed> feed_;
    QSizeF size_;
    double zoom_ = 1;
    std::shared_ptr<const DustScene> scene_ = std::make_shared<DustScene>();
    std::optional<QPointF> hover_;
    std::optional<Drag> drag_;
    std::optional<QPointF> pressed_;
    bool crosshair_ = false;
    Qt::KeyboardModifiers pressModifiers_;
    // Own input: where the button went down.
    std::optional<QPointF> ownPress_;
};
