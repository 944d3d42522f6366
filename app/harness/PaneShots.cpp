/*
 * Photographs the key window in a grid of sizes and panel arrangements. For each size the window
 * is placed once, then each arrangement is set, given time to settle, saved and reported. The run
 * is a coroutine, so the window can be destroyed while it sleeps; it is held by a QPointer and
 * tested again after the waits that come before further use. The layout store is held by reference
 * and has to outlive the run.
 */
#include "app/harness/PaneShots.h"

#include <chrono>
#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "app/harness/Screenshot.h"
#include "app/scripted/ReportLines.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/PanelLayout.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

constexpr auto settle = 1200ms;
constexpr auto settleAfterRestore = 800ms;

// The window at `size` (its content), centred on its screen.
void place(QWidget& window, QSize size) {
    window.resize(size);
    if (const QScreen* screen = window.screen()) {
        // Read after the resize and with the window's frame included, as move() places the frame's
        // corner. A 1200 × 800 frame on a free area of 1920 × 1040 at the origin lands at 360,
        // 120.
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

// The two panel flags, one change of the layout each.
void showPanels(LayoutStore& layout, bool sidebar, bool inspector) {
    PanelLayout next = layout.current();
    next.showSidebar = sidebar;
    layout.setCurrent(next);
    // Read again, so that the second change builds on what the store holds after the first.
    next = layout.current();
    next.showInspector = inspector;
    layout.setCurrent(next);
}

void note(const QString& text) {
    const QByteArray line = (text + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}

}  // namespace

namespace PaneShots {

QString fileName(AppMode mode, int width, const Arrangement& arrangement) {
    return u"%1-%2-%3.png"_s.arg(appModeName(mode).toLower())
        .arg(width)
        .arg(QString::fromUtf16(arrangement.name));
}

RunTask<> run(RunContext& run, LayoutStore& layout, AppMode mode, QString folder) {
    const QPointer<QWidget> window = Screenshot::keyWindow();
    if (!window)
        co_return;
    QDir().mkpath(folder);
    const QDir target(folder);
    for (const QSize size : sizes) {
        if (!window)
            co_return;
        place(*window, size);
        for (const Arrangement& arrangement : arrangements) {
            showPanels(layout, arrangement.showSidebar, arrangement.showInspector);
            co_await run.sleep(settle);
            if (!window)
                co_return;
            const QString path = target.filePath(fileName(mode, size.width(), arrangement));
            if (!Screenshot::save(window, path)) {
                note(u"PANESHOT could not write %1"_s.arg(QDir::toNativeSeparators(path)));
                continue;
            }
            // The reported size includes the title bar and borders, so it can be larger than the
            // content width in the file's name.
            const QRect frame = window->frameGeometry();
            ReportLines::print(u"PANESHOT %1 window %2x%3"_s.arg(QFileInfo(path).fileName())
                                   .arg(frame.width())
                                   .arg(frame.height()));
        }
    }
    if (!window)
        co_return;
    place(*window, restoredSize);
    showPanels(layout, true, true);
    co_await run.sleep(settleAfterRestore);
}

}  // namespace PaneShots
