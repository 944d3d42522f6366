#include "support/RecordingOpener.h"

void RecordingOpener::open(const QUrl& url) { opened << url; }

void RecordingOpener::reveal(const QStringList& paths) { revealed.push_back(paths); }
