// Live-view data as a Nikon camera sends it, for tests: a header with the
// picture's geometry on the sensor, then the JPEG; and a plain two-coloured
// picture to send.
#pragma once

#include <optional>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

inline QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

inline void put16be(QByteArray& out, int value) {
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

// Live-view data: a header with the geometry in sensor units (when `whole`
// is given), then the JPEG.
inline QByteArray liveData(const QImage& image, std::optional<QSize> whole = std::nullopt, QRect shown = {},
                    QRect focus = {}) {
    QByteArray header(64, '\0');
    if (whole) {
        QByteArray geometry;
        put16be(geometry, image.width());
        put16be(geometry, image.height());
        put16be(geometry, whole->width());
        put16be(geometry, whole->height());
        for (const QRect& r : {shown, focus}) {
            put16be(geometry, r.width());
            put16be(geometry, r.height());
            put16be(geometry, r.x() + r.width() / 2);
            put16be(geometry, r.y() + r.height() / 2);
        }
        header.replace(8, geometry.size(), geometry);
    }
    return header + jpegOf(image);
}

inline QImage frameImage(int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(180, 120, 60));
    for (int x = 0; x < width / 2; ++x)
        for (int y = 0; y < height; ++y)
            image.setPixelColor(x, y, QColor(60, 90, 200));
    return image;
}
