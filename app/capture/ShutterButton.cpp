/*
 * Draws the round capture button and keeps its symbol, tooltip and enabled state in step with the
 * capture manager and the store. CaptureSignals::follow() calls refresh() on every relevant
 * change, refresh() stores the symbol and asks for a repaint, and paintEvent() draws from that
 * stored state. Painting and hit testing share circle(), so the visible disc and the clickable
 * area stay the same.
 */
#include "app/capture/ShutterButton.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include "app/camera/CaptureManager.h"
#include "app/document/CaptureSignals.h"
#include "app/document/RollStore.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

ShutterButton::ShutterButton(RollStore& store, CaptureManager& capture, QWidget* parent)
    : QAbstractButton(parent), store_(store), capture_(capture) {
    setObjectName(u"shutterButton"_s);
    setAccessibleName(u"Capture Frame"_s);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    // 56 plus 12 on both sides gives a fixed 80 px square.
    setFixedSize(sizeHint());
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, int(0.4 * 255)));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
    connect(this, &QAbstractButton::clicked, this, [this] { capture_.capture(); });
    // follow() also calls refresh() once before it returns, so the button starts with a symbol and
    // the right enabled state.
    CaptureSignals::follow(store_, capture_, this, [this] { refresh(); });
}

std::optional<int> ShutterButton::reading(const CaptureManager& capture) {
    if (capture.saveTo() == CaptureManager::SaveTo::card || capture.cardOnly())
        return capture.readingCard();
    return std::nullopt;
}

bool ShutterButton::canFire(const RollStore& store, const CaptureManager& capture) {
    return capture.canCapture() && store.captureTarget() != nullptr;
}

QRectF ShutterButton::circle() const {
    return QRectF(margin, margin, diameter, diameter);
}

QSize ShutterButton::sizeHint() const {
    return {diameter + 2 * margin, diameter + 2 * margin};
}

void ShutterButton::refresh() {
    // The test is for a value, not for its size, so a reading at 0 % already shows the card
    // symbol.
    const std::optional<int> percent = reading(capture_);
    symbol_ = percent ? u"sdcard"_s : u"camera.fill"_s;
    setToolTip(percent ? u"Reading Card\u2026 %1%"_s.arg(*percent)
                       : u"Capture Frame (Space): fires the camera; the frame goes into the roll and converts."_s);
    setEnabled(canFire(store_, capture_));
    update();
}

void ShutterButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = circle();
    const bool enabled = isEnabled();
    painter.setPen(Qt::NoPen);
    painter.setBrush(enabled ? Theme::accent() : QColor(0, 0, 0, int(0.6 * 255)));
    painter.drawEllipse(disc);
    QPen ring(QColor(255, 255, 255, int(0.3 * 255)), 2);
    painter.setPen(ring);
    painter.setBrush(Qt::NoBrush);
    // The disc spans 12 to 68 and the ring's path 8 to 72; the 2 px pen reaches 7 to 73, inside
    // the 80 px widget.
    painter.drawEllipse(disc.adjusted(-ringGap, -ringGap, ringGap, ringGap));
    const int side = 24;
    const QRectF mark(disc.center().x() - side / 2.0, disc.center().y() - side / 2.0, side, side);
    painter.drawPixmap(mark.toRect(), Symbols::pixmap(symbol_, side, enabled ? Theme::accentText() : Theme::secondary(),
                                                      devicePixelRatioF()));
}

// Compares squared distances from the centre (40, 40): (59, 59) gives 722, within 28² = 784, while
// (60, 60) gives 800 and misses.
bool ShutterButton::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - circle().center();
    const double r = diameter / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}
