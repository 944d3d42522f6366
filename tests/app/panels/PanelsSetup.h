// A store showing a roll of tiny scans with the window's undo manager, for
// the adjustment panels, and small helpers that drive their controls as the
// user would.
#pragma once

#include <QAbstractButton>
#include <QTest>

#include "app/editing/EditingSetup.h"
#include "app/inspector/SettingRow.h"
#include "app/widgets/DoubleSlider.h"
#include "app/widgets/Segmented.h"

struct PanelsSetup {
    EditingSetup editing;
    RollStore& store = editing.store;
    UndoManager& undo = editing.undo;

    PanelsSetup() : editing(2) {}

    std::shared_ptr<Frame> frame() const { return store.frame(); }
    const CorvelCore::ConversionSettings& settings() const { return store.frame()->settings(); }
    // A settings change of its own undo step: the merge window closes before
    // and after.
    void change(const RollStore::SettingsChange& edit) {
        editing.advance(1000);
        store.update(edit);
        editing.advance(1000);
    }
};

// The user moves a row's slider to `value`.
inline void moveTo(SliderRow* row, float value) {
    emit row->slider()->valueEdited(value);
}

// The user double-clicks a row's value text.
inline void resetRow(SliderRow* row) {
    QTest::mouseDClick(row->valuePart(), Qt::LeftButton);
}

// The user clicks the segment of a choice that carries `value`.
inline void choose(Segmented* choice, const QVariant& value) {
    for (qsizetype i = 0; i < choice->options().size(); ++i)
        if (choice->options()[i].value == value)
            choice->segments()[i]->click();
}
