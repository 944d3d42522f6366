#include "app/widgets/Symbols.h"

#include <cmath>
#include <numbers>

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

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
        {u"ruler"_s, u"tool-measure-symbolic"_s},
        {u"rectangle"_s, u"view-paged-symbolic"_s},
        {u"rectangle.portrait"_s, u"x-office-document-symbolic"_s},
        {u"sparkle.magnifyingglass"_s, u"edit-find-symbolic"_s},
        {u"arrow.up.and.down"_s, u"object-flip-vertical-symbolic"_s},
        // The library grid header.
        {u"tag"_s, u"tag-symbolic"_s},
        {u"xmark.circle.fill"_s, u"edit-clear-symbolic"_s},
        {u"rectangle.grid.3x2"_s, u"view-app-grid-symbolic"_s},
        {u"line.3.horizontal.decrease"_s, u"view-list-symbolic"_s},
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
    drawFallback(painter, QRectF(0, 0, pixelSize, pixelSize), symbol, Qt::black);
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

QPolygonF starPolygon(const QRectF& r) {
    QPolygonF star;
    const QPointF c = r.center() + QPointF(0, r.height() * 0.04);
    const double outer = r.width() * 0.48;
    const double inner = outer * 0.42;
    for (int i = 0; i < 10; ++i) {
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        star << c + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    }
    return star;
}

void arrowArc(QPainter& p, const QRectF& r, bool left) {
    const QRectF circle = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
    p.drawArc(circle, left ? 90 * 16 : 0, 270 * 16);
    const QPointF tip = left ? QPointF(circle.center().x(), circle.top()) : QPointF(circle.right(), circle.center().y());
    const double s = r.width() * 0.14;
    QPolygonF head;
    if (left)
        head << tip + QPointF(-s, 0) << tip + QPointF(s * 0.6, -s) << tip + QPointF(s * 0.6, s);
    else
        head << tip + QPointF(0, -s) << tip + QPointF(-s, s * 0.6) << tip + QPointF(s, s * 0.6);
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
}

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

void drawFallback(QPainter& painter, const QRectF& square, QStringView symbol, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = square.adjusted(square.width() * 0.06, square.height() * 0.06, -square.width() * 0.06,
                                     -square.height() * 0.06);
    const double w = r.width();
    QPen pen(colour, std::max(1.0, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (symbol == u"star" || symbol == u"star.fill") {
        if (symbol == u"star.fill")
            painter.setBrush(colour);
        painter.drawPolygon(starPolygon(r));
    } else if (symbol == u"exclamationmark.triangle") {
        QPolygonF triangle;
        triangle << QPointF(r.center().x(), r.top()) << r.bottomRight() << r.bottomLeft();
        painter.drawPolygon(triangle);
        painter.drawLine(QPointF(r.center().x(), r.top() + w * 0.35), QPointF(r.center().x(), r.top() + w * 0.68));
        painter.drawPoint(QPointF(r.center().x(), r.top() + w * 0.84));
    } else if (symbol == u"externaldrive.badge.xmark") {
        painter.drawRoundedRect(QRectF(r.left(), r.top() + w * 0.3, w * 0.8, w * 0.45), w * 0.08, w * 0.08);
        const QPointF c(r.right() - w * 0.15, r.top() + w * 0.2);
        const double s = w * 0.14;
        painter.drawLine(c + QPointF(-s, -s), c + QPointF(s, s));
        painter.drawLine(c + QPointF(-s, s), c + QPointF(s, -s));
    } else if (symbol.startsWith(u"chevron.")) {
        const double s = w * 0.22;
        const QPointF c = r.center();
        QPolygonF line;
        if (symbol == u"chevron.down")
            line << c + QPointF(-2 * s, -s) << c + QPointF(0, s) << c + QPointF(2 * s, -s);
        else if (symbol == u"chevron.left")
            line << c + QPointF(s, -2 * s) << c + QPointF(-s, 0) << c + QPointF(s, 2 * s);
        else
            line << c + QPointF(-s, -2 * s) << c + QPointF(s, 0) << c + QPointF(-s, 2 * s);
        painter.drawPolyline(line);
    } else if (symbol == u"rectangle.split.2x1") {
        const QRectF box = r.adjusted(0, w * 0.15, 0, -w * 0.15);
        painter.drawRoundedRect(box, w * 0.08, w * 0.08);
        painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
    } else if (symbol == u"photo") {
        const QRectF box = r.adjusted(0, w * 0.12, 0, -w * 0.12);
        painter.drawRoundedRect(box, w * 0.08, w * 0.08);
        QPolygonF hill;
        hill << QPointF(box.left() + w * 0.1, box.bottom() - w * 0.1) << QPointF(box.left() + w * 0.4, box.top() + w * 0.35)
             << QPointF(box.left() + w * 0.6, box.bottom() - w * 0.25) << QPointF(box.right() - w * 0.1, box.bottom() - w * 0.1);
        painter.drawPolyline(hill);
    } else if (symbol == u"film") {
        const QRectF box = r.adjusted(w * 0.12, 0, -w * 0.12, 0);
        painter.drawRoundedRect(box, w * 0.06, w * 0.06);
        for (double y : {0.2, 0.5, 0.8}) {
            painter.drawPoint(QPointF(box.left() + w * 0.12, r.top() + w * y));
            painter.drawPoint(QPointF(box.right() - w * 0.12, r.top() + w * y));
        }
    } else if (symbol == u"rotate.left" || symbol == u"rotate.right") {
        arrowArc(painter, r, symbol == u"rotate.left");
    } else if (symbol == u"arrow.left.and.right.righttriangle.left.righttriangle.right") {
        const double cx = r.center().x();
        painter.drawLine(QPointF(cx, r.top()), QPointF(cx, r.bottom()));
        QPolygonF left;
        left << QPointF(cx - w * 0.1, r.top() + w * 0.25) << QPointF(cx - w * 0.1, r.bottom() - w * 0.1)
             << QPointF(r.left(), r.bottom() - w * 0.1);
        QPolygonF right;
        right << QPointF(cx + w * 0.1, r.top() + w * 0.25) << QPointF(cx + w * 0.1, r.bottom() - w * 0.1)
              << QPointF(r.right(), r.bottom() - w * 0.1);
        painter.setBrush(colour);
        painter.drawPolygon(left);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(right);
    } else {
        // A symbol without a drawing of its own: a framed dot, never nothing.
        painter.drawRoundedRect(r.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1), w * 0.15, w * 0.15);
        painter.setBrush(colour);
        painter.drawEllipse(r.center(), w * 0.1, w * 0.1);
    }
    painter.restore();
}

}  // namespace Symbols
