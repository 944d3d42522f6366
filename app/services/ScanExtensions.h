// The file extensions that count as scans: camera RAW formats and the
// raster formats of flatbeds and labs. A file is a scan when its extension,
// lower-cased, is one of them; its contents are not looked at.
#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

namespace ScanExtensions {

// The 29 lower-case extensions, without the dot.
const QSet<QString>& all();

// Whether a file name (or path) ends in a scan extension, in any letter case.
bool isScan(QStringView fileName);

}  // namespace ScanExtensions
