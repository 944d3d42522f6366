// The accent ground of the sidebar row that is open or chosen: the whole
// row, rounded.
#pragma once

class QWidget;

namespace RowHighlight {

// Fills `row` with the accent colour, corners rounded by `radius` px; call
// from the row's paint event.
void paint(QWidget& row, double radius);

}  // namespace RowHighlight
