// The pointer view over the zoomed viewer's overlay: it covers the whole
// document, takes every mouse event and sends it to the feed in document
// points (its own coordinates ÷ the magnification). The system pointer is
// hidden over it; the overlay draws its own. Hover, entering and leaving
// are reported only while the window is active; buttons always.
#pragma once

#include <QWidget>

class PointerFeed;

class OverlayPointerView : public QWidget {
    Q_OBJECT

  public:
    OverlayPointerView(PointerFeed& feed, QWidget* parent = nullptr);

    PointerFeed& feed() const { return feed_; }
    // The magnification the document is shown at.
    void setMagnification(double magnification) { magnification_ = magnification; }
    double magnification() const { return magnification_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPointF documentPoint(QPointF local) const;
    bool tracks() const;

    PointerFeed& feed_;
    double magnification_ = 1;
};
