/*
 * Draws the spinner or a symbol with its caption, and turns spinners by a clock that painting
 * itself keeps going. The paint() without a phase draws at the clock's phase and, on a widget,
 * enters the drawn area with SpinnerClock. The next timer step asks for a repaint of the entered
 * areas, and that repaint enters them again. An area that is no longer drawn drops out by itself,
 * and with none left the timer stays stopped. As it works on widgets and their timer, all of this
 * belongs on the GUI thread.
 */
#include "app/widgets/ThumbPlaceholder.h"

#include <utility>
#include <vector>

#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int spinnerSize = 16;
constexpr int phases = 12;
constexpr int stepMs = 80;

// The spinners' shared clock: the areas to repaint at the next step. A
// spinner drawn again re-enters its area, so the clock runs only while
// spinners are drawn.
class SpinnerClock : public QObject {
  public:
    // Made at first use as a child of the application object, which must therefore exist already
    // and which deletes the clock.
    static SpinnerClock& shared() {
        static auto* clock = new SpinnerClock(QCoreApplication::instance());
        return *clock;
    }
    // Derived from elapsed time rather than counted ticks, so a late timer skips steps instead of
    // slowing the turn. After 250 ms, 250 / 80 = 3 steps give 3 / 12 = 0.25; a full turn takes 12
    // × 80 = 960 ms.
    static double phase() {
        static QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return double((started.elapsed() / stepMs) % phases) / phases;
    }
    void add(QWidget* widget, const QRect& area) {
        // The QPointer becomes null if the widget is destroyed before the step, and the area is
        // then passed over.
        due_.push_back({QPointer<QWidget>(widget), area});
        // A running timer is left alone; restarting it at each paint would keep pushing the step
        // back.
        if (!timer_.isActive())
            timer_.start(stepMs, this);
    }

  protected:
    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != timer_.timerId())
            return QObject::timerEvent(event);
        // Each step is a single shot: the timer starts again when a repaint calls add().
        timer_.stop();
        // The list is taken out first, so areas added from here on belong to the next step. A
        // moved-from vector has no guaranteed content, hence the clear().
        const auto due = std::move(due_);
        due_.clear();
        for (const auto& [widget, area] : due)
            if (widget)
                widget->update(area);
    }

  private:
    using QObject::QObject;
    std::vector<std::pair<QPointer<QWidget>, QRect>> due_;
    QBasicTimer timer_;
};

}  // namespace

double ThumbPlaceholder::spinnerPhase() {
    return SpinnerClock::phase();
}

void ThumbPlaceholder::turnLater(QWidget* widget, const QRect& area) {
    if (widget != nullptr && QCoreApplication::instance() != nullptr)
        SpinnerClock::shared().add(widget, area);
}

void ThumbPlaceholder::paint(QPainter& painter, const QRectF& area, Look look) {
    paint(painter, area, look, spinnerPhase());
    // The other looks stand still. A spinner painted on something other than a widget, such as a
    // pixmap, is drawn once and not entered; on a widget its area is mapped through the painter's
    // transform and widened by 1 px for smoothed edges.
    if (look != Look::Spinner)
        return;
    // A list's or grid's cells paint on its viewport.
    if (auto* widget = dynamic_cast<QWidget*>(painter.device()))
        turnLater(widget, painter.combinedTransform().mapRect(area).toAlignedRect().adjusted(-1, -1, 1, 1));
}

ThumbPlaceholder::ThumbPlaceholder(std::optional<QString> problem, bool offline, QWidget* parent)
    : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setState(std::move(problem), offline);
}

void ThumbPlaceholder::setState(std::optional<QString> problem, bool offline) {
    // Both fields are set before look() is called below, since it reads them. Without a problem
    // the tooltip and the accessible name become empty.
    problem_ = std::move(problem);
    offline_ = offline;
    setToolTip(problem_.value_or(QString()));
    setAccessibleName(caption(look()));
    update();
}

ThumbPlaceholder::Look ThumbPlaceholder::lookFor(const std::optional<QString>& problem, bool offline) {
    // Without a problem `offline` has no effect; an empty problem text still counts as one.
    if (!problem)
        return Look::Spinner;
    return offline ? Look::Offline : Look::CantOpen;
}

QString ThumbPlaceholder::caption(Look look) {
    switch (look) {
    case Look::Offline: return u"Offline"_s;
    case Look::CantOpen: return u"Can't open"_s;
    case Look::Spinner: break;
    }
    return {};
}

QString ThumbPlaceholder::symbol(Look look) {
    switch (look) {
    case Look::Offline: return u"externaldrive.badge.xmark"_s;
    case Look::CantOpen: return u"exclamationmark.triangle"_s;
    case Look::Spinner: break;
    }
    return {};
}

void ThumbPlaceholder::paint(QPainter& painter, const QRectF& area, Look look, double spinnerPhase) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look == Look::Spinner) {
        const QRectF ring(area.center().x() - spinnerSize / 2.0, area.center().y() - spinnerSize / 2.0, spinnerSize,
                          spinnerSize);
        QColor faint = Theme::secondary();
        faint.setAlphaF(0.2F);
        painter.setPen(QPen(faint, 2));
        // Half the pen's width of 2 is taken off each side, so the stroke stays inside the 16 px
        // ring.
        painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(Theme::secondary(), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Phase 0
        // starts at 90°, twelve o'clock; phase 0.25 starts at 0°, three o'clock, so a growing
        // phase turns clockwise. The negative span draws a clockwise quarter.
        painter.drawArc(ring.adjusted(1, 1, -1, -1), int(90 * 16 - spinnerPhase * 360 * 16), -90 * 16);
    } else {
        const QFont captionFont = Theme::font(10, QFont::Medium);
        const QFontMetricsF m(captionFont);
        const double symbolSize = 15;
        const double height = symbolSize + 4 + m.height();
        const double top = area.center().y() - height / 2;
        const QRectF mark(area.center().x() - symbolSize / 2, top, symbolSize, symbolSize);
        painter.drawPixmap(mark.toRect(), Symbols::pixmap(symbol(look), int(symbolSize), Theme::warn(),
                                                          painter.device() ? painter.device()->devicePixelRatioF() : 1));
        painter.setFont(captionFont);
        painter.setPen(Theme::secondary());
        painter.drawText(QRectF(area.left(), top + symbolSize + 4, area.width(), m.height()), Qt::AlignCenter,
                         caption(look));
    }
    painter.restore();
}

QSize ThumbPlaceholder::sizeHint() const {
    return {80, 40};
}

void ThumbPlaceholder::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, rect(), look());
}

