// The Info panel's building blocks: a titled group whose parts stand 8 apart,
// and a labelled row — the label in a 92-wide column, the value beside it,
// wrapping or on one shortened line.
#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace InfoRows {

constexpr int labelWidth = 92;

// A group titled `title` (13 px semibold); add its parts to `column`.
QWidget* group(const QString& title, QVBoxLayout*& column, QWidget* parent = nullptr);
// A labelled row. `oneLine`: one line shortened by `elide`, the whole value
// as the tooltip; otherwise the value wraps.
QWidget* item(const QString& label, const QString& value, bool oneLine = false,
              Qt::TextElideMode elide = Qt::ElideMiddle, QWidget* parent = nullptr);
// A row label alone (11 px, secondary, 92 wide).
QWidget* rowLabel(const QString& label, QWidget* parent = nullptr);

}  // namespace InfoRows
