/*
 * Places the tiles without a QLayout: place() sets each tile's geometry from the current width,
 * and runs after setTiles() and on each resize. heightForWidth() counts rows with the same
 * columns() as place(), so the height a parent layout reserves matches the rows that are laid out.
 */
#include "app/inspector/LookTileGrid.h"

#include "app/inspector/LookTile.h"

namespace {

constexpr int columnGap = 8;
constexpr int rowGap = 10;
constexpr int margin = 2;

}  // namespace

LookTileGrid::LookTileGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lookGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LookTileGrid::setTiles(QList<LookTile*> tiles) {
    qDeleteAll(tiles_);
    tiles_ = std::move(tiles);
    for (LookTile* tile : tiles_) {
        tile->setParent(this);
        tile->show();
    }
    place();
    updateGeometry();
}

int LookTileGrid::columns(int width) {
    // One gap is added to the width because the last column has none after it: 163 wide gives (163
    // + 8) / 86 = 1 column, 164 gives 2.
    return std::max(1, (width + columnGap) / (LookTile::minimumWidth + columnGap));
}

int LookTileGrid::heightForWidth(int width) const {
    const int count = static_cast<int>(tiles_.size());
    if (count == 0)
        return 2 * margin;
    const int perRow = columns(width);
    const int rows = (count + perRow - 1) / perRow;
    return 2 * margin + rows * LookTile::tileHeight() + (rows - 1) * rowGap;
}

QSize LookTileGrid::sizeHint() const {
    const int width = 3 * LookTile::minimumWidth + 2 * columnGap;
    return {width, heightForWidth(width)};
}

QSize LookTileGrid::minimumSizeHint() const { return {LookTile::minimumWidth, heightForWidth(LookTile::minimumWidth)}; }

void LookTileGrid::resizeEvent(QResizeEvent*) { place(); }

void LookTileGrid::place() {
    const int perRow = columns(width());
    const double columnWidth = double(width() - (perRow - 1) * columnGap) / perRow;
    const int height = LookTile::tileHeight();
    for (int i = 0; i < tiles_.size(); ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        // Both edges are rounded from exact positions, so rounding errors don't add up along a
        // row: at 201 wide the two columns of 96.5 run 0 to 97 and 105 to 201, ending flush with
        // the grid.
        const int left = qRound(column * (columnWidth + columnGap));
        const int right = qRound(column * (columnWidth + columnGap) + columnWidth);
        tiles_[i]->setGeometry(left, margin + row * (height + rowGap), right - left, height);
    }
}
