// The labelled row of the conversion controls: the label in a 100 px column
// that lines up with the slider rows' label column, then the content.
#pragma once

#include <QString>

class QWidget;

namespace Inspector {

// A row holding `label` (12 px, secondary, 100 px wide) and `content`, 10 px
// apart and vertically centred. The content becomes the row's child.
QWidget* labelledRow(const QString& label, QWidget* content, QWidget* parent = nullptr);

}  // namespace Inspector
