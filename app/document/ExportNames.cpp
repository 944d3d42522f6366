/*
 * Works out what an exported file is called and what it says about itself. ExportNamer joins a
 * base name and an extension into a path that is free in its folder, and remembers each path it
 * hands out. One instance therefore has to serve a whole export: a second one would notice the
 * first one's names only once their files exist. The metadata is built apart from all this and
 * knows nothing of the final name.
 */
#include "app/document/ExportNames.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "app/services/AppConfig.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

bool dropped(char32_t c) {
    // U+2028 and U+2029 count as separators in Unicode, not as control characters, so the category
    // test below would let them through.
    if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
        return true;
    return QChar::category(c) == QChar::Other_Control;
}

}  // namespace

QString fileNameSafe(const QString& name) {
    QString replaced = name;
    replaced.replace(u'/', u'-').replace(u':', u'-');
    QString kept;
    // Walks whole code points, so a character outside the 16-bit range is judged and copied as one
    // and never split into its surrogates.
    for (const char32_t c : replaced.toUcs4())
        if (!dropped(c))
            kept.append(QString::fromUcs4(&c, 1));
    // Comes after the control characters are gone, so a dot behind one is still found to be
    // leading: a line break followed by ".a" ends as "a".
    qsizetype start = 0;
    while (start < kept.size() && (kept[start] == u'.' || kept[start] == u' '))
        ++start;
    kept = kept.mid(start);
    return kept.isEmpty() ? u"Roll"_s : kept;
}

QString exportBaseName(const QString& file, CorvelCore::FilmType filmType, int number, ExportNaming naming,
                       const QString& rollName) {
    const QString base = QFileInfo(file).completeBaseName();
    switch (naming) {
    case ExportNaming::positive:
        if (base.toLower().endsWith(u"-positive"_s) || filmType == CorvelCore::FilmType::positive)
            return base;
        return base + u"-positive"_s;
    case ExportNaming::original:
        return base;
    case ExportNaming::rollFrame:
        // Two digits are a minimum and longer numbers aren't cut: 7 gives "_07", 123 gives "_123".
        return fileNameSafe(rollName) + u'_' + QString::number(number).rightJustified(2, u'0');
    }
    return base;
}

QString exportExtension(const CorvelCore::ExportFormat& format) {
    if (std::holds_alternative<CorvelCore::ExportFormat::Jpeg>(format.value))
        return u"jpg"_s;
    if (std::holds_alternative<CorvelCore::ExportFormat::Tiff16>(format.value))
        return u"tif"_s;
    return u"png"_s;
}

ExportNamer::ExportNamer(QString folder, QString extension, const QStringList& sources)
    : folder_(std::move(folder)), extension_(std::move(extension)) {
    for (const QString& source : sources)
        sources_.insert(key(source));
}

QString ExportNamer::key(const QString& path) {
    // Lower-casing makes "A.jpg" and "a.jpg" clash even where the file system would keep both.
    // Symbolic links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
}

QString numberedPath(const QString& path, int n) {
    const QFileInfo file(path);
    const QString suffix = file.suffix();
    const QString stem = suffix.isEmpty() ? file.fileName() : file.completeBaseName();
    const QString name = stem + u' ' + QString::number(n) + (suffix.isEmpty() ? QString() : u'.' + suffix);
    return QDir(file.path()).filePath(name);
}

QString ExportNamer::take(const QString& base) {
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + u' ' + QString::number(n);
        const QString path = QDir(folder_).filePath(candidate + u'.' + extension_);
        const QString k = key(path);
        if (sources_.contains(k) || taken_.contains(k) || QFileInfo::exists(path))
            continue;
        // Recorded before any file is written, so the next frame with the same base moves on: "a",
        // then "a 2".
        taken_.insert(k);
        if (n >= 2)
            ++renamed_;
        return path;
    }
}

CorvelCore::ExportMetadata exportMetadata(const QString& rollName, int number, int rating,
                                          const std::optional<QString>& label, const QStringList& tags,
                                          const std::optional<QString>& rollDate) {
    CorvelCore::ExportMetadata metadata{};
    // A negative number becomes 0 first, as the unsigned cast would turn it into a huge one.
    metadata.description = CorvelCore::exportDescription(rollName.toStdString(),
                                                         static_cast<std::uint32_t>(std::max(number, 0)));
    metadata.software = (u"Orvane "_s + AppConfig::string(u"CFBundleShortVersionString")).toStdString();
    metadata.rating = static_cast<std::uint8_t>(std::clamp(rating, 0, 255));
    if (label && !label->isEmpty())
        metadata.label = (label->left(1).toUpper() + label->mid(1)).toStdString();
    for (const QString& tag : tags)
        metadata.keywords.push_back(tag.toStdString());
    if (rollDate)
        metadata.rollDate = rollDate->toStdString();
    return metadata;
}
