// The checks the self check must print, by group, in the order they come.
#pragma once

#include <QStringList>

inline const QStringList& selfTestExpected() {
    static const QStringList names = {
        // -- opening checks --
        "Edit opens on After, not the split view",
        "roll folder names read as code + place",
        "feedback always carries the app and OS versions, the computer's details only when asked (F-21)",
        "an empty roll's header: \"3 rolls inside\", \"1 roll inside\", \"No scans yet\", nothing while counting "
        "(F-22)",
        "a failed write reads in plain words",
        "another user's folder gets 'choose another folder', not 'choose it again'",
        // -- end of opening checks --
        // -- paste, undo and project checks --
        // -- end of paste, undo and project checks --
        // -- library self check --
        // -- end of library self check --
    };
    return names;
}
