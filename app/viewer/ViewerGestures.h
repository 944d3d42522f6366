// The viewer's zoom and pan input: the scroll wheel and trackpad scrolling,
// pinches, the smart-zoom tap, double clicks, dragging and Space-dragging
// the zoomed picture, and the eyedropper's click on the picture.
//
// The widget marks the image area (it lies behind the area's content and
// takes no mouse event itself). It filters the events of its window's
// QWindow, before any widget sees them, while it is visible and its window
// is active, and swallows the events it acts on; the rest pass on to the
// fitted picture, the zoomed view, the overlays and the navigator.
//
// The viewer is fitted while the store has no zoom, zoomed while it has one
// and the zoomed view (the live `ZoomScrollView`) is in this window.
// Zooming in from the fitted viewer goes through a `ZoomAnchor` so the
// point under the pointer stays there; zooming out to the fit returns to
// the fitted viewer. Window points are in the coordinates of the top-level
// widget, y down.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QWidget>

class QKeyEvent;
class QMouseEvent;
class QNativeGestureEvent;
class QWheelEvent;
class QWindow;
class RollStore;
class ZoomScrollView;

class ViewerGestures : public QWidget {
    Q_OBJECT

  public:
    // The pointer shape the gestures hold: none (the views' own), the open
    // hand (Space held over the picture), the closed hand (dragging).
    enum class Hand { none, open, closed };

    explicit ViewerGestures(RollStore& store, QWidget* parent = nullptr);
    ~ViewerGestures() override;

    // Whether the capture controller wants its live view shown; Space then
    // belongs to capture. Nothing wants it until capture provides the
    // answer.
    std::function<bool()> liveViewWanted = [] { return false; };

    // Acts on one event of the window; true: it was used and must not be
    // delivered.
    bool handle(QEvent* event);
    // One zoom step in either state, keeping a window point in place.
    void zoom(double factor, QPointF windowPoint);
    // Scroll-wheel and trackpad zoom; true: swallowed.
    bool scroll(const QWheelEvent& event, QPointF windowPoint);
    // The zoom factor of one scroll event: 1.2 a line, e^(0.004 × pixels),
    // within 0.5 … 2; none for a mostly horizontal scroll.
    static std::optional<double> zoomFactor(const QWheelEvent& event);
    // The window point lies over the zoomed picture, not over a view on
    // top of it or a scroll bar.
    bool overPhoto(QPointF windowPoint) const;
    // The picture point under a window point, unit coordinates.
    std::optional<QPointF> photoPoint(QPointF windowPoint) const;
    // The fitted picture of `image` pixels in the area, and the window
    // point in the area's coordinates.
    std::optional<std::pair<QRectF, QPointF>> fittedPhoto(QSize image, QPointF windowPoint) const;
    // A zoom step while fitted or while an anchor waits.
    void zoomFromFit(double factor, QPointF windowPoint);

    bool zoomAllowed() const;
    ZoomScrollView* liveScroll() const;

    bool spaceHeld() const { return space_; }
    // Holds or lets go of Space as its key would (the zoom self test).
    void setSpaceHeld(bool held);
    bool dragging() const { return drag_.has_value(); }
    bool scrollZooms() const { return scrollZooms_; }
    Hand hand() const { return hand_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    struct Drag {
        QPointF start;
        QPointF origin;
    };

    void watchWindow();
    void windowActivity();
    void resign();
    bool mouseDown(const QMouseEvent& event, QPointF loc, int clicks);
    bool spaceKey(const QKeyEvent& event);
    bool nativeGesture(const QNativeGestureEvent& event, QPointF loc);
    bool inside(QPointF windowPoint) const;
    double backingScale() const;
    QPointF pointerInWindow() const;
    void setHand(Hand hand);
    // Returns to fit at 100 %, or goes to 100 % (the fit when larger)
    // keeping `loc`.
    void toggleHundred(ZoomScrollView& scroll, QPointF loc);

    RollStore& store_;
    QPointer<QWindow> watched_;
    bool scrollZooms_ = false;
    bool space_ = false;
    std::optional<Drag> drag_;
    Hand hand_ = Hand::none;
};
