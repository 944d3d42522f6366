// The texts that end an export: the notice of a run without failures and
// the report of a run with some.
#pragma once

#include <vector>

#include <QString>

#include "app/document/ExportJob.h"

// "Exported 3 frames", with " (1 given a new name so nothing was replaced)"
// when names needed a number.
QString exportNotice(int jobs, int renamed);

// The write paragraph (what couldn't be written, with advice for the
// folder), then the read paragraph (what couldn't be read, with advice for
// the files); each lists at most 8 lines, then "…".
QString exportReportText(const std::vector<ExportFailure>& failures, int total, const QString& folder);
