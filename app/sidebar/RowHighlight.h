// The accent ground of the sidebar row that is open or chosen: the whole
// row, rounded.
#pragma once

class QWidget;

namespace RowHighlight {

// The corner radius of the collection, project and roll rows.
constexpr double cornerRadius = 7;

// Fills `row` with the accent colour, corners rounded by `radius` px; call
// from the row's paint event.
void paint(QWidget& row, double radius);

}  // namespace RowHighlight
