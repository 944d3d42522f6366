/*
 * Draws the callout of the current lesson step over the window's content: a ring around the target
 * control, an arrow, and the bubble. Controller signals and widget moves, resizes, shows and hides
 * all lead to scheduleRefresh(), which queues a single refresh(). That finds the control, chooses
 * a side, places bubble and arrow, stores the result in `shown_` for paintEvent(), and reports to
 * the controller what is drawn. The layer lets the mouse through, while the bubble is its sibling
 * and takes clicks.
 */
#include "app/preferences/TrainingLayer.h"

#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QPainter>

#include "app/preferences/TrainingBubble.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TrainingTargets.h"

using namespace Qt::StringLiterals;

namespace {

// Tests room along one axis with the assumed height, not the measured one, so the chosen side does
// not depend on how long the step's text is.
bool fits(TrainingEdge edge, const QRectF& target, const QSizeF& size) {
    using L = TrainingLayer;
    switch (edge) {
        case TrainingEdge::top:
            return target.top() - L::gap - L::assumedHeight >= L::margin;
        case TrainingEdge::leading:
            return target.left() - L::gap - L::bubbleWidth >= L::margin;
        case TrainingEdge::bottom:
            return size.height() - L::margin >= target.bottom() + L::gap + L::assumedHeight;
        case TrainingEdge::trailing:
            return size.width() - L::margin >= target.right() + L::gap + L::bubbleWidth;
    }
    return false;
}

// The arrow points back at the target: a bubble above it has an arrow pointing to the bottom.
TrainingEdge opposite(TrainingEdge edge) {
    switch (edge) {
        case TrainingEdge::top:
            return TrainingEdge::bottom;
        case TrainingEdge::leading:
            return TrainingEdge::trailing;
        case TrainingEdge::bottom:
            return TrainingEdge::top;
        case TrainingEdge::trailing:
            return TrainingEdge::leading;
    }
    return edge;
}

// Along one axis: kept `margin` from both ends when there is room, else at
// `margin`.
double clampAlong(double value, double length, double bounds) {
    // The inner maximum keeps the upper limit from dropping below the margin. A bubble longer than
    // its bounds therefore starts at the margin and runs over the far end.
    return std::min(std::max(value, TrainingLayer::margin), std::max(bounds - TrainingLayer::margin - length,
                                                                     TrainingLayer::margin));
}

// The arrow's centre along the bubble's edge: the target's centre, kept
// `arrowInset` from both corners (from the first on a short edge).
double arrowAlong(double start, double length, double centre) {
    const double inset = TrainingLayer::arrowInset;
    // If the edge is shorter than two insets, both limits become `start + inset` and the arrow
    // stays there.
    return std::min(std::max(start + inset, start + length - inset), std::max(centre, start + inset));
}

QColor faded(QColor colour, float alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

}  // namespace

// The preferred side wins if it fits, then leading, trailing, top and bottom in that order. When
// none fits the preferred one is returned anyway, and place() does not pull the bubble back along
// that axis.
TrainingEdge TrainingLayer::side(TrainingEdge preferred, const QRectF& target, const QSizeF& size) {
    for (TrainingEdge candidate : {preferred, TrainingEdge::leading, TrainingEdge::trailing, TrainingEdge::top,
                                   TrainingEdge::bottom})
        if (fits(candidate, target, size))
            return candidate;
    return preferred;
}

// Marks the head of a tall section instead of all of it: a section of 300 × 200 at the origin
// gives a strip at (8, 6) of 284 × 28, since the height is capped at 40 before 12 is taken off.
QRectF TrainingLayer::headerStrip(const QRectF& section) {
    return {section.left() + 8, section.top() + 6, std::max(section.width() - 16, 1.0),
            std::min(section.height(), 40.0) - 12};
}

QRectF TrainingLayer::ringRect(const QRectF& target) {
    return target.adjusted(-3, -3, 3, 3);
}

// The bubble sits `gap` away from the target on the chosen side and is centred on it along the
// other axis, where it is clamped to the bounds. For a target centred at x 400 and a bubble 280
// wide, x starts as 260. If clamping shifts the bubble, the arrow still follows the target's
// centre as far as the corner inset allows.
TrainingLayer::Placement TrainingLayer::place(const QRectF& target, TrainingEdge side, const QSizeF& bubble,
                                              const QSizeF& bounds) {
    const double w = bubble.width();
    const double h = bubble.height();
    double x = 0;
    double y = 0;
    switch (side) {
        case TrainingEdge::top:
            x = clampAlong(target.center().x() - w / 2, w, bounds.width());
            y = target.top() - gap - h;
            break;
        case TrainingEdge::bottom:
            x = clampAlong(target.center().x() - w / 2, w, bounds.width());
            y = target.bottom() + gap;
            break;
        case TrainingEdge::leading:
            x = target.left() - gap - w;
            y = clampAlong(target.center().y() - h / 2, h, bounds.height());
            break;
        case TrainingEdge::trailing:
            x = target.right() + gap;
            y = clampAlong(target.center().y() - h / 2, h, bounds.height());
            break;
    }
    Placement placement{QRectF(x, y, w, h), {}, opposite(side)};
    QPointF centre;
    QSizeF box;
    switch (side) {
        case TrainingEdge::top:
            // The arrow's centre lies 4 px outside the bubble's edge, so the part of half its
            // depth beyond 4 px reaches into the bubble. refresh() turns that overlap into the
            // arrow base.
            centre = {arrowAlong(x, w, target.center().x()), y + h + 4};
            box = {arrowLength, arrowDepth};
            break;
        case TrainingEdge::bottom:
            centre = {arrowAlong(x, w, target.center().x()), y - 4};
            box = {arrowLength, arrowDepth};
            break;
        case TrainingEdge::leading:
            centre = {x + w + 4, arrowAlong(y, h, target.center().y())};
            box = {arrowDepth, arrowLength};
            break;
        case TrainingEdge::trailing:
            centre = {x - 4, arrowAlong(y, h, target.center().y())};
            box = {arrowDepth, arrowLength};
            break;
    }
    placement.arrow = QRectF(centre.x() - box.width() / 2, centre.y() - box.height() / 2, box.width(), box.height());
    return placement;
}

// The points run from one end of the base over the tip to the other end. The closed form is for
// filling; the open one leaves out the base, so no line is stroked between arrow and bubble.
QPainterPath TrainingLayer::arrowPath(const QRectF& box, TrainingEdge pointing, bool open) {
    QPointF first;
    QPointF tip;
    QPointF last;
    const QPointF mid = box.center();
    switch (pointing) {
        case TrainingEdge::top:
            first = {box.left(), box.bottom()};
            tip = {mid.x(), box.top()};
            last = {box.right(), box.bottom()};
            break;
        case TrainingEdge::leading:
            first = {box.right(), box.top()};
            tip = {box.left(), mid.y()};
            last = {box.right(), box.bottom()};
            break;
        case TrainingEdge::bottom:
            first = {box.left(), box.top()};
            tip = {mid.x(), box.bottom()};
            last = {box.right(), box.top()};
            break;
        case TrainingEdge::trailing:
            first = {box.left(), box.top()};
            tip = {box.right(), mid.y()};
            last = {box.left(), box.bottom()};
            break;
    }
    QPainterPath path(first);
    path.lineTo(tip);
    path.lineTo(last);
    if (!open)
        path.closeSubpath();
    return path;
}

TrainingLayer::TrainingLayer(Training& training, QWidget* content, std::function<void(const QUrl&)> openLink)
    : QWidget(content), training_(training), content_(content) {
    setObjectName(u"trainingLayer"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(content->rect());
    if (!openLink)
        openLink = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // The bubble's parent is the content, not this layer, because a widget that is transparent for
    // mouse events withholds them from its children too.
    bubble_ = new TrainingBubble(training, std::move(openLink), content);
    bubble_->hide();
    QWidget::hide();

    for (auto changed : {&Training::activeChanged, &Training::stepChanged, &Training::contextChanged})
        connect(&training_, changed, this, &TrainingLayer::scheduleRefresh);
    // Controls that move, resize, show or hide anywhere in the window move
    // the callout.
    qApp->installEventFilter(this);
    // Picks up a lesson that was already active before the layer existed.
    scheduleRefresh();
}

TrainingLayer::~TrainingLayer() {
    if (qApp)
        qApp->removeEventFilter(this);
    // Withdraws the report of a drawn callout, which TrainingKeys checks before it takes Escape.
    if (shown_)
        training_.setDrawn(std::nullopt);
}

// refresh() moves and shows the layer and the bubble itself; without this test those events would
// schedule the next refresh without end. An object that is no widget casts to null, which has no
// ancestor.
bool TrainingLayer::ours(const QObject* object) const {
    return object == this || object == bubble_ || (bubble_ && bubble_->isAncestorOf(qobject_cast<const QWidget*>(object)));
}

// Observes and never consumes: every path returns false, so the watched widgets still get their
// events.
bool TrainingLayer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            break;
        default:
            return false;
    }
    // Without a lesson only the controller's own changes matter.
    if (!training_.active() || !watched->isWidgetType() || ours(watched))
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (content_ == nullptr || widget->window() != content_->window())
        return false;
    // The layer follows the content at once; the callout itself waits for the queued refresh.
    if (widget == content_ && event->type() == QEvent::Resize)
        setGeometry(content_->rect());
    scheduleRefresh();
    return false;
}

// A burst of events, as in a window resize, ends in one refresh. The queued call runs after the
// current event has been handled, and Qt drops it if the layer is destroyed first.
void TrainingLayer::scheduleRefresh() {
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Does nothing if refresh() has already run since the call was queued.
            if (pending_)
                refresh();
        },
        Qt::QueuedConnection);
}

void TrainingLayer::hideCallout() {
    // Forgetting the last announcement lets the same step be announced again when the callout
    // returns.
    announced_.clear();
    const bool wasShown = shown_.has_value();
    shown_.reset();
    bubble_->hide();
    QWidget::hide();
    if (wasShown || training_.drawn())
        training_.setDrawn(std::nullopt);
}

void TrainingLayer::refresh() {
    // Cleared first, so that a change arriving during this refresh can queue another.
    pending_ = false;
    if (content_ && geometry() != content_->rect())
        setGeometry(content_->rect());
    const std::optional<TrainingFlow> flow = training_.active();
    const std::optional<TrainingStep> step = training_.current();
    if (!flow || !step || training_.context().sheet || content_ == nullptr) {
        hideCallout();
        return;
    }
    QWidget* control = nullptr;
    // Requires a step with at least one target. The targets are tried in order, and the first one
    // with a control in the window is used; with none found the callout is hidden.
    TrainingTarget target = step->targets.front();
    for (TrainingTarget candidate : step->targets) {
        control = TrainingTargets::find(content_->window(), candidate);
        if (control != nullptr) {
            target = candidate;
            break;
        }
    }
    if (control == nullptr) {
        hideCallout();
        return;
    }
    // In the layer's own coordinates, which are also the content's because the layer covers it
    // from the origin.
    QRectF rect = TrainingTargets::boundsIn(control, this);
    if (TrainingLessons::isSection(target))
        rect = headerStrip(rect);
    const TrainingEdge chosen = side(step->edge, rect, QSizeF(size()));
    const int index = training_.step();
    // Must come before neededHeight(), which measures the texts set here.
    bubble_->setStep(*flow, index);
    const QSizeF bubbleSize(TrainingBubble::fixedWidth, bubble_->neededHeight());
    const Placement placement = place(rect, chosen, bubbleSize, QSizeF(size()));

    shown_ = Shown{target, rect, chosen, placement};
    // The bubble widget gets whole pixels, so the arrow base is computed against this rounded
    // rectangle and not the exact placement.
    const QRect bubbleRect = placement.bubble.toRect();
    // The arrow's base lies 1 px inside the bubble and hides its border.
    QRectF base = placement.arrow.translated(-QPointF(bubbleRect.topLeft())).intersected(QRectF(0, 0, bubbleRect.width(), bubbleRect.height()));
    // Takes 1 px off both ends of the longer side, leaving the border in place where the arrow's
    // sides meet it: a base of 20 × 1 becomes 18 × 1.
    base = base.isEmpty() ? QRectF() : base.adjusted(base.width() > base.height() ? 1 : 0, base.height() > base.width() ? 1 : 0,
                                                     base.width() > base.height() ? -1 : 0, base.height() > base.width() ? -1 : 0);
    bubble_->setArrowBase(base.isEmpty() ? std::nullopt : std::optional(base));
    bubble_->setGeometry(bubbleRect);
    QWidget::show();
    // The layer is raised first and the bubble after it, so the bubble ends up on top.
    raise();
    // Has to be read before show(), which would make it false every time.
    const bool appearing = bubble_->isHidden();
    bubble_->show();
    bubble_->raise();
    update();

    const Training::Drawn drawn{target, rect};
    // Reported again just when the target or its rectangle differs from the last report.
    if (training_.drawn() != drawn)
        training_.setDrawn(drawn);
    // Lesson and step index identify an announcement, as in "heal 2" for that lesson's third step.
    // A callout that merely moves keeps its key and is not read out again.
    const QString key = storedName(*flow) + u' ' + QString::number(index);
    if (appearing || key != announced_) {
        announced_ = key;
        // A set `announcer_` replaces the standard announcement rather than adding to it.
        if (announcer_)
            announcer_(*flow, index, bubble_);
        else
            Training::announce(*flow, index, bubble_);
    }
}

void TrainingLayer::paintEvent(QPaintEvent*) {
    // Nothing is computed here but the ring and the arrow's outline; the positions are those of
    // the last refresh().
    if (!shown_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    ring.addRoundedRect(ringRect(shown_->rect), 7, 7);
    painter.setPen(QPen(Theme::accent(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ring);
    const Placement& placed = shown_->placement;
    // The fill comes before the stroke so that it does not cover the inner half of the outline.
    painter.fillPath(arrowPath(placed.arrow, placed.pointing, false), Theme::raised());
    painter.setPen(QPen(faded(Theme::accent(), 0.55f), 1));
    painter.drawPath(arrowPath(placed.arrow, placed.pointing, true));
}
