// The zoomed form of the photo viewer: a zoom scroll view showing the whole
// picture with the store's sharp tile over it, and optionally an overlay
// with its pointer view. The host hands it what the store asks for (a
// magnification, an anchor, a pan request) with `apply` after every change;
// it carries the request out once and reports every change of the visible
// area and of the magnification back through its callbacks.
//
// `applied` keeps the view from answering its own reports: a magnification
// the view reported comes back from the store as the request, compares
// equal and is not applied again. Each pan request id moves the view once.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "app/document/StoreTypes.h"
#include "app/viewer/PointerFeed.h"

class OverlayPointerView;
class ZoomScrollView;

// An overlay the zoomed view hosts over the picture (the dust overlay). It
// covers the document at the current magnification; `build` tells it the
// document size in points and the magnification it is drawn at, on every
// host update and whenever the magnification changed.
class ZoomOverlay : public QWidget {
  public:
    using QWidget::QWidget;
    virtual void build(QSizeF documentSize, double magnification) = 0;
};

class ZoomableImageView : public QWidget {
    Q_OBJECT

  public:
    // Makes the overlay, a child of `parent`, fed by `feed`.
    using OverlayFactory = std::function<ZoomOverlay*(PointerFeed& feed, QWidget* parent)>;

    struct Request {
        QImage base;
        std::optional<ZoomTile> tile;
        // The whole picture in pixels.
        QSizeF size;
        // Absent: fit the whole document into the view.
        std::optional<double> magnification;
        std::optional<PanRequest> pan;
        std::optional<ZoomAnchor> anchor;
        // None: no overlay.
        OverlayFactory overlay;
    };

    explicit ZoomableImageView(QWidget* parent = nullptr);
    ~ZoomableImageView() override;

    // Told once the anchor has been applied.
    std::function<void()> onAnchorApplied;
    // The new magnification, or none to return to the fitted viewer.
    std::function<void(std::optional<double>)> onMagnificationChange;
    // The visible part of the picture (unit coordinates) and the
    // magnification.
    std::function<void(QRectF, double)> onVisibleChange;

    // Takes the host's latest request.
    void apply(Request request);

    ZoomScrollView* scroll() const { return scroll_; }
    PointerFeed& feed() { return feed_; }
    ZoomOverlay* overlay() const { return overlay_; }
    OverlayPointerView* pointer() const { return pointer_; }

    // The window's scale, or 2 without a shown window.
    double backingScale() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void applyAnchor(const ZoomAnchor& given);
    void applyMagnification(std::optional<double> magnification, bool first);
    void visibleChanged();
    void refreshOverlay();
    void placeOverlay();

    Request parent_;
    ZoomScrollView* scroll_ = nullptr;
    // Absent: nothing applied yet; present but empty: the fit.
    std::optional<std::optional<double>> applied_;
    std::optional<int> panApplied_;
    ZoomOverlay* overlay_ = nullptr;
    OverlayPointerView* pointer_ = nullptr;
    PointerFeed feed_;
    std::optional<double> overlayMagnification_;
    // Guards deferred work against the view being gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
