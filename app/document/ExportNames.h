// How exported files are named: the safe form of a roll's name, the base
// name of one frame's file, the extension of a format, and the clash rule
// that gives every file of one export a name that replaces nothing.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include "app/document/StoreTypes.h"
#include "client/records/Basics.h"
#include "client/records/Metadata.h"

// "/" and ":" become "-", line breaks and control characters go, leading
// dots and spaces go; nothing left gives "Roll".
QString fileNameSafe(const QString& name);

// The output name without extension of the scan `file`: with "-positive"
// added under `positive` (unless the name ends so in any case, or the film
// is positive), the scan's own name under `original`, and the safe roll
// name with "_%02d" of the frame number under `rollFrame`.
QString exportBaseName(const QString& file, CorvelCore::FilmType filmType, int number, ExportNaming naming,
                       const QString& rollName);

// "jpg", "tif" or "png".
QString exportExtension(const CorvelCore::ExportFormat& format);

// `path` with " n" added to its name before the extension:
// "/x/a.jpg", 2 → "/x/a 2.jpg".
QString numberedPath(const QString& path, int n);

// Hands out the output files of one export in a folder: a name is refused
// when it is one of the roll's scans, was handed out already, or a file is
// there; then " 2", " 3" … are tried. Paths are compared lower-cased.
class ExportNamer {
  public:
    ExportNamer(QString folder, QString extension, const QStringList& sources);
    QString take(const QString& base);
    // How many names needed a number.
    int renamed() const { return renamed_; }

  private:
    static QString key(const QString& path);
    QString folder_;
    QString extension_;
    QSet<QString> sources_;
    QSet<QString> taken_;
    int renamed_ = 0;
};

// What an exported file says about itself.
CorvelCore::ExportMetadata exportMetadata(const QString& rollName, int number, int rating,
                                          const std::optional<QString>& label, const QStringList& tags,
                                          const std::optional<QString>& rollDate);
