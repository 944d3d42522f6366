// The application's main window over the test fixture's store, in Edit,
// with a layout and defaults of its own, shown at 1440 × 900 and registered
// as the main window of the pictures.
#pragma once

#include <memory>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "app/harness/Screenshot.h"
#include "app/shell/MainWindow.h"
#include "app/widgets/LayoutStore.h"
#include "support/StoreFixture.h"

struct HarnessWindow {
    StoreFixture fixture;
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.conf")), QSettings::IniFormat};
    LayoutStore layout{defaults, {}, fixture.dialogs};
    std::unique_ptr<MainWindow> window;

    HarnessWindow() {
        window = std::make_unique<MainWindow>(
            MainWindow::Parts{
                .store = fixture.store(),
                .layout = layout,
                .defaults = defaults,
                .clock = fixture.clock,
                .catalogOpen = [] { return false; },
                .catalogFolder = [] { return QString(); },
                .frames = nullptr,
                .filmstrip = {},
                .selectAll = {},
            },
            AppMode::Edit, false);
        window->resize(MainWindow::defaultSize);
        window->move(100, 100);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the window was not exposed");
        Screenshot::setMainWindow(window.get());
    }
    ~HarnessWindow() {
        Screenshot::setMainWindow(nullptr);
        window.reset();
    }
    HarnessWindow(const HarnessWindow&) = delete;
    HarnessWindow& operator=(const HarnessWindow&) = delete;
};
