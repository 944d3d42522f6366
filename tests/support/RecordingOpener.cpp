/*
 * Notes requests in call order; `opens` decides what `open` answers.
 */
#include "support/RecordingOpener.h"

bool RecordingOpener::open(const QUrl& url) {
    opened << url;
    return opens;
}

void RecordingOpener::reveal(const QStringList& paths) { revealed.push_back(paths); }
