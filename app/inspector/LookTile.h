// One tile of the Vane Looks grid: the frame's preview under a Look (black
// until the store has rendered it) in a rounded frame, outlined in the
// accent colour when it is the frame's Look, and the Look's name under it.
// Clicking it chooses its Look; the "None" tile stands for no Look.
#pragma once

#include <optional>

#include <QAbstractButton>
#include <QImage>

#include "client/records/Looks.h"

class LookTile : public QAbstractButton {
    Q_OBJECT

  public:
    static constexpr int previewHeight = 56;
    static constexpr int minimumWidth = 78;

    // `look` absent: the "None" tile.
    explicit LookTile(std::optional<CorvelCore::Look> look, QWidget* parent = nullptr);

    const std::optional<CorvelCore::Look>& look() const { return look_; }
    // The key of the tile's preview in the store's Look tiles: the Look's id,
    // "" for "None".
    QString key() const;

    // The preview as the view draws it (sRGB); a null image draws black.
    void setPreview(const QImage& image);
    const QImage& preview() const { return preview_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }

    // "Name: description", or "No Look: the conversion as is".
    static QString help(const std::optional<CorvelCore::Look>& look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The tile's height: the preview, 4 between, the caption.
    static int tileHeight();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::optional<CorvelCore::Look> look_;
    QImage preview_;
    bool selected_ = false;
};
