/*
 * Turns pointer input into one drag at a time, previews it and applies it to the store on release.
 * Feed events and the widget's own mouse events meet in hoverAt, changed and ended: the first
 * changed call lets start choose the kind of drag, later calls update it, and ended clears it and
 * makes the edit. Before that the store learns only the pointer position and the selection of a
 * spot that was hit. Scene positions are fractions of the picture and radii fractions of its
 * width, while drags are kept in overlay points and tolerances are screen points divided by the
 * zoom.
 */
#include "app/viewer/DustPointer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include "app/document/RollStore.h"

using namespace Qt::StringLiterals;

namespace {

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// The distance from p to the segment a–b.
double segmentDistance(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double length = d.x() * d.x() + d.y() * d.y();
    // length is the squared length, which the projection below divides by. When both ends coincide
    // it is zero, and the distance to that one point is the answer.
    if (length <= 0)
        return distance(p, a);
    // The clamp keeps the nearest point on the segment. For a (0, 0), b (10, 0) and p (13, 4), t
    // is 1.3 and becomes 1, so the distance is measured to b and is 5.
    const double t = std::clamp(((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / length, 0.0, 1.0);
    return distance(p, a + t * d);
}

// Closes the store's open undo burst, so the next change is a step of its
// own.
void closeBurst(RollStore& store) {
    if (const TaskHandle timer = store.undoTimer())
        timer->cancel();
    store.setUndoTimer(nullptr);
    store.setUndoBurst({});
}

}  // namespace

DustPointer::DustPointer(RollStore& store, PointerFeed* feed, QWidget* parent)
    : QWidget(parent), store_(store), feed_(feed) {
    setObjectName(u"dustPointer"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    if (feed) {
        // The pointer view above takes the mouse; this layer only drains.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(feed, &PointerFeed::countChanged, this, &DustPointer::drain);
    } else {
        // Without tracking, Qt sends moves only while a button is held, and the brush ring would
        // not follow a plain hover.
        setMouseTracking(true);
    }
    connect(&store_, &RollStore::testHoverChanged, this, qOverload<>(&QWidget::update));
    for (auto changed : {&RollStore::dustToolChanged, &RollStore::cloneSourceChanged, &RollStore::cloneOffsetChanged})
        connect(&store_, changed, this, qOverload<>(&QWidget::update));
}

DustPointer::~DustPointer() {
    // The override cursor belongs to the whole application and would stay blank after this widget
    // is gone.
    releaseCursor();
    store_.setDustPointer(std::nullopt);
}

void DustPointer::setScene(QSizeF size, double zoom, std::shared_ptr<const DustScene> scene) {
    size_ = size;
    // Tolerances are divided by the zoom, so it must stay above zero.
    zoom_ = zoom > 0 ? zoom : 1;
    // A null scene becomes an empty one, so scene() has something to return when sceneSource gives
    // nothing.
    scene_ = scene ? std::move(scene) : std::make_shared<DustScene>();
    update();
}

std::shared_ptr<const DustScene> DustPointer::scene() const {
    if (sceneSource)
        if (std::shared_ptr<const DustScene> given = sceneSource())
            return given;
    return scene_;
}

// ---- Input -------------------------------------------------------------------

void DustPointer::drain() {
    if (!feed_)
        return;
    using Kind = PointerFeed::Event::Kind;
    for (const PointerFeed::Event& event : feed_->drain()) {
        switch (event.kind) {
        case Kind::hover:
            hoverAt(event.point);
            break;
        // A press on its own only records where and with which modifiers it began. The kind of
        // drag is chosen at the first drag event, or at the release if none came.
        case Kind::down:
            pressed_ = event.point;
            pressModifiers_ = event.modifiers;
            break;
        case Kind::drag:
            if (pressed_ && event.point)
                changed(*pressed_, *event.point);
            break;
        case Kind::up:
            if (pressed_)
                ended(*pressed_, event.point.value_or(*pressed_));
            pressed_.reset();
            break;
        }
    }
}

void DustPointer::hoverAt(std::optional<QPointF> point) {
    hover_ = point;
    store_.setDustPointer(point);
    update();
}

void DustPointer::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    pushCursor();
    // Widget positions are screen points: x 300 at zoom 2 is 150 in the overlay.
    hoverAt(event->position() / zoom_);
}

void DustPointer::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hoverAt(std::nullopt);
    releaseCursor();
}

void DustPointer::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A widget can be hidden without a leave event, so the cursor is given back here too; a second
    // release does nothing.
    releaseCursor();
}

void DustPointer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPointF point = event->position() / zoom_;
    pressModifiers_ = event->modifiers();
    ownPress_ = point;
    hoverAt(point);
    // A press without movement counts: the gesture starts here.
    changed(point, point);
}

void DustPointer::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = event->position() / zoom_;
    // Repeated on each move in case the cursor was given back with no new enter event since.
    pushCursor();
    hoverAt(point);
    if (ownPress_ && event->buttons().testFlag(Qt::LeftButton))
        changed(*ownPress_, point);
}

void DustPointer::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !ownPress_) {
        event->ignore();
        return;
    }
    const QPointF from = *ownPress_;
    ownPress_.reset();
    ended(from, event->position() / zoom_);
}

void DustPointer::pushCursor() {
    // Override cursors form a stack, so each push needs exactly one restore. The flag stops a
    // second push, which would leave the blank cursor behind.
    if (crosshair_)
        return;
    crosshair_ = true;
    // The invisible heal pointer: the drawn ring and cross replace it.
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
}

void DustPointer::releaseCursor() {
    if (!crosshair_)
        return;
    crosshair_ = false;
    QGuiApplication::restoreOverrideCursor();
}

// ---- The state machine -----------------------------------------------------

const DustShownSpot* DustPointer::shownWith(int index) const {
    // Spots are matched by their index field, not by position in the list. The result points into
    // the scene and must not outlive it, which is why drags keep the index and look the spot up
    // again.
    for (const DustShownSpot& shown : scene()->shown)
        if (shown.index == index)
            return &shown;
    return nullptr;
}

DustPointer::Drag DustPointer::start(QPointF p) {
    // Modifiers noted at the press are joined with those held now, so a key let go between the
    // press and this call still counts.
    const Qt::KeyboardModifiers modifiers = pressModifiers_ | QGuiApplication::keyboardModifiers();
    // Tested first, so a click with Ctrl or Alt picks a clone source even on top of a spot.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return DustDrag::Pick{p};
    const double w = size_.width();
    const double h = size_.height();
    if (const std::optional<int> selected = store_.selectedSpot()) {
        if (const DustShownSpot* shown = shownWith(*selected)) {
            const double radius = shown->r * w;
            const QPointF centre(shown->center.x() * w, shown->center.y() * h);
            // The resize handle sits at the rightmost point of the ring, with 8 screen points of
            // reach: 4 overlay points at zoom 2. It must be tested before spotAt, which would take
            // the same press as a move.
            if (distance(p, QPointF(centre.x() + radius, centre.y())) <= 8 / zoom_)
                return DustDrag::Resize{shown->index, radius};
            if (shown->source) {
                const QPointF source(shown->source->x() * w, shown->source->y() * h);
                if (distance(p, source) <= std::max(radius, 8 / zoom_))
                    return DustDrag::Source{shown->index, p};
            }
        }
    }
    if (const std::optional<DustShownSpot> hit = spotAt(p)) {
        // The spot is selected at the press, so a click that moves nothing still selects it.
        store_.setSelectedSpot(hit->index);
        return DustDrag::Move{hit->index, QPointF()};
    }
    return DustDrag::Paint{{p}};
}

std::optional<DustShownSpot> DustPointer::spotAt(QPointF p) const {
    const double w = size_.width();
    const double h = size_.height();
    const std::shared_ptr<const DustScene> current = scene();
    // Searched from the end, so where spots overlap the later one in the list is taken.
    for (auto it = current->shown.rbegin(); it != current->shown.rend(); ++it) {
        // Small spots stay easy to hit. With r 0.01 and a width of 400 the radius is 4, so at zoom
        // 1 the reach is 6; at zoom 4 the minimum is 1.5 and the radius counts.
        const double reach = std::max(it->r * w, 6 / zoom_);
        // Fewer than two path points means a round spot, tested at its centre; a stroke is tested
        // against each segment of its line.
        if (it->path.size() < 2) {
            if (distance(p, QPointF(it->center.x() * w, it->center.y() * h)) <= reach)
                return *it;
            continue;
        }
        for (std::size_t i = 0; i + 1 < it->path.size(); ++i) {
            const QPointF a(it->path[i].x() * w, it->path[i].y() * h);
            const QPointF b(it->path[i + 1].x() * w, it->path[i + 1].y() * h);
            if (segmentDistance(p, a, b) <= reach)
                return *it;
        }
    }
    return std::nullopt;
}

std::optional<CorvelCore::DustCandidate> DustPointer::candidateAt(QPointF p) const {
    const double w = size_.width();
    const double h = size_.height();
    std::optional<CorvelCore::DustCandidate> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const DustMarkEntry& mark : scene()->candidates) {
        const double d = distance(p, QPointF(mark.x * w, mark.y * h));
        // Among the marks within reach the nearest centre wins, and at equal distance the earlier
        // one stays.
        if (d <= std::max(mark.r * w, 8 / zoom_) && d < bestDistance) {
            best = mark.candidate;
            bestDistance = d;
        }
    }
    return best;
}

void DustPointer::changed(QPointF from, QPointF to) {
    // The first call only chooses the drag from the press point; movement is taken up from the
    // next call on.
    if (!drag_) {
        drag_ = start(from);
        update();
        return;
    }
    std::visit(
        [&](auto& drag) {
            using T = std::decay_t<decltype(drag)>;
            if constexpr (std::is_same_v<T, DustDrag::Paint>) {
                // Points closer than 2 screen points to the last one are dropped, which keeps a
                // slow stroke from piling up points.
                if (drag.points.empty() || distance(to, drag.points.back()) >= 2 / zoom_)
                    drag.points.push_back(to);
            } else if constexpr (std::is_same_v<T, DustDrag::Move>) {
                // The offset is measured from the press each time, not added up, so dragging back
                // to the start gives zero.
                drag.offset = to - from;
            } else if constexpr (std::is_same_v<T, DustDrag::Resize>) {
                if (const DustShownSpot* shown = shownWith(drag.index)) {
                    const QPointF centre(shown->center.x() * size_.width(), shown->center.y() * size_.height());
                    // The radius follows the pointer's distance from the centre and cannot shrink
                    // below 2 screen points.
                    drag.radius = std::max(distance(to, centre), 2 / zoom_);
                }
            } else {
                drag.point = to;
            }
        },
        *drag_);
    update();
}

void DustPointer::ended(QPointF from, QPointF /*to*/) {
    // A feed click without a drag event arrives here with no drag chosen yet.
    if (!drag_)
        drag_ = start(from);
    // The drag is copied and cleared before the store is changed, so a repaint caused by the edit
    // no longer shows the preview.
    const Drag drag = *drag_;
    drag_.reset();
    update();
    const double w = size_.width();
    const double h = size_.height();
    // Positions are divided by the size below, so without a picture the gesture is dropped.
    if (w <= 0 || h <= 0)
        return;
    if (const auto* move = std::get_if<DustDrag::Move>(&drag)) {
        // Less than 3 screen points of movement is treated as a click, which leaves the spot in
        // place.
        if (std::hypot(move->offset.x(), move->offset.y()) >= 3 / zoom_)
            store_.moveSpot(move->index, move->offset.x() / w, move->offset.y() / h);
    } else if (const auto* resize = std::get_if<DustDrag::Resize>(&drag)) {
        const DustShownSpot* shown = shownWith(resize->index);
        const std::optional<CorvelCore::ScanInfo> info = store_.info();
        if (shown && shown->r > 0 && info) {
            // The spot's radius in scan pixels is scaled by how far the ring was dragged. A ring
            // drawn at 10 and dragged to 15 gives 1.5; with a longer scan side of 6000 and a spot
            // radius of 0.002, that is 12 pixels times 1.5, or 18.
            const float pixels = static_cast<float>(resize->radius / (shown->r * w)) *
                                 static_cast<float>(std::max(info->width, info->height)) * shown->spot.radius;
            // Closing the burst before and after the resize makes it one undo step, joined neither
            // to earlier changes nor to later ones.
            closeBurst(store_);
            store_.resizeSpot(resize->index, pixels);
            closeBurst(store_);
        }
    } else if (const auto* source = std::get_if<DustDrag::Source>(&drag)) {
        store_.moveSource(source->index, source->point.x() / w, source->point.y() / h);
    } else if (const auto* pick = std::get_if<DustDrag::Pick>(&drag)) {
        store_.pickCloneSource(pick->point.x() / w, pick->point.y() / h);
    } else if (const auto* paint = std::get_if<DustDrag::Paint>(&drag)) {
        // The length is summed along the path, so a stroke that returns to its start still counts
        // as a stroke.
        double length = 0;
        for (std::size_t i = 1; i < paint->points.size(); ++i)
            length += distance(paint->points[i - 1], paint->points[i]);
        if (length < 4 / zoom_) {
            // A click on a dust mark heals that mark; elsewhere it adds a new spot at the press
            // point.
            if (const std::optional<CorvelCore::DustCandidate> mark = candidateAt(from))
                store_.healCandidate(*mark);
            else
                store_.addSpot(from.x() / w, from.y() / h);
        } else {
            std::vector<QPointF> points;
            points.reserve(paint->points.size());
            for (const QPointF& point : paint->points)
                points.emplace_back(point.x() / w, point.y() / h);
            store_.addStroke(points);
        }
    }
}

// ---- Drawing -------------------------------------------------------------------

std::optional<QPointF> DustPointer::pointerPosition() const {
    // The real pointer comes before the test position, which is a fraction of the picture and is
    // scaled here.
    if (hover_)
        return hover_;
    if (const std::optional<QPointF> test = store_.testHover())
        return QPointF(test->x() * size_.width(), test->y() * size_.height());
    return std::nullopt;
}

void DustPointer::feedback(DustDrawing& drawing) const {
    if (!drag_)
        return;
    const double w = size_.width();
    const double h = size_.height();
    const auto dashedCircle = [&](QPointF centre, double radius) {
        DustStroke ring;
        ring.role = u"feedback"_s;
        ring.path = dustCircle(centre, radius);
        ring.color = Qt::white;
        ring.width = 1.5 / zoom_;
        ring.dash = {4 / zoom_, 3 / zoom_};
        drawing.strokes.push_back(std::move(ring));
    };
    if (const auto* paint = std::get_if<DustDrag::Paint>(&*drag_)) {
        // One point is still a click, so no line is drawn for it.
        if (paint->points.size() < 2)
            return;
        DustStroke line;
        line.role = u"feedback"_s;
        line.path = dustPolyline(paint->points);
        line.color = QColor(255, 255, 255, int(std::lround(0.35 * 255)));
        const std::optional<double> brush = scene()->brush;
        // The brush value is a radius, so the line is twice as wide; without one it is 8 overlay
        // points.
        line.width = brush ? 2 * *brush : 8;
        line.cap = Qt::RoundCap;
        line.round = true;
        drawing.strokes.push_back(std::move(line));
    } else if (const auto* move = std::get_if<DustDrag::Move>(&*drag_)) {
        const DustShownSpot* shown = shownWith(move->index);
        if (!shown)
            return;
        const double radius = shown->r * w;
        if (shown->path.size() < 2) {
            // The scene's spot stays where it is until release; only this preview carries the
            // offset.
            dashedCircle(QPointF(shown->center.x() * w, shown->center.y() * h) + move->offset, radius);
        } else {
            std::vector<QPointF> points;
            for (const QPointF& point : shown->path)
                points.push_back(QPointF(point.x() * w, point.y() * h) + move->offset);
            DustStroke band;
            band.role = u"feedback"_s;
            band.path = dustPolyline(points);
            band.color = QColor(255, 255, 255, int(std::lround(0.4 * 255)));
            band.width = 2 * radius;
            band.cap = Qt::RoundCap;
            band.round = true;
            drawing.strokes.push_back(std::move(band));
        }
    } else if (const auto* resize = std::get_if<DustDrag::Resize>(&*drag_)) {
        if (const DustShownSpot* shown = shownWith(resize->index))
            dashedCircle(QPointF(shown->center.x() * w, shown->center.y() * h), resize->radius);
    } else if (const auto* source = std::get_if<DustDrag::Source>(&*drag_)) {
        if (const DustShownSpot* shown = shownWith(source->index))
            dashedCircle(source->point, shown->r * w);
    } else if (const auto* pick = std::get_if<DustDrag::Pick>(&*drag_)) {
        drawing.cloneMark(pick->point, zoom_);
    }
}

DustDrawing DustPointer::drawing() const {
    DustDrawing drawing;
    // Strokes are painted in order, so the brush ring and cross added later lie over the drag's
    // preview.
    feedback(drawing);
    const std::optional<QPointF> pointer = pointerPosition();
    if (!pointer)
        return drawing;
    const std::optional<double> brush = scene()->brush;
    // The brush is shown while idle or painting. During other drags, or when the scene has no
    // brush, a cross marks the pointer instead.
    const bool painting = !drag_ || std::holds_alternative<DustDrag::Paint>(*drag_);
    if (!brush || !painting)
        drawing.pointerCross(*pointer, zoom_);
    if (!brush || !painting)
        return drawing;
    const double radius = std::max(*brush, 4 / zoom_);
    const bool clone = store_.dustTool() == DustTool::clone;
    // A dashed ring means the clone tool has neither a source nor an offset, so it has nowhere to
    // copy from yet.
    const bool dashed = clone && !store_.cloneSource() && !store_.cloneOffset();
    drawing.brushRing(*pointer, radius, zoom_, dashed);
    if (!clone || size_.width() <= 0 || size_.height() <= 0)
        return drawing;
    // The store works in fractions of the picture, so the pointer is divided by the size going in
    // and the source point multiplied by it coming out.
    if (const std::optional<QPointF> from =
            store_.clonePoint(pointer->x() / size_.width(), pointer->y() / size_.height())) {
        const QPointF at(from->x() * size_.width(), from->y() * size_.height());
        drawing.brushRing(at, radius, zoom_, true);
        drawing.cloneMark(at, zoom_);
    } else if (dashed) {
        // The hint sits right of and below the ring: with radius 10 at zoom 1 its centre is 100
        // across and 20 down from the pointer.
        drawing.hint(u"Ctrl-click (or Alt-click) where to copy from"_s,
                     QPointF(pointer->x() + radius + 90 / zoom_, pointer->y() + radius + 10 / zoom_), zoom_);
    }
    return drawing;
}

void DustPointer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.scale(zoom_, zoom_);
    drawing().paint(painter);
}
