#include "app/widgets/Symbols.h"

#include <algorithm>
#include <utility>

#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStandardPaths>

#include "app/widgets/SymbolDrawings.h"

using namespace Qt::StringLiterals;

namespace Symbols {

namespace {

const QHash<QString, QString>& table() {
    static const QHash<QString, QString> names{
        {u"chevron.right"_s, u"pan-end-symbolic"_s},
        {u"chevron.down"_s, u"pan-down-symbolic"_s},
        {u"chevron.left"_s, u"pan-start-symbolic"_s},
        {u"star"_s, u"non-starred-symbolic"_s},
        {u"star.fill"_s, u"starred-symbolic"_s},
        {u"exclamationmark.triangle"_s, u"dialog-warning-symbolic"_s},
        {u"externaldrive.badge.xmark"_s, u"drive-harddisk-symbolic"_s},
        {u"rectangle.split.2x1"_s, u"view-dual-symbolic"_s},
        {u"photo"_s, u"image-x-generic-symbolic"_s},
        {u"film"_s, u"video-x-generic-symbolic"_s},
        {u"rotate.left"_s, u"object-rotate-left-symbolic"_s},
        {u"rotate.right"_s, u"object-rotate-right-symbolic"_s},
        {u"arrow.left.and.right.righttriangle.left.righttriangle.right"_s, u"object-flip-horizontal-symbolic"_s},
        {u"folder"_s, u"folder-symbolic"_s},
        {u"folder.badge.plus"_s, u"folder-new-symbolic"_s},
        {u"square.and.arrow.up"_s, u"document-send-symbolic"_s},
        {u"square.and.arrow.down"_s, u"document-save-symbolic"_s},
        {u"sidebar.left"_s, u"sidebar-show-symbolic"_s},
        {u"sidebar.right"_s, u"sidebar-show-right-symbolic"_s},
        {u"camera"_s, u"camera-photo-symbolic"_s},
        {u"magnifyingglass"_s, u"system-search-symbolic"_s},
        {u"xmark"_s, u"window-close-symbolic"_s},
        {u"plus"_s, u"list-add-symbolic"_s},
        {u"minus"_s, u"list-remove-symbolic"_s},
        {u"trash"_s, u"user-trash-symbolic"_s},
        {u"gearshape"_s, u"emblem-system-symbolic"_s},
        {u"arrow.uturn.backward"_s, u"edit-undo-symbolic"_s},
        {u"arrow.uturn.forward"_s, u"edit-redo-symbolic"_s},
        {u"plus.magnifyingglass"_s, u"zoom-in-symbolic"_s},
        {u"minus.magnifyingglass"_s, u"zoom-out-symbolic"_s},
        {u"square.grid.2x2"_s, u"view-grid-symbolic"_s},
        {u"slider.horizontal.3"_s, u"document-edit-symbolic"_s},
        {u"rectangle.stack"_s, u"edit-copy-symbolic"_s},
        {u"printer"_s, u"printer-symbolic"_s},
        // The library grid's empty views and marks.
        {u"film.stack"_s, u"video-x-generic-symbolic"_s},
        {u"photo.on.rectangle"_s, u"image-x-generic-symbolic"_s},
        {u"externaldrive.badge.exclamationmark"_s, u"drive-harddisk-symbolic"_s},
        {u"camera.on.rectangle"_s, u"camera-photo-symbolic"_s},
        {u"exclamationmark.triangle.fill"_s, u"dialog-warning-symbolic"_s},
        {u"ellipsis.circle"_s, u"view-more-horizontal-symbolic"_s},
        // The Crop and Heal tabs.
        {u"bandage"_s, u"edit-clear-symbolic"_s},
        {u"eye"_s, u"view-reveal-symbolic"_s},
        {u"eye.slash"_s, u"view-conceal-symbolic"_s},
        {u"ellipsis"_s, u"view-more-horizontal-symbolic"_s},
        {u"xmark.circle"_s, u"edit-clear-symbolic"_s},
        {u"rectangle"_s, u"view-paged-symbolic"_s},
        {u"rectangle.portrait"_s, u"x-office-document-symbolic"_s},
        {u"sparkle.magnifyingglass"_s, u"edit-find-symbolic"_s},
        {u"eyedropper"_s, u"color-select-symbolic"_s},
        {u"checkmark"_s, u"object-select-symbolic"_s},
        {u"clock"_s, u"document-open-recent-symbolic"_s},
        {u"doc.on.clipboard"_s, u"edit-paste-symbolic"_s},
        // The export sheet's summary and the roll rows' film types.
        {u"doc"_s, u"text-x-generic-symbolic"_s},
        {u"arrow.up.left.and.arrow.down.right"_s, u"view-fullscreen-symbolic"_s},
        {u"textformat"_s, u"format-text-rich-symbolic"_s},
        {u"square.on.square"_s, u"edit-copy-symbolic"_s},
        {u"arrow.up.and.down"_s, u"object-flip-vertical-symbolic"_s},
        // The library grid header.
        {u"xmark.circle.fill"_s, u"edit-clear-symbolic"_s},
        {u"rectangle.grid.3x2"_s, u"view-app-grid-symbolic"_s},
        // The History tab's marks and its Restore button.
        {u"tag.fill"_s, u"user-bookmarks-symbolic"_s},
        {u"circle"_s, u"radio-symbolic"_s},
        {u"circle.fill"_s, u"media-record-symbolic"_s},
        {u"clock.arrow.circlepath"_s, u"document-revert-symbolic"_s},
        // The first-run setup.
        {u"scanner"_s, u"scanner-symbolic"_s},
        {u"circle.hexagongrid"_s, u"preferences-color-symbolic"_s},
        {u"lock"_s, u"changes-prevent-symbolic"_s},
        {u"arrow.right"_s, u"go-next-symbolic"_s},
        // The settings window's panes.
        {u"keyboard"_s, u"input-keyboard-symbolic"_s},
        {u"arrow.down.circle"_s, u"software-update-available-symbolic"_s},
        // The sidebar's smart folders and folder locations.
        {u"gearshape.fill"_s, u"preferences-system-symbolic"_s},
        {u"internaldrive"_s, u"drive-harddisk-symbolic"_s},
        {u"externaldrive"_s, u"drive-removable-media-symbolic"_s},
        // Capture: the shutter, live view and its note.
        {u"camera.fill"_s, u"camera-photo-symbolic"_s},
        {u"sdcard"_s, u"media-flash-symbolic"_s},
        {u"info.circle"_s, u"dialog-information-symbolic"_s},
        {u"play.fill"_s, u"media-playback-start-symbolic"_s},
        {u"pause.fill"_s, u"media-playback-pause-symbolic"_s},
        {u"video"_s, u"camera-video-symbolic"_s},
        {u"video.slash"_s, u"camera-disabled-symbolic"_s},
    };
    return names;
}

// Says once per symbol, on standard error, that a view names a symbol
// neither the theme nor the registry has a picture for: the developer sees
// it, and the end-to-end runs fail on it.
void warnOnce(QStringView symbol) {
    static QSet<QString> told;  // GUI thread only, as every pixmap
    if (told.contains(symbol.toString()))
        return;
    told.insert(symbol.toString());
    qWarning("No picture for the symbol \"%s\": it shows as a framed dot.", qPrintable(symbol.toString()));
}

// The symbol as a mask: the theme's icon, else the registry's drawing.
QPixmap mask(QStringView symbol, int pixelSize, qreal dpr) {
    if (const std::optional<QString> name = themeName(symbol); name && QIcon::hasThemeIcon(*name)) {
        QPixmap themed = QIcon::fromTheme(*name).pixmap(QSize(pixelSize, pixelSize), dpr);
        if (!themed.isNull())
            return themed;
    }
    QPixmap drawn(QSize(pixelSize, pixelSize) * dpr);
    drawn.setDevicePixelRatio(dpr);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    if (!SymbolDrawings::draw(painter, QRectF(0, 0, pixelSize, pixelSize), symbol)) {
        SymbolDrawings::placeholder(painter, QRectF(0, 0, pixelSize, pixelSize));
        warnOnce(symbol);
    }
    return drawn;
}

class TintedEngine final : public QIconEngine {
public:
    TintedEngine(QString symbol, QColor colour) : symbol_(std::move(symbol)), colour_(std::move(colour)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        const int side = std::min(rect.width(), rect.height());
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QColor colour = colour_;
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.4F);
        const QPixmap tinted = Symbols::pixmap(symbol_, side, colour, dpr);
        const QRect square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        painter->drawPixmap(square, tinted);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return result;
    }

    QIconEngine* clone() const override { return new TintedEngine(symbol_, colour_); }
    QString key() const override { return u"orvane-symbol"_s; }
    QString iconName() override { return symbol_; }

private:
    QString symbol_;
    QColor colour_;
};

}  // namespace

QString iconTheme() { return u"Adwaita"_s; }

void useIconTheme() {
    // Platforms without a desktop theme (offscreen, bare X servers) search
    // only Qt's resources: add the desktop's icon folders.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, u"icons"_s, QStandardPaths::LocateDirectory))
        if (!paths.contains(folder))
            paths << folder;
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(iconTheme());
}

std::optional<QString> themeName(QStringView symbol) {
    const auto found = table().constFind(symbol.toString());
    if (found == table().constEnd())
        return std::nullopt;
    return *found;
}

bool hasPicture(QStringView symbol) {
    if (inTheme(symbol))
        return true;
    QImage scratch(16, 16, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    return SymbolDrawings::draw(painter, QRectF(0, 0, 16, 16), symbol);
}

bool inTheme(QStringView symbol) {
    const std::optional<QString> name = themeName(symbol);
    return name && QIcon::hasThemeIcon(*name);
}

QIcon icon(QStringView symbol, const QColor& colour) {
    return QIcon(new TintedEngine(symbol.toString(), colour));
}

QPixmap pixmap(QStringView symbol, int pixelSize, const QColor& colour, qreal devicePixelRatio) {
    QPixmap result = mask(symbol, pixelSize, devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(), QSizeF(result.size()) / devicePixelRatio), colour);
    return result;
}


}  // namespace Symbols
