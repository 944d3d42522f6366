// The application's logo mark, the bundled image ":/widgets/LogoMark.svg",
// drawn at a given height; its width follows the image's aspect ratio.
#pragma once

#include <QImage>
#include <QWidget>

class AppLogo : public QWidget {
    Q_OBJECT

public:
    static const QString asset;

    explicit AppLogo(int size, QWidget* parent = nullptr);

    int logoSize() const { return size_; }
    // The mark at a height (device pixels); a null image when the asset
    // cannot be read.
    static QImage image(int height);
    // The mark's width for a height.
    static int widthFor(int height);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
};
