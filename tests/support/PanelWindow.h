// The main window over a test fixture's store, made in a mode, with a panel
// layout of its own that shows the right-hand panel and the defaults the
// test gives (where the window keeps its mode).
#pragma once

#include <memory>

#include <QSettings>
#include <QTemporaryDir>

#include "app/shell/MainWindow.h"
#include "app/shell/StoreFilmstrip.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

struct PanelWindow {
    QTemporaryDir dir;
    QSettings layoutDefaults{dir.filePath(QStringLiteral("layout.conf")), QSettings::IniFormat};
    LayoutStore layout;
    std::unique_ptr<MainWindow> window;

    PanelWindow(StoreFixture& fixture, QSettings& defaults, AppMode mode)
        : layout(layoutDefaults, {}, fixture.dialogs) {
        PanelLayout shown = layout.current();
        shown.showInspector = true;
        layout.setCurrent(shown);
        RollStore& store = fixture.store();
        window = std::make_unique<MainWindow>(MainWindow::Parts{.store = store,
                                                                .layout = layout,
                                                                .defaults = defaults,
                                                                .clock = fixture.clock,
                                                                .catalogOpen = [] { return true; },
                                                                .catalogFolder = [] { return QString(); },
                                                                .frames = nullptr,
                                                                .filmstrip = storeFilmstripActions(store),
                                                                .selectAll = {}},
                                              mode, false);
    }
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    MainWindow* operator->() const { return window.get(); }
    MainWindow& operator*() const { return *window; }
};
