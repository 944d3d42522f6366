// The round picker of a tint: hue by angle (0° right, growing
// counter-clockwise, so 90° up), strength by distance from the centre (0 at
// the centre, 100 on the rim). It keeps no value of its own: it draws and
// writes the two bindings it is given.
//
// A press inside the disc starts a drag that writes the hue, then the
// saturation, at every position, exactly as computed; once started it keeps
// following the pointer outside the disc (the saturation then stays 100). A
// double-click sets the saturation to 0 and leaves the hue alone.
#pragma once

#include <QPointF>
#include <QWidget>

#include "app/panels/SettingBinding.h"

class ColorWheel : public QWidget {
    Q_OBJECT

  public:
    ColorWheel(Panels::Binding<float> hue, Panels::Binding<float> saturation, QWidget* parent = nullptr);

    // The hue (degrees, [0, 360)) and saturation (0…100) of a point of a
    // wheel of this size, in the wheel's own coordinates.
    struct Tint {
        float hue;
        float saturation;
    };
    static Tint tintAt(QPointF point, QSizeF size);
    // Where the marker of a hue and saturation sits in a wheel of this size.
    static QPointF markerAt(float hue, float saturation, QSizeF size);

    // The marker's centre now.
    QPointF marker() const;
    // Shows the bindings' values again.
    void sync() { update(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool insideDisc(QPointF point) const;
    void follow(QPointF point);

    Panels::Binding<float> hue_;
    Panels::Binding<float> saturation_;
    bool dragging_ = false;
};
