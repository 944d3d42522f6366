// The grid the Look tiles sit in: as many columns as fit at least 78 wide
// with 8 between them, each column as wide as the space allows, 10 between
// rows and 2 above and below. Its height follows its width.
#pragma once

#include <QList>
#include <QWidget>

class LookTile;

class LookTileGrid : public QWidget {
    Q_OBJECT

  public:
    explicit LookTileGrid(QWidget* parent = nullptr);

    // Replaces the tiles (the grid takes them as children; the old ones are
    // deleted).
    void setTiles(QList<LookTile*> tiles);
    const QList<LookTile*>& tiles() const { return tiles_; }

    // How many columns a grid `width` wide has.
    static int columns(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void place();

    QList<LookTile*> tiles_;
};
