// The floating panel over the zoomed viewer: the whole rendered picture as a
// thumbnail, the part off screen darkened and the part on screen outlined,
// the magnification as a percentage and a close button. A click or drag on
// the thumbnail asks the store to centre the viewer on the point under the
// pointer. Without a rendered picture it shows nothing at all.
#pragma once

#include <functional>

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QWidget>

class QToolButton;
class RollStore;

class ZoomNavigator : public QWidget {
    Q_OBJECT

  public:
    static constexpr int padding = 8;
    static constexpr int spacing = 6;
    static constexpr int captionHeight = 14;

    // `close` runs when the close button is pressed; `edge` is the
    // thumbnail's longer side.
    ZoomNavigator(RollStore& store, std::function<void()> close, double edge = 190, QWidget* parent = nullptr);

    // The thumbnail of a picture of `image` pixels: its longer side `edge`,
    // each side rounded half away from zero.
    static QSize thumbnailSize(QSize image, double edge);
    // The magnification as a whole percentage: "250%".
    static QString percentText(double magnification);
    // The marker of the visible part (unit rectangle) over a thumbnail: the
    // exact box, and its outline at least 3 × 3.
    static QRectF visibleBox(QRectF visible, QSize thumbnail);
    static QRectF outlineBox(QRectF visible, QSize thumbnail);

    QSize thumbnail() const { return thumbnail_; }
    // The thumbnail's rectangle in this widget.
    QRect thumbnailRect() const { return {padding, padding, thumbnail_.width(), thumbnail_.height()}; }
    QToolButton* closeButton() const { return close_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void refresh();
    void panTo(QPointF point);

    RollStore& store_;
    double edge_;
    QImage image_;  // sRGB
    QSize thumbnail_;
    bool pressed_ = false;
    QToolButton* close_ = nullptr;
};
