// The scroll area of the zoomed viewer. Its truth is the magnification and
// the origin: the document point (double precision) shown at the top left
// of the viewport. The document is the picture at one point per picture
// pixel divided by the window's scale, so magnification 1 shows one picture
// pixel per device pixel. The scroll bars only mirror that state and float
// over the viewport's edges, so the viewport never shrinks as they appear.
//
// The base image is drawn smoothly over the whole document (from a chain of
// half-size copies below magnification 1), the sharp tile with
// nearest-neighbour over the part of the picture it covers. Overlays are
// children of `documentLayer()`, a widget that covers the document at the
// current magnification: a document point p lies at (p − origin) × m in the
// viewport.
//
// Window points, as the gestures report them, are in the coordinates of the
// top-level widget, y down.
#pragma once

#include <functional>
#include <optional>

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "app/document/StoreTypes.h"
#include "app/viewer/HalfSizeChain.h"

class QScrollBar;

class ZoomScrollView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    static constexpr double minMagnification = 0.01;
    static constexpr double maxMagnification = 64;
    // The margin kept around the fitted document on every side.
    static constexpr double fitMargin = 18;

    explicit ZoomScrollView(QWidget* parent = nullptr);
    ~ZoomScrollView() override;

    // The zoom scroll view that was shown in a window most recently; none
    // once that one is hidden or gone.
    static ZoomScrollView* live();

    // ---- State -------------------------------------------------------------
    QSizeF documentSize() const { return documentSize_; }
    void setDocumentSize(QSizeF size);
    QRectF documentBounds() const { return {QPointF(), documentSize_}; }
    double magnification() const { return magnification_; }
    // Sets the magnification (kept within 0.01 … 64) with the origin as it
    // is, then constrained.
    void setMagnification(double magnification);
    // The same, keeping the document point `centre` where it is shown.
    void setMagnification(double magnification, QPointF centre);
    QPointF origin() const { return origin_; }
    // The viewport's size; empty while the view is not shown.
    QSizeF clipSize() const;
    // The part of the document the viewport spans: the origin and the clip
    // size ÷ magnification.
    QRectF clipBounds() const;
    // The clip bounds within the document.
    QRectF documentVisibleRect() const;
    // Scrolls to an origin, constrained.
    void scrollTo(QPointF origin);
    // A rectangle of clip bounds moved where it may lie: inside the document,
    // or centred on it along an axis where it is wider than the document.
    QRectF constrain(QRectF bounds) const;
    // A window point in document coordinates.
    QPointF documentPoint(QPointF windowPoint) const;

    // While false, changes of the clip bounds are not announced.
    bool postsBoundsChanges() const { return postsBoundsChanges_; }
    void setPostsBoundsChanges(bool on) { postsBoundsChanges_ = on; }

    // True while no overlay is shown: dragging the picture pans it, and the
    // document's cursor is the open hand.
    bool dragPans() const { return dragPans_; }
    void setDragPans(bool on);

    // Told the new magnification after `set`.
    std::function<void(double)> onMagnify;
    // Asked to return to the fitted viewer.
    std::function<void()> onFit;
    // The magnification the overlay was last built at.
    std::optional<double> overlayMagnification;

    // ---- Operations ----------------------------------------------------------
    // The magnification that fits the document into the viewport less the
    // margin; 1 without a document; never below 0.01.
    double fitMagnification() const;
    // The largest magnification gestures may reach: 4, or the fit above it.
    double maxZoom() const;
    // Scrolls so that document point `document` shows at `clipPoint` of the
    // viewport.
    void place(QPointF document, QPointF clipPoint);
    // Centres on a document point as soon as the viewport has a size, then
    // runs `then`; a later call replaces one still waiting.
    void centerWhenLaidOut(QPointF document, std::function<void()> then = {});
    // Replaces the waiting work.
    void setPending(std::function<void()> work);
    bool hasPending() const { return static_cast<bool>(pending_); }
    // Runs the waiting work when the viewport has a size; true when it ran.
    bool runPending();
    // One zoom step keeping a window point fixed, or a request to return to
    // the fitted viewer when zooming out to the fit.
    void zoom(double factor, QPointF windowPoint);
    // Sets a magnification keeping a window point fixed, then tells
    // `onMagnify`.
    void set(double magnification, QPointF windowPoint);
    // Scrolls so the picture follows a pointer that travelled `travel`
    // window points since the clip origin was `origin`.
    void pan(QPointF origin, QSizeF travel);
    // The magnification that shows the whole document, centred.
    void magnifyToFit();

    // ---- Images ----------------------------------------------------------------
    // The base image (stretched over the document) and the sharp tile; the
    // base is taken again only when it is another image.
    void showImages(const QImage& base, const std::optional<ZoomTile>& tile);
    const QImage& base() const { return chain_.image(); }
    bool tileShown() const { return !tile_.isNull(); }
    // The tile's place in document points.
    QRectF tileRect() const { return tileRect_; }

    // The widget that covers the document at the current magnification.
    QWidget* documentLayer() const { return document_; }

  signals:
    // The clip bounds changed (scroll, magnification or size) while
    // announcing.
    void boundsChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void changed();
    void laidOut();
    void mirrorScrollBars();
    void placeScrollBars();
    void scrollBarMoved();

    QSizeF documentSize_;
    double magnification_ = 1;
    QPointF origin_;
    bool postsBoundsChanges_ = true;
    bool dragPans_ = false;
    bool mirroring_ = false;
    std::function<void()> pending_;
    HalfSizeChain chain_;
    QImage tile_;
    QRectF tileRect_;
    QWidget* document_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
};
