#include "app/widgets/SymbolDrawings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <QPainter>
#include <QPainterPath>

namespace SymbolDrawings {

namespace {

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

bool draw(QPainter& painter, const QRectF& square, QStringView symbol) {
    const QColor colour = Qt::black;
    painter.save();
    bool drewIt = true;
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
    } else if (symbol.startsWith(u"chevron.") && symbol != u"chevron.left.chevron.right") {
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
    } else if (symbol == u"tag") {
        // A luggage tag, its point to the upper left, with its eyelet.
        painter.translate(r.center());
        painter.rotate(45);
        const double h = w * 0.34;
        QPolygonF tag;
        tag << QPointF(-w * 0.5, 0) << QPointF(-w * 0.22, -h) << QPointF(w * 0.46, -h) << QPointF(w * 0.46, h)
            << QPointF(-w * 0.22, h);
        painter.drawPolygon(tag);
        painter.drawEllipse(QPointF(-w * 0.2, 0), w * 0.06, w * 0.06);
    } else if (symbol == u"character.cursor.ibeam") {
        const double x = r.center().x();
        const double serif = w * 0.18;
        painter.drawLine(QPointF(x, r.top() + w * 0.08), QPointF(x, r.bottom() - w * 0.08));
        for (const double y : {r.top() + w * 0.04, r.bottom() - w * 0.04}) {
            painter.drawLine(QPointF(x - serif, y), QPointF(x - w * 0.04, y));
            painter.drawLine(QPointF(x + w * 0.04, y), QPointF(x + serif, y));
        }
    } else if (symbol == u"checkmark.circle.fill") {
        // A filled disc with the check cut out of it.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(r);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(colour, std::max(1.0, w * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPolygonF check;
        check << QPointF(r.left() + w * 0.28, r.top() + w * 0.52) << QPointF(r.left() + w * 0.44, r.top() + w * 0.68)
              << QPointF(r.left() + w * 0.72, r.top() + w * 0.34);
        painter.drawPolyline(check);
    } else if (symbol == u"chevron.left.chevron.right") {
        // "‹ ›": each chevron points outwards, a clear gap between them.
        const double s = w * 0.15;
        const double gap = w * 0.13;
        const QPointF c = r.center();
        QPolygonF left;
        left << c + QPointF(-gap, -2 * s) << c + QPointF(-gap - 2 * s, 0) << c + QPointF(-gap, 2 * s);
        QPolygonF right;
        right << c + QPointF(gap, -2 * s) << c + QPointF(gap + 2 * s, 0) << c + QPointF(gap, 2 * s);
        painter.drawPolyline(left);
        painter.drawPolyline(right);
    } else if (symbol == u"exclamationmark.bubble") {
        // A speech bubble, its tail at the lower left, holding "!".
        const QRectF bubble(r.left(), r.top() + w * 0.06, w, w * 0.7);
        QPainterPath outline;
        outline.addRoundedRect(bubble, w * 0.18, w * 0.18);
        QPolygonF tail;
        tail << QPointF(bubble.left() + w * 0.2, bubble.bottom() - w * 0.05) << QPointF(bubble.left() + w * 0.14, r.bottom())
             << QPointF(bubble.left() + w * 0.42, bubble.bottom() - w * 0.05);
        QPainterPath tailPath;
        tailPath.addPolygon(tail);
        tailPath.closeSubpath();
        painter.drawPath(outline.united(tailPath));
        const double x = bubble.center().x();
        painter.drawLine(QPointF(x, bubble.top() + w * 0.16), QPointF(x, bubble.top() + w * 0.4));
        painter.drawPoint(QPointF(x, bubble.top() + w * 0.54));
    } else if (symbol == u"ruler") {
        // A straight edge at a slant, with its marks.
        painter.translate(r.center());
        painter.rotate(-45);
        const double h = w * 0.2;
        const double half = w * 0.62;
        painter.drawRoundedRect(QRectF(-half, -h, 2 * half, 2 * h), w * 0.04, w * 0.04);
        for (int mark = -2; mark <= 2; ++mark) {
            const double x = mark * half * 0.36;
            painter.drawLine(QPointF(x, -h), QPointF(x, -h + (mark % 2 == 0 ? h * 1.1 : h * 0.7)));
        }
    } else if (symbol == u"line.3.horizontal.decrease") {
        const double x = r.center().x();
        for (const auto& [dy, half] : {std::pair{-0.28, 0.44}, std::pair{0.0, 0.28}, std::pair{0.28, 0.12}})
            painter.drawLine(QPointF(x - w * half, r.center().y() + w * dy), QPointF(x + w * half, r.center().y() + w * dy));
    } else if (symbol == u"line.3.horizontal.decrease.circle" || symbol == u"line.3.horizontal.decrease.circle.fill") {
        // Three lines, each shorter than the one above, in a ring; filled,
        // the lines are cut out of a disc.
        const bool filled = symbol.endsWith(u".fill");
        if (filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(r);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.setPen(pen);
        } else {
            painter.drawEllipse(r.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04));
        }
        const double x = r.center().x();
        for (const auto& [dy, half] : {std::pair{-0.18, 0.24}, std::pair{0.0, 0.16}, std::pair{0.18, 0.07}})
            painter.drawLine(QPointF(x - w * half, r.center().y() + w * dy), QPointF(x + w * half, r.center().y() + w * dy));
    } else if (symbol == u"wand.and.stars") {
        // A wand across the square and two sparkles above it.
        painter.drawLine(QPointF(r.left() + w * 0.08, r.bottom() - w * 0.08), QPointF(r.left() + w * 0.62, r.top() + w * 0.38));
        const auto sparkle = [&](QPointF c, double size) {
            painter.drawLine(c + QPointF(-size, 0), c + QPointF(size, 0));
            painter.drawLine(c + QPointF(0, -size), c + QPointF(0, size));
        };
        sparkle(QPointF(r.left() + w * 0.78, r.top() + w * 0.2), w * 0.14);
        sparkle(QPointF(r.left() + w * 0.34, r.top() + w * 0.16), w * 0.09);
        sparkle(QPointF(r.left() + w * 0.84, r.top() + w * 0.62), w * 0.09);
    } else if (symbol == u"waveform.path.ecg") {
        QPolygonF trace;
        const double y = r.center().y();
        trace << QPointF(r.left(), y) << QPointF(r.left() + w * 0.26, y) << QPointF(r.left() + w * 0.38, r.top() + w * 0.12)
              << QPointF(r.left() + w * 0.54, r.bottom() - w * 0.12) << QPointF(r.left() + w * 0.66, y)
              << QPointF(r.right(), y);
        painter.drawPolyline(trace);
    } else if (symbol == u"arrow.left.and.right") {
        const double y = r.center().y();
        const double s = w * 0.2;
        painter.drawLine(QPointF(r.left() + w * 0.04, y), QPointF(r.right() - w * 0.04, y));
        QPolygonF left;
        left << QPointF(r.left() + w * 0.04 + s, y - s) << QPointF(r.left() + w * 0.04, y) << QPointF(r.left() + w * 0.04 + s, y + s);
        QPolygonF right;
        right << QPointF(r.right() - w * 0.04 - s, y - s) << QPointF(r.right() - w * 0.04, y)
              << QPointF(r.right() - w * 0.04 - s, y + s);
        painter.drawPolyline(left);
        painter.drawPolyline(right);
    } else if (symbol == u"circle.lefthalf.filled") {
        const QRectF disc = r.adjusted(w * 0.04, w * 0.04, -w * 0.04, -w * 0.04);
        painter.drawEllipse(disc);
        QPainterPath left;
        left.moveTo(disc.center());
        left.arcTo(disc, 90, 180);
        left.closeSubpath();
        painter.setBrush(colour);
        painter.drawPath(left);
    } else if (symbol == u"photo.stack") {
        // Two pictures, the front one with its hill.
        const QRectF back(r.left() + w * 0.22, r.top() + w * 0.08, w * 0.74, w * 0.56);
        const QRectF front(r.left() + w * 0.04, r.top() + w * 0.34, w * 0.74, w * 0.56);
        painter.drawRoundedRect(back, w * 0.08, w * 0.08);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setBrush(colour);
        painter.drawRoundedRect(front, w * 0.08, w * 0.08);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(front, w * 0.08, w * 0.08);
        QPolygonF hill;
        hill << QPointF(front.left() + w * 0.08, front.bottom() - w * 0.08)
             << QPointF(front.left() + w * 0.3, front.top() + w * 0.22)
             << QPointF(front.left() + w * 0.46, front.bottom() - w * 0.2)
             << QPointF(front.right() - w * 0.08, front.bottom() - w * 0.08);
        painter.drawPolyline(hill);
    } else {
        drewIt = false;
    }
    painter.restore();
    return drewIt;
}

void placeholder(QPainter& painter, const QRectF& square) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = square.width() * 0.88;
    const QRectF r = square.adjusted(square.width() * 0.06, square.height() * 0.06, -square.width() * 0.06,
                                     -square.height() * 0.06);
    painter.setPen(QPen(Qt::black, std::max(1.0, w * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRoundedRect(r.adjusted(w * 0.1, w * 0.1, -w * 0.1, -w * 0.1), w * 0.15, w * 0.15);
    painter.setBrush(Qt::black);
    painter.drawEllipse(r.center(), w * 0.1, w * 0.1);
    painter.restore();
}

}  // namespace SymbolDrawings
