// The colour of a frame's film base as a small rounded square, outlined in
// the stroke colour. The colour arrives already brightened so that its hue
// shows; it is drawn as it is, as sRGB at full opacity.
#pragma once

#include <QWidget>

#include "client/records/Basics.h"

class BaseSwatch : public QWidget {
    Q_OBJECT

  public:
    static constexpr int edge = 18;

    explicit BaseSwatch(CorvelCore::Rgb colour, QWidget* parent = nullptr);

    CorvelCore::Rgb colour() const { return colour_; }
    void setColour(CorvelCore::Rgb colour);
    // The fill: r, g and b as sRGB components, out-of-range values limited
    // to 0…1 only as far as a colour can hold them.
    QColor fill() const;

    QSize sizeHint() const override { return {edge, edge}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CorvelCore::Rgb colour_;
};
