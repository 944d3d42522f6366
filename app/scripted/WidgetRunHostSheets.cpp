// The run host's sheets and lessons: the roll-details sheet the run
// presents itself, and the onboarding lesson it opens.
#include <QApplication>

#include "app/scripted/WidgetRunHost.h"
#include "app/sidebar/RollDetailsSheet.h"
#include "app/widgets/Training.h"

namespace {

// The first shown window that is not a sheet over another, in the
// application's order of windows.
QWidget* windowForSheet() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::Sheet || window->windowType() == Qt::Popup ||
            window->windowType() == Qt::ToolTip)
            continue;
        if (window->windowModality() == Qt::WindowModal && window->parentWidget())
            continue;
        return window;
    }
    return nullptr;
}

}  // namespace

bool WidgetRunHost::presentRollDetails(RollStore& store, const std::shared_ptr<Roll>& roll) {
    if (!roll)
        return false;
    // The main window first, as the application's window list puts it first.
    QWidget* window = main_ && main_->isVisible() ? main_.data() : windowForSheet();
    if (!window)
        return false;
    auto* sheet = new RollDetailsSheet(store, roll, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setFixedSize(rollDetailsSize);
    keepRollDetails(sheet);
    sheet->open();
    return true;
}

void WidgetRunHost::showLesson(TrainingFlow flow, int step) { Training::shared().show(flow, step); }
