// An inspector over a store showing a roll of tiny scans, with the window's
// undo manager, a layout store and defaults of its own.
#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

#include "app/editing/EditingSetup.h"
#include "app/inspector/InspectorView.h"
#include "app/widgets/LayoutStore.h"

Q_DECLARE_METATYPE(CorvelCore::FilmType)
Q_DECLARE_METATYPE(CorvelCore::BalanceMode)

struct InspectorSetup {
    EditingSetup editing;
    RollStore& store = editing.store;
    UndoManager& undo = editing.undo;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.conf")), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, editing.fixture.dialogs};
    std::unique_ptr<InspectorView> view = std::make_unique<InspectorView>(store, layout, defaults);

    explicit InspectorSetup(int frames = 2) : editing(frames) {
        view->resize(320, 2400);
        view->show();
    }

    // Opens every section, so that their controls take clicks and keys.
    void openAll() {
        for (const QString& key : InspectorView::sectionKeys()) layout.setSection(key, true);
    }
    std::shared_ptr<Frame> frame() const { return store.frame(); }
    const CorvelCore::ConversionSettings& settings() const { return store.frame()->settings(); }
    // A settings change of its own undo step: the merge window closes first.
    void change(const RollStore::SettingsChange& edit) {
        editing.advance(1000);
        store.update(edit);
        editing.advance(1000);
    }
    template <class Section>
    Section* section(const QString& key) const {
        return qobject_cast<Section*>(view->section(key));
    }
};
