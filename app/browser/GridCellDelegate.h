// Paints one cell of the library grid from its `GridRow` and hit-tests the
// cell's stars and colour-label dot.
//
// A cell is a rounded panel with a 4:3 black picture area (the thumbnail
// fitted inside 6 px in, or the placeholder, the file-type badge of a roll
// of mixed formats, the offline badge of an offline hit) above a two-row
// caption: the frame number and file name (a hit: its name without the
// extension) with the warnings symbol, then the stars, the label dot and the
// roll title (a hit: its place). The border tells the current frame and the
// selected ones. Every item's box is the cell plus half the 14 px gap on
// each side, so that boxes packed edge to edge leave the gaps between cells.
//
// Mouse presses, double clicks and tooltips come in through `editorEvent`
// and `helpEvent`; what they do is handed to the owner's actions.
#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <optional>

struct GridRow;

namespace GridCell {

constexpr int gap = 14;
constexpr int minimumWidth = 220;
constexpr int maximumWidth = 300;
constexpr int padding = 18;
constexpr int captionHeight = 47;
constexpr int starSize = 10;
constexpr int starStep = 12;

// The cell's size at a column width: the 4:3 picture and the caption.
QSize cellSize(int width);
// Inside an item's box: the cell.
QRect cellRect(const QRect& item);
QRect pictureRect(const QRect& cell);
// Caption rows.
QRect firstRow(const QRect& cell);
QRect secondRow(const QRect& cell);
// Star n (1–5) and the label dot.
QRect starRect(const QRect& cell, int star);
QRect labelDot(const QRect& cell);
// The warnings symbol at the end of the first row.
QRect warningsRect(const QRect& cell);
// The offline badge in the picture's top-trailing corner.
QRect offlineBadge(const QRect& cell);
// The star under a point of the cell; none off the stars.
std::optional<int> starAt(const QRect& cell, const QPoint& point);

// The help of the rating stars.
QString ratingHelp();

}  // namespace GridCell

class GridCellDelegate final : public QStyledItemDelegate {
    Q_OBJECT

  public:
    // What the cell's gestures do, by row; an empty action does nothing.
    struct Actions {
        std::function<void(int row, Qt::KeyboardModifiers modifiers)> click;
        std::function<void(int row)> open;
        std::function<void(int row, int star)> star;
        std::function<void(int row, const QPoint& globalPosition)> labelMenu;
        // A row was drawn (thumbnails are asked for rows on screen only).
        std::function<void(int row)> painted;
    };

    explicit GridCellDelegate(Actions actions, QObject* parent = nullptr);

    // The column width cells are laid out at.
    void setCellWidth(int width);
    int cellWidth() const { return cellWidth_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The help text at a point of an item: the stars, the label dot, the
    // warnings symbol, the offline badge, else the cell's own.
    static QString helpAt(const GridRow& row, const QRect& item, const QPoint& point);
    // Draws a cell into an item's box.
    static void paintCell(QPainter& painter, const QRect& item, const GridRow& row);

  private:
    Actions actions_;
    int cellWidth_ = GridCell::minimumWidth;
};
