#include "app/scripted/WidgetRunHost.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScreen>

#include "app/harness/Screenshot.h"
#include "app/scripted/RunValues.h"
#include "app/shell/QuitWaiting.h"
#include "app/shell/SheetModality.h"
#include "app/viewer/PictureView.h"
#include "app/viewer/ViewerView.h"

using namespace Qt::StringLiterals;

namespace {

// The largest client area a run gives the window offscreen, where the
// screen is only nominal (800 × 600 unless configured) and a picture of the
// window may be larger than it.
constexpr QSize largestOffscreen{8192, 8192};

bool ordinary(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type != Qt::Sheet && type != Qt::Popup && type != Qt::ToolTip && type != Qt::Drawer;
}

// Ends a dialog as its Cancel button would; closes any other window.
void dismiss(QWidget* window) {
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

}  // namespace

WidgetRunHost::WidgetRunHost(QWidget* mainWindow) : main_(mainWindow) {}

QWidget* WidgetRunHost::mainWindow() const {
    if (main_ && main_->isVisible())
        return main_;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && ordinary(window) && window->windowModality() == Qt::NonModal &&
            window->objectName() != u"settingsWindow")
            return window;
    return nullptr;
}

bool WidgetRunHost::resizeMainWindow(double width, double height) {
    QWidget* window = mainWindow();
    if (!window)
        return false;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), window->size());
    const bool offscreen = QGuiApplication::platformName() == u"offscreen";
    const QSize bound = offscreen ? largestOffscreen : available.size();
    const std::optional<QSize> size = RunValues::windowSize(width, height, window->minimumSize(), bound);
    if (!size)
        return true;
    window->resize(*size);
    QRect frame = window->frameGeometry();
    frame.moveCenter(available.center());
    window->move(frame.topLeft());
    return true;
}

bool WidgetRunHost::openSettings() {
    QAction* action = main_ ? main_->findChild<QAction*>(u"settings"_s) : nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (action)
            break;
        action = window->findChild<QAction*>(u"settings"_s);
    }
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

bool WidgetRunHost::findSettingsWindow() {
    settings_ = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != main_ && window->isVisible() && ordinary(window) && window->objectName() == u"settingsWindow") {
            settings_ = window;
            return true;
        }
    return false;
}

void WidgetRunHost::raiseSettingsWindow() {
    if (!settings_)
        return;
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
}

RunHost::WindowLook WidgetRunHost::settingsLook() {
    if (!settings_)
        return {};
    settings_->repaint();
    // The application draws its own colours; their ground tells the theme.
    const bool dark = settings_->palette().color(QPalette::Window).lightness() < 128;
    return WindowLook{dark ? u"dark"_s : u"light"_s, QSizeF(settings_->frameGeometry().size())};
}

bool WidgetRunHost::saveSettingsPicture(const QString& path) { return Screenshot::save(settings_, path); }

bool WidgetRunHost::saveKeyWindowPicture(const QString& path) { return Screenshot::saveKeyWindow(path); }

std::optional<RunHost::ViewerLook> WidgetRunHost::viewerLook() {
    const ViewerView* viewer = main_ ? main_->findChild<ViewerView*>(u"viewer"_s) : nullptr;
    if (!viewer)
        return std::nullopt;
    const PictureView* picture = viewer->picture();
    return ViewerLook{picture->shownAfter(), QSizeF(picture->size()), picture->devicePixelRatioF()};
}

void WidgetRunHost::dismissRollDetails() {
    if (rollDetails_)
        dismiss(rollDetails_);
    rollDetails_ = nullptr;
}

void WidgetRunHost::closeSheets() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowModality() == Qt::WindowModal)
            dismiss(window);
}

void WidgetRunHost::closeModal() {
    if (QWidget* modal = QApplication::activeModalWidget())
        dismiss(modal);
    // The dialogs over the main window don't block it as Qt's modal ones
    // do: the question of a panel, say, is found by the window it is over.
    if (main_)
        SheetModality::dismissSheets(*main_);
}

bool WidgetRunHost::closeWindows() {
    // A run's end waits for no other program's lock: what that lock keeps
    // out is kept beside the catalogue for the next launch.
    QuitWaiting::letGo(main_.data());
    QApplication::closeAllWindows();
    return !(main_ && main_->isVisible());
}

void WidgetRunHost::quitApplication(int status) {
    status_ = status;
    QCoreApplication::exit(status);
}
