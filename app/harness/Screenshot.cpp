#include "app/harness/Screenshot.h"

#include <QApplication>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

namespace {

QPointer<QWidget>& mainWindow() {
    static QPointer<QWidget> window;
    return window;
}

}  // namespace

namespace Screenshot {

void setMainWindow(QWidget* window) { mainWindow() = window; }

bool save(QWidget* window, const QString& path) {
    if (!window)
        return false;
    const QImage image = window->grab().toImage();
    if (image.isNull())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}

bool saveKeyWindow(const QString& path) {
    if (QWidget* window = mainWindow(); window && window->isVisible())
        return save(window, path);
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !window->windowFlags().testFlag(Qt::Popup) &&
            !window->windowFlags().testFlag(Qt::Sheet))
            return save(window, path);
    return false;
}

}  // namespace Screenshot
