// The checks the self check must print, by group, in the order they come.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include "ReportParser.h"

// The All Photos timing may fail on a loaded test machine.
inline Allowance selfTestTimingAllowance() {
    return {QRegularExpression(QStringLiteral("SELFTEST FAIL All Photos \\(\\d+ photos\\) shows in \\d+ ms, the roll "
                                              "comes back in \\d+ ms")),
            QStringLiteral("times are judged by benchmarks: bench/all_photos_bench measures the same two durations "
                           "over a catalogue of 5,000 photos")};
}

// What a self-check run may print on standard error, with why.
inline QList<Allowance> selfTestAllowedErrors() {
    return {{QRegularExpression(QStringLiteral("orvane\\.catalog: Couldn't save a self-test change: .*")),
             QStringLiteral("the catalogue-write check makes a write fail as on a full disk, and every catalogue "
                            "failure is logged")}};
}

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
        QStringLiteral("every menu shortcut is in Shortcuts.json"),
        QStringLiteral("and every one it lists is in the menus"),
        QStringLiteral("its ids are unique"),
        QStringLiteral("no two menu items share a shortcut"),
        QStringLiteral("the View menu names the views Before/After Split, After and Before (F-22)"),
        // The build the tests run has no website configured.
        QStringLiteral("Help's website items follow ORVANE_WEBSITE_URL (none, hidden)"),
        QStringLiteral("Apply this frame's settings to the roll asks first"),
        QStringLiteral("crash reports are redacted"),
        QStringLiteral("the last mode is reopened (never one not built yet)"),
        // -- end of menu, shortcut, help and privacy checks --
        // -- roll lock, analysis and contrast checks --
        QStringLiteral("Analyze Roll agrees and locks"),
        QStringLiteral("Analyze Roll leaves Edited as it was, as the Edited view's help says (O-19)"),
        QStringLiteral("and one undo step puts every frame back"),
        QStringLiteral("a frame the roll's contrast whitens by a point or more of it is named; less isn't (C-4)"),
        // -- end of roll lock, analysis and contrast checks --
        // -- export checks --
        QStringLiteral("a second export is refused while one runs"),
        QStringLiteral("and the first writes its one file"),
        QStringLiteral("an export that can't write says why, what to do, and offers another folder"),
        QStringLiteral("and exporting it to another folder works"),
        QStringLiteral("disk full, no permission and unreadable RAWs are told apart"),
        QStringLiteral("export can take the selected frames, or the ones the filter shows"),
        // -- end of export checks --
        // -- library browsing checks --
        QStringLiteral("a folder of rolls is offered, not made an empty roll"),
        QStringLiteral("Add Rolls Inside opens the roll inside"),
        QStringLiteral("a search is a roll of the photos found"),
        QStringLiteral("clearing the search brings the roll back where it was"),
        QStringLiteral("in All Photos a click selects and an arrow steps, Info's frame with them"),
        QStringLiteral("rating and label keys act on the selection"),
        QStringLiteral("and are saved: the photos' own roll has them"),
        // -- end of library browsing checks --
        // -- pressure checks --
        QStringLiteral("Feedback: after the hand-off the sheet says the report is on the clipboard, and the address "
                       "(F-1)"),
        QStringLiteral("export: an unreadable scan reads as the scan's problem, not the folder's (S-4)"),
        QStringLiteral("an unopened mixed roll reads Mixed, with no film type (S-5)"),
        // The roll has 5 frames and its folder's name is found in no other photo.
        QStringLiteral("a tag chip finds only that tag's photos (1); typing the word finds the roll (5) (O-3)"),
        QStringLiteral("the eyedropper is put down on B&W: made B&W, or moving to a B&W frame (H-9)"),
        QStringLiteral("White Balance names a process 2 slide Auto balance, a process 3 one As shot (S-7)"),
        QStringLiteral("a chosen library folder is kept as a bookmark and read back through it (F-7)"),
        // Passes only for a user who may not write in /usr; the kit runs the program as uid 65534.
        QStringLiteral("Rename says a read-only folder is read-only before renaming (O-17)"),
        QStringLiteral("opening a folder that isn't there says so and adds no roll (F-25)"),
        QStringLiteral("a preset that can't be read is refused, nothing added (C-10)"),
        QStringLiteral("icon buttons are named for screen readers (F-8)"),
        // -- end of pressure checks --
        // -- polish checks --
        QStringLiteral("Info names the film base in words, the numbers folded away (F-23)"),
        // The date as the C locale of the end-to-end runs writes it.
        QStringLiteral("a SilverFast date reads as a date (Feb 26, 2025, 09:02:46) (S-11)"),
        QStringLiteral("a training callout is announced with its lesson, step and words (F-8)"),
        QStringLiteral("the color switch reads On with every process 2+ frame locked, names the older frame, and "
                       "leaves it alone (C-8)"),
        // The roll has its report from the roll-analysis checks: colour
        // negatives and black and white.
        QStringLiteral("Analyze Roll counts the film types it measured (2 of 2) (F-17)"),
        QStringLiteral("the exposure chart shows only when a frame got a correction (H-13, S-14)"),
        QStringLiteral("a new capture is numbered after the highest frame number, not the count (C-13)"),
        // With the developer's own catalogue folder, as the end-to-end runs have it.
        QStringLiteral("a built-in Look imported again is the built-in; a changed copy and two of one name are each "
                       "kept (yyyyyy) (C-16)"),
        QStringLiteral("removing one of two imported Looks that share an id keeps the other's file (C-16): "
                       "[\"Dup B\"]"),
        // -- end of polish checks --
    };
    return names;
}
