/*
 * Copies an engine preview into an image tagged Display P3 and converts such images to sRGB for
 * the views.
 */
#include "app/document/DisplayImage.h"

#include <cstring>

#include <QColorSpace>

namespace DisplayImage {

QImage fromPreview(const CorvelCore::PreviewImage& preview) {
    const std::optional<std::span<const std::uint8_t>> pixels = preview.pixels();
    if (!pixels || preview.width == 0 || preview.height == 0)
        return {};
    QImage image(static_cast<int>(preview.width), static_cast<int>(preview.height), QImage::Format_RGBX8888);
    if (image.isNull())
        return {};
    // Source rows are packed without gaps: at a width of 100, row 2 starts at byte 800.
    const std::size_t row = std::size_t{preview.width} * 4;
    for (std::uint32_t y = 0; y < preview.height; ++y) {
        std::uint8_t* target = image.scanLine(static_cast<int>(y));
        std::memcpy(target, pixels->data() + row * y, row);
        // RGBX wants the padding byte at 255; whatever the engine left there
        // must not show.
        for (std::size_t x = 3; x < row; x += 4)
            target[x] = 0xff;
    }
    // This only labels the pixels and changes no values; forView() relies on the label to convert
    // them.
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    return image;
}

// A null image, one without a colour space and one already in sRGB come back unconverted.
QImage forView(const QImage& image) {
    if (image.isNull() || !image.colorSpace().isValid() || image.colorSpace() == QColorSpace(QColorSpace::SRgb))
        return image;
    return image.convertedToColorSpace(QColorSpace(QColorSpace::SRgb));
}

}  // namespace DisplayImage
