// When a preset name is no name: empty, or spaces and tabs only. Names are
// kept as typed otherwise, blanks at their ends included.
#pragma once

#include <QString>

inline bool blankPresetName(const QString& name) {
    for (const QChar c : name)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}
