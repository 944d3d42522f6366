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
        QStringLiteral("edit applied"),
        QStringLiteral("paste keeps each frame's rotation and film type"),
        QStringLiteral("paste exposure"),
        QStringLiteral("paste keeps per-frame base"),
        QStringLiteral("undo paste"),
        QStringLiteral("undo edit (one step for the burst)"),
        QStringLiteral("redo edit"),
        QStringLiteral("quick undo undoes the edit just made"),
        QStringLiteral("and redo brings it back"),
        QStringLiteral("project edit shows in the roll"),
        QStringLiteral("and isn't overwritten by the roll"),
        // -- end of paste, undo and project checks --
        // -- library self check --
        QStringLiteral("a roll's date comes from a folder it's in or Roll Details, never the copy's creation date "
                       "in exports (O-12)"),
        QStringLiteral("Add All Rolls finds a roll 6 levels down and says when folders were left unread (O-9)"),
        QStringLiteral("a roll inside a roll, and rolls sharing a name, say where they are (O-18): "
                       "in 25-031_lake_mp_hp5, in Trip A"),
        QStringLiteral("the roll list, the Library header and Info show one name: "
                       "25-028_cayman_mp_portra400, Detroit at night (O-18)"),
        QStringLiteral("a capture is numbered after the roll's highest frame number (C-13): goldcap_008"),
        // With the developer's own catalogue folder, as the end-to-end runs have it.
        QStringLiteral("importing a built-in Look adds nothing; a changed copy gets its own id and name (C-16)"),
        // -- end of library self check --
        // -- stepping, view and catalogue-write checks --
        QStringLiteral("fast stepping ends on the last frame, loaded"),
        QStringLiteral("Before/After back on shows the new frame's Before"),
        QStringLiteral("a view picked in Edit stays from frame to frame; back in Edit it opens on After, divider centered"),
        QStringLiteral("the split's divider reaches both edges of the photo"),
        QStringLiteral("undo after Rename changes the frame on screen and the catalog"),
        QStringLiteral("and redo"),
        QStringLiteral("a failed catalog write is shown, with what to do when the disk is full"),
        QStringLiteral("Auto Convert keeps the film base, crop and straighten"),
        // -- end of stepping, view and catalogue-write checks --
        // -- conversion-default, crop, paste and sync checks --
        QStringLiteral("new frames are on process 3 and crop to the picture inside the rebate (frame_01.tif)"),
        QStringLiteral("a slide's Auto balance is Slide Color, not an advanced change"),
        QStringLiteral("Apply Crop gives the selected frames this crop and straighten, nothing else"),
        QStringLiteral("and one undo step takes it back"),
        QStringLiteral("with one frame selected it asks before the whole roll"),
        QStringLiteral("Paste Settings… with only Tone ticked changes tone and nothing else"),
        QStringLiteral("and one undo takes the paste back"),
        QStringLiteral("Sync Settings… with Color unticked leaves color alone and syncs the rest"),
        QStringLiteral("and one undo restores every synced frame"),
        QStringLiteral("Sync Settings… remembers the last choice, apart from Paste Settings…'s"),
        // -- end of conversion-default, crop, paste and sync checks --
        // -- edited-state checks --
        QStringLiteral("a look the app saved and a rating don't make a frame edited"),
        QStringLiteral("a paste does (catalog and Edited count)"),
        QStringLiteral("and undoing it makes the frame unedited again"),
        // -- end of edited-state checks --
        // -- menu, shortcut, help and privacy checks --
        // -- end of menu, shortcut, help and privacy checks --
        // -- roll lock, analysis and contrast checks --
        // -- end of roll lock, analysis and contrast checks --
        // -- export checks --
        // -- end of export checks --
        // -- library browsing checks --
        // -- end of library browsing checks --
        // -- pressure checks --
        // -- end of pressure checks --
        // -- polish checks --
        // -- end of polish checks --
    };
    return names;
}
