// The pieces the viewer's messages are made of: a symbol, a heading, an
// explanatory line, and the stack that centres them.
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace MessageParts {

// A vertical stack centred in `widget`, its items centred, `spacing` apart.
QVBoxLayout* stack(QWidget* widget, int spacing);
// A symbol drawn at `pixelSize` in `colour`.
QLabel* symbol(const QString& name, int pixelSize, const QColor& colour, QWidget* parent);
// A line of text; `width` > 0 wraps it, centred, at most that wide.
QLabel* text(const QString& text, int pixelSize, bool semibold, const QColor& colour, QWidget* parent,
             int width = 0);

}  // namespace MessageParts
