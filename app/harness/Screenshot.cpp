#include "app/harness/Screenshot.h"

#include <utility>

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QWidget>

namespace {

// Behind a sheet the window is darkened by black at a quarter opacity.
const QColor sheetShade(0, 0, 0, 64);

QPointer<QWidget>& mainWindow() {
    static QPointer<QWidget> window;
    return window;
}

// The window's image in device pixels, its pixel ratio set back to 1 so that
// painting places it pixel for pixel.
QImage render(QWidget* window) {
    QImage image = window->grab().toImage();
    if (!image.isNull())
        image.setDevicePixelRatio(1);
    return image;
}

bool isPopup(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip;
}

// A window-modal dialog over a window, or a window flagged as a sheet.
bool isSheet(const QWidget* window) {
    if (window->windowType() == Qt::Sheet)
        return true;
    return qobject_cast<const QDialog*>(window) != nullptr && window->parentWidget() != nullptr &&
           window->windowModality() == Qt::WindowModal;
}

// The shown sheet whose parent lies in `window`.
QWidget* attachedSheet(const QWidget* window) {
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (candidate != window && candidate->isVisible() && isSheet(candidate) && candidate->parentWidget() &&
            candidate->parentWidget()->window() == window)
            return candidate;
    return nullptr;
}

// The shown popups, in the order of the application's window list.
QList<QWidget*> shownPopups() {
    QList<QWidget*> popups;
    for (QWidget* candidate : QApplication::topLevelWidgets())
        if (candidate->isVisible() && isPopup(candidate))
            popups.append(candidate);
    return popups;
}

// The window's image with the sheet and popups drawn over it; the plain
// image when nothing lies over it or the canvas cannot be made.
QImage composed(QWidget* window, const QImage& plain) {
    QWidget* sheet = attachedSheet(window);
    QList<QWidget*> overlays = shownPopups();
    if (!sheet && overlays.isEmpty())
        return plain;
    if (sheet)
        overlays.prepend(sheet);

    QImage canvas(plain.size(), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return plain;
    canvas.fill(Qt::transparent);
    const double scale = window->devicePixelRatioF();
    const QPoint origin = window->geometry().topLeft();
    {
        QPainter painter(&canvas);
        if (!painter.isActive())
            return plain;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QPoint(0, 0), plain);
        if (sheet)
            painter.fillRect(canvas.rect(), sheetShade);
        painter.setClipRect(canvas.rect());
        for (QWidget* overlay : std::as_const(overlays)) {
            const QImage image = render(overlay);
            if (image.isNull())
                continue;
            const QRect frame = overlay->geometry();
            const QRectF target((frame.x() - origin.x()) * scale, (frame.y() - origin.y()) * scale,
                                frame.width() * scale, frame.height() * scale);
            painter.drawImage(target, image, QRectF(image.rect()));
        }
    }
    return canvas;
}

}  // namespace

namespace Screenshot {

void setMainWindow(QWidget* window) { mainWindow() = window; }

bool save(QWidget* window, const QString& path) {
    if (!window)
        return false;
    const QImage plain = render(window);
    if (plain.isNull())
        return false;
    const QImage image = composed(window, plain);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG"))
        return false;
    return file.commit();
}

QWidget* keyWindow() {
    if (QWidget* window = mainWindow(); window && window->isVisible())
        return window;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !isPopup(window) && !isSheet(window))
            return window;
    return nullptr;
}

bool saveKeyWindow(const QString& path) {
    QWidget* window = keyWindow();
    return window != nullptr && save(window, path);
}

}  // namespace Screenshot
