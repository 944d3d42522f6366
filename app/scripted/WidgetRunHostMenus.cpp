// The run host's Select All and menu listing over the main window's menu
// bar.
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

#include "app/scripted/EditStepLines.h"
#include "app/scripted/WidgetRunHost.h"

using namespace Qt::StringLiterals;

namespace {

QMenuBar* menuBarOf(QWidget* window) {
    if (window == nullptr)
        return nullptr;
    if (auto* main = qobject_cast<QMainWindow*>(window))
        if (auto* bar = qobject_cast<QMenuBar*>(main->menuWidget()))
            return bar;
    return window->findChild<QMenuBar*>();
}

}  // namespace

bool WidgetRunHost::triggerSelectAll() {
    QAction* action = main_ ? main_->findChild<QAction*>(u"selectAll"_s) : nullptr;
    if (action == nullptr)
        return false;
    // Runs the action's handler before returning, as the menu item would.
    action->trigger();
    return true;
}

std::optional<QStringList> WidgetRunHost::menuListing() {
    const QMenuBar* bar = menuBarOf(main_);
    if (bar == nullptr)
        return std::nullopt;
    return EditStepLines::menuLines(bar->actions(), 0);
}
