/*
 * Trims by moving two indexes inwards and returns a view into the caller's characters, which must
 * outlive it.
 */
#include "app/services/Blanks.h"

namespace Blanks {

bool isBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmed(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    // Stops at `first`, so all-blank text gives an empty view.
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

}  // namespace Blanks
