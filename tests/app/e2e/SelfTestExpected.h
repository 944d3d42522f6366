// The checks the self check must print, by group, in the order they come.
#pragma once

#include <QStringList>

inline const QStringList& selfTestExpected() {
    static const QStringList names = {
        // -- opening checks --
        // -- end of opening checks --
        // -- paste, undo and project checks --
        // -- end of paste, undo and project checks --
        // -- library self check --
        // -- end of library self check --
    };
    return names;
}
