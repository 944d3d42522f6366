// The marks of the dust overlay as a list of strokes in overlay points,
// painted in order. Every width, dash, shadow and least size is given in
// screen points and divided by the zoom (screen points per overlay point),
// so the marks keep their size on screen at any magnification.
#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "app/viewer/DustScene.h"

class QPainter;

struct DustStroke {
    QPainterPath path;
    QColor color;
    // Overlay points; 0 for a fill without outline.
    double width = 0;
    // Dash and gap lengths in overlay points; empty: solid.
    std::vector<double> dash;
    Qt::PenCapStyle cap = Qt::FlatCap;
    bool round = false;
    // The path is filled with this colour before it is stroked.
    std::optional<QColor> fill;
    // A black shadow of this opacity under the stroke; its radius.
    double shadowOpacity = 0;
    double shadowRadius = 0;
    // Tags for what the stroke draws, read by tests and nobody else.
    QString role;
};

// A label on a capsule, centred on a point.
struct DustLabel {
    QString text;
    QPointF center;
    double fontSize = 11;
    double padX = 6;
    double padY = 3;
};

struct DustDrawing {
    std::vector<DustStroke> strokes;
    std::vector<DustLabel> labels;

    void paint(QPainter& painter) const;
    // The strokes with a role, in order.
    std::vector<DustStroke> withRole(const QString& role) const;

    // A dashed ring in the warning colour for a dust mark, at least 12
    // screen points across.
    void candidateRing(const DustMarkEntry& mark, QSizeF size, double zoom);
    // One healed spot: its ring or stroke band, and when selected its source
    // link and resize handle.
    void spotMark(const DustShownSpot& shown, QSizeF size, double zoom, bool selected);
    void brushRing(QPointF center, double radius, double zoom, bool dashed);
    void pointerCross(QPointF center, double zoom);
    void cloneMark(QPointF center, double zoom);
    void hint(const QString& text, QPointF center, double zoom);

    // The overlay's marks, from the bottom: the dust marks, the spots and
    // the clone source.
    static DustDrawing marks(const DustScene& scene, QSizeF size, double zoom, std::optional<int> selectedSpot);
};

// The open line through the points; none gives an empty path.
QPainterPath dustPolyline(const std::vector<QPointF>& points);
QPainterPath dustCircle(QPointF center, double radius);
