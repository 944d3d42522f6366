// Where a popup that belongs to a control goes: under the control, centred
// on it, and inside the control's window, moved along the window's edge
// where it would cross it and put above the control when the window has no
// room below.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace PopupPlace {

// Space kept between the control and the popup, and between the popup and
// the window's edges.
inline constexpr int gap = 4;
inline constexpr int margin = 8;

// The popup's top-left corner for a popup of `size` under `anchor`, all in
// one coordinate system with `window` the window's inside.
QPoint under(const QRect& anchor, const QRect& window, QSize size);
// The same in global coordinates for a control on screen.
QPoint under(const QWidget& anchor, QSize size);

}  // namespace PopupPlace
