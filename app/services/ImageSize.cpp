/*
 * Gives an image's size in megapixels. The file's suffix picks the reader: Qt goes first for the
 * listed formats, with exiv2 as its fallback, and any other suffix goes straight to exiv2.
 */
#include "app/services/ImageSize.h"

#include <mutex>

#include <QFileInfo>
#include <QImageReader>
#include <QSize>

#include <exiv2/exiv2.hpp>

namespace {

double fromSize(long long width, long long height) {
    if (width <= 0 || height <= 0)
        return 0;
    // Both sides become double before they are multiplied: 6000 × 4000 gives 24.0.
    return static_cast<double>(width) * static_cast<double>(height) / 1'000'000.0;
}

double rawMegapixels(const QString& path) {
    static std::once_flag quiet;
    // The log level is exiv2's global setting, so it is set once, before the first open, even when
    // several threads arrive together.
    std::call_once(quiet, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
    try {
        const Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
        if (image.get() == nullptr)
            return 0;
        image->readMetadata();
        return fromSize(image->pixelWidth(), image->pixelHeight());
    } catch (...) {
        return 0;
    }
}

}  // namespace

double megapixels(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"tif" || suffix == u"tiff" || suffix == u"png" || suffix == u"jpg" || suffix == u"jpeg") {
        QImageReader reader(path);
        const QSize size = reader.size();
        // Without an image reader for the format, exiv2 reads the header.
        return size.isValid() ? fromSize(size.width(), size.height()) : rawMegapixels(path);
    }
    return rawMegapixels(path);
}
