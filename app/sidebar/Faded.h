// A colour made more transparent: its alpha times `opacity`.
#pragma once

#include <QColor>

inline QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}
