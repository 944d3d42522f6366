/*
 * Sorts file names by extension alone, against fixed sets of scans, of raster formats and of RAW
 * formats that aren't read. The tests share extensionOf, so they agree on letter case, paths and
 * names that start with a dot.
 */
#include "app/services/ScanExtensions.h"

using namespace Qt::StringLiterals;

namespace ScanExtensions {

const QSet<QString>& all() {
    static const QSet<QString> extensions{
        u"nef"_s, u"nrw"_s, u"dng"_s, u"cr2"_s, u"cr3"_s, u"crw"_s, u"arw"_s, u"srf"_s,
        u"sr2"_s, u"raf"_s, u"orf"_s, u"rw2"_s, u"rwl"_s, u"pef"_s, u"srw"_s, u"3fr"_s,
        u"fff"_s, u"iiq"_s, u"mos"_s, u"mef"_s, u"kdc"_s, u"dcr"_s, u"erf"_s, u"mrw"_s,
        u"tif"_s, u"tiff"_s, u"jpg"_s, u"jpeg"_s, u"png"_s,
    };
    return extensions;
}

namespace {

// The lower-cased extension; none without one: no dot in the last
// component, or the dot starts the name.
std::optional<QString> extensionOf(QStringView fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype slash = fileName.lastIndexOf(u'/');
    // In "/a/.nef" the dot is at 3 and the slash at 2, so 3 <= 3 gives none; in "a.b/c" the dot
    // comes before the slash. Without a slash, lastIndexOf gives -1, so ".nef" fails as 0 <= 0.
    if (dot < 0 || dot <= slash + 1)
        return std::nullopt;
    return fileName.mid(dot + 1).toString().toLower();
}

}  // namespace

bool isScan(QStringView fileName) {
    const std::optional<QString> extension = extensionOf(fileName);
    return extension && all().contains(*extension);
}

bool isRaster(QStringView fileName) {
    // These stand in all() too, so that a raster file is also a scan; a new raster format belongs
    // in both sets.
    static const QSet<QString> rasters{u"tif"_s, u"tiff"_s, u"jpg"_s, u"jpeg"_s, u"png"_s};
    const std::optional<QString> extension = extensionOf(fileName);
    return extension && rasters.contains(*extension);
}

std::optional<QString> unreadRaw(QStringView fileName) {
    // None of these is in all(), so a name can't be both a scan and an unread RAW.
    static const QSet<QString> unread{u"x3f"_s, u"raw"_s, u"rwz"_s, u"k25"_s, u"kc2"_s,
                                      u"dcs"_s, u"drf"_s, u"mdc"_s, u"bay"_s, u"cap"_s};
    std::optional<QString> extension = extensionOf(fileName);
    if (!extension || !unread.contains(*extension))
        return std::nullopt;
    return extension;
}

}  // namespace ScanExtensions
