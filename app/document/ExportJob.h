// One file an export writes, and why one frame was not exported.
#pragma once

#include <QString>

#include "client/records/Metadata.h"
#include "client/records/Settings.h"

// Built on the GUI thread and handed to the viewer lane. `confirmed` false:
// the scan file's own orientation is used instead of the settings' one.
struct ExportJob {
    QString url;
    CorvelCore::ConversionSettings settings;
    bool confirmed = false;
    QString out;
    CorvelCore::ExportMetadata metadata;
};

// `read`: the scan can't be opened or converted; `write`: the converted
// file can't be written. `file` is the scan's file name and `why` one
// sentence for the user; `source` is the scan's whole path, so that two
// scans of one name (found in different folders) are told apart.
struct ExportFailure {
    enum class Kind { read, write };
    Kind kind = Kind::read;
    QString file;
    QString why;
    QString source;

    static ExportFailure read(const QString& source, const QString& why);
    static ExportFailure write(const QString& source, const QString& why);
    friend bool operator==(const ExportFailure&, const ExportFailure&) = default;
};
