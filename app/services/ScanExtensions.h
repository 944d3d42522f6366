// The file extensions that count as scans: camera RAW formats and the
// raster formats of flatbeds and labs. A file is a scan when its extension,
// lower-cased, is one of them; its contents are not looked at.
#pragma once

#include <optional>

#include <QSet>
#include <QString>
#include <QStringView>

namespace ScanExtensions {

// The 29 lower-case extensions, without the dot.
const QSet<QString>& all();

// Whether a file name (or path) ends in a scan extension, in any letter case.
bool isScan(QStringView fileName);

// Whether a file name (or path) is a raster scan's (TIFF, JPEG or PNG), in
// any letter case: a flatbed's or a lab's, of any film.
bool isRaster(QStringView fileName);

// The lower-case extension of a camera RAW format no scan is read from
// (Sigma's X3F, the ".raw" of Kyocera, Leica and Panasonic cameras, and a
// few others), when the file name (or path) ends in one; nothing otherwise.
// Such a file is no scan, and the roll says why it is left out.
std::optional<QString> unreadRaw(QStringView fileName);

}  // namespace ScanExtensions
