/*
 * Drives the zoomed viewer through one long scripted session and turns what it measures into pass
 * or fail lines. The session is a coroutine: it hands made-up mouse and wheel events to the
 * gestures object, then reads the zoom back from the store and the position from the scroll view.
 * Between steps it yields to the event loop, so views can be built, laid out or removed before the
 * next reading. The steps share one photo, one pointer position and the current magnification, so
 * each starts from the state the previous ones left, and their order matters. The frame's settings
 * are recorded before the first edit and put back at the end.
 */
#include "app/viewer/ZoomSelfTest.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <coroutine>
#include <cstdio>
#include <exception>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include "app/document/RollStore.h"
#include "app/services/Dev.h"
#include "app/viewer/OverlayPointerView.h"
#include "app/viewer/ViewerGestures.h"
#include "app/viewer/ZoomScrollView.h"

using namespace Qt::StringLiterals;

namespace {

// ---- The coroutine and what it waits on --------------------------------------

// A run that starts at once and ends by itself; nobody waits for it.
struct Run {
    // The returned object is empty and holds no handle, so the coroutine frame has to look after
    // itself. It starts inside the call and, because the final suspend doesn't stop either, is
    // destroyed as soon as the body finishes.
    struct promise_type {
        Run get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        // There is no caller left to receive an exception once the body has been resumed from a
        // timer, so one that escapes ends the process.
        void unhandled_exception() { std::terminate(); }
    };
};

// Sleeps `ms` milliseconds.
struct Pause {
    int ms = 0;
    // Not ready even for 0 ms, so a pause gives the event loop at least one turn. The timer is
    // tied to the application object: once that is gone, the coroutine isn't resumed.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        QTimer::singleShot(ms, Qt::PreciseTimer, qApp, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

// Polls a condition every 0.05 s; after 200 polls answers one last reading.
struct WaitFor {
    std::function<bool()> condition;
    bool result = false;

    // A condition that already holds costs no suspension: the coroutine goes straight on without a
    // turn of the event loop.
    bool await_ready() {
        result = condition();
        return result;
    }
    void await_suspend(std::coroutine_handle<> handle) { poll(handle, 0); }
    bool await_resume() const noexcept { return result; }

  private:
    // One single-shot timer per poll, each arming the next with a higher count. With 50 ms between
    // polls and a limit of 200, a condition that stays false gives up after about 10 seconds and
    // the wait answers false. Capturing `this` works because the awaited object lives in the
    // suspended coroutine's frame until the wait ends.
    void poll(std::coroutine_handle<> handle, int pauses) {
        QTimer::singleShot(50, Qt::PreciseTimer, qApp, [this, handle, pauses] {
            if (pauses + 1 >= 200 || condition()) {
                // The condition is read again for the answer, so the result is the state at the
                // moment of resuming, also on the last poll. The resumed coroutine may destroy
                // this object, so nothing of it is touched after the resume.
                result = condition();
                handle.resume();
                return;
            }
            poll(handle, pauses + 1);
        });
    }
};

// ---- Synthetic events ------------------------------------------------------------

// A left-button mouse event at a window point, in `receiver`'s coordinates.
std::unique_ptr<QMouseEvent> mouse(QEvent::Type type, QWidget& receiver, QPointF windowPoint) {
    QWidget* window = receiver.window();
    // The local position has to match the receiver, since a child widget reads coordinates from
    // its own corner. The window itself needs no mapping.
    const QPointF local = &receiver == window ? windowPoint : receiver.mapFrom(window, windowPoint);
    // Qt's convention: a move names no button as its cause, while press, double click and release
    // name the left one. The set of held buttons is filled for a press or double click, and
    // already empty for a release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons buttons = Qt::NoButton;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        buttons = Qt::LeftButton;
    if (type == QEvent::MouseMove)
        buttons = Qt::NoButton;
    auto event = std::make_unique<QMouseEvent>(type, local, windowPoint, window->mapToGlobal(windowPoint), button,
                                               buttons, Qt::NoModifier);
    // A hand-made event carries a timestamp of 0 unless one is set; the steady clock gives values
    // that don't run backwards from one event to the next.
    event->setTimestamp(static_cast<quint64>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count()));
    return event;
}

// A left-button drag (the button held while moving).
std::unique_ptr<QMouseEvent> dragged(QWidget& receiver, QPointF windowPoint) {
    QWidget* window = receiver.window();
    return std::make_unique<QMouseEvent>(QEvent::MouseMove, windowPoint, windowPoint,
                                         window->mapToGlobal(windowPoint), Qt::NoButton, Qt::LeftButton,
                                         Qt::NoModifier);
}

// The value for a begun gesture is also printed as a number in the line of the two-finger zoom
// check.
enum class Phase { none = 0, began = 1, changed = 2, ended = 4 };

// A scroll event: precise pixel deltas (a trackpad) or lines (a wheel, one
// notch a line); with Alt held the window system reports the axes swapped.
std::unique_ptr<QWheelEvent> scrollEvent(int dy, int dx, bool precise, Phase phase, bool momentum, bool alt) {
    // Positive `dy` stands for zooming in. With Alt, a call with dy -20 and dx 0 gives an event
    // whose delta is (-20, 0), so the movement arrives on the horizontal axis.
    QPoint delta(dx, dy);
    if (alt)
        delta = QPoint(dy, dx);
    // Momentum wins over the phase argument. An event with neither keeps no phase, as the mouse
    // wheel checks need.
    Qt::ScrollPhase scrollPhase = Qt::NoScrollPhase;
    if (momentum)
        scrollPhase = Qt::ScrollMomentum;
    else if (phase == Phase::began)
        scrollPhase = Qt::ScrollBegin;
    else if (phase == Phase::changed)
        scrollPhase = Qt::ScrollUpdate;
    else if (phase == Phase::ended)
        scrollPhase = Qt::ScrollEnd;
    // Pixel deltas stay empty for a wheel, which is how the checks tell the two devices apart. Qt
    // counts 120 angle units to a notch, so one line up becomes an angle delta of (0, 120). The
    // positions are left at zero because the pointer is passed to the gestures as a separate
    // argument.
    return std::make_unique<QWheelEvent>(QPointF(), QPointF(), precise ? delta : QPoint(),
                                         precise ? delta : delta * 120, Qt::NoButton,
                                         alt ? Qt::AltModifier : Qt::NoModifier, scrollPhase, false,
                                         Qt::MouseEventSynthesizedByApplication);
}

// Used on document points, so the result is in document units; callers multiply it by the
// magnification to get the distance seen on screen.
double pointDistance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Two missing points count as the same, one missing point as different. Coordinates are compared
// exactly, which suits a value that was either left alone or copied back.
bool sameNeutral(const std::optional<CorvelCore::Point>& a, const std::optional<CorvelCore::Point>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || (a->x == b->x && a->y == b->y);
}

// What the run puts back at every way out: the frame's settings and edit
// flags as they were when it started, saved again.
struct Snapshot {
    // Shared ownership keeps the frame alive for the restore, even if the store shows another one
    // by then.
    std::shared_ptr<Frame> frame;
    CorvelCore::ConversionSettings settings{};
    bool confirmed = false;
    bool edited = false;

    explicit Snapshot(const RollStore& store) : frame(store.frame()) {
        if (frame) {
            settings = frame->settings();
            confirmed = frame->settingsConfirmed();
            edited = frame->userEdited();
        }
    }
    void restore(RollStore& store) const {
        if (!frame)
            return;
        // Compared before the settings are written back, since afterwards the two would be equal.
        // The flags are put back in either case, but the store is told only if something differed
        // and this frame is still the one shown.
        const bool changed = !(frame->settings() == settings);
        frame->setSettings(settings);
        frame->setSettingsConfirmed(confirmed);
        frame->setUserEdited(edited);
        if (changed && store.frame() == frame)
            store.settingsChanged(true);
    }
};

// Handing out a reference to a static inside the function lets both ways of starting a run set the
// same mark.
bool& started() {
    static bool once = false;
    return once;
}

// The parameters are taken by value because the caller returns at the first suspension; the copies
// live in the coroutine's frame. The lambdas below may therefore capture them and the locals by
// reference across the pauses.
Run selfTest(QPointer<ViewerGestures> coordinator, QPointer<RollStore> held, ZoomSelfTest::Hooks hooks) {
    const auto check = [&hooks](const QString& name, bool passed) {
        hooks.write((passed ? u"ZOOMTEST PASS "_s : u"ZOOMTEST FAIL "_s) + name);
    };

    // 1. The store, and a photo shown.
    if (!held) {
        hooks.write(u"ZOOMTEST FAIL no photo"_s);
        hooks.quit();
        co_return;
    }
    RollStore& store = *held;
    // The gestures object is tested inside the condition as well, as it may be destroyed while the
    // run waits.
    const bool ready = co_await WaitFor{[&] {
        return !store.after().isNull() && !store.loading() && coordinator && coordinator->window()->isVisible();
    }};
    // 2.
    if (!ready || !coordinator || store.after().isNull()) {
        hooks.write(u"ZOOMTEST FAIL no photo"_s);
        hooks.quit();
        co_return;
    }
    ViewerGestures& area = *coordinator;
    QWidget& window = *area.window();
    // The checks act for a user at this window, so it is the active one (a
    // start without focus would leave the pointer untracked).
    window.activateWindow();
    const QSize photo = store.after().size();
    // Taken before the first edit. From here on, a way out has to go through `finish`, or the
    // picked neutral and healed spots would stay in the frame.
    const Snapshot snapshot(store);
    const auto finish = [&] {
        snapshot.restore(store);
        hooks.quit();
    };
    co_await Pause{500};

    // 3. Fit, Adjust tab.
    store.setInspectorTab(0);
    // An empty zoom means Fit. The scroll view exists only while zoomed, so waiting for no live
    // view makes sure the run starts from the fitted one.
    store.setZoom(std::nullopt);
    co_await WaitFor{[] { return ZoomScrollView::live() == nullptr; }};

    // 4.
    check(u"Edit opens on After"_s, store.viewMode() == ViewMode::after);
    const double W = area.width();
    const double H = area.height();
    // Gestures take points in window coordinates, so positions chosen inside the viewer area are
    // mapped first.
    const QPointF fitPointer = area.mapTo(&window, QPointF(0.3 * W, 0.4 * H));
    // Works out where the fitted photo lies, with a margin of 18 on each side. For an area of 1036
    // × 736 and a photo of 4000 × 3000, the scale is min(0.25, 0.2333) = 0.2333, and the photo
    // covers 933.3 × 700 starting at (51.3, 18).
    const double s = std::min((W - 36) / photo.width(), (H - 36) / photo.height());
    const QRectF F((W - photo.width() * s) / 2, (H - photo.height() * s) / 2, photo.width() * s,
                   photo.height() * s);
    // The pointer's place as a fraction of the photo. With the numbers above, fx = (310.8 - 51.3)
    // / 933.3 = 0.278. Step 8 compares these with the document point found under the same pointer
    // after zooming, so they have to be taken while still at Fit.
    const double fx = (0.3 * W - F.left()) / F.width();
    const double fy = (0.4 * H - F.top()) / F.height();
    store.setInspectorTab(2);
    co_await Pause{400};

    // 5.
    {
        const auto e = scrollEvent(10, 0, true, Phase::began, false, false);
        const bool swallowed = area.scroll(*e, fitPointer);
        check(u"Crop: scrolling doesn't zoom"_s, !swallowed && !store.zoom());
    }
    store.setInspectorTab(0);
    co_await Pause{400};

    // Asks the store for the frame each time, so a reading reflects the latest edit; no frame
    // counts as no neutral point.
    const auto neutralNow = [&]() -> std::optional<CorvelCore::Point> {
        const std::shared_ptr<Frame> frame = store.frame();
        return frame ? frame->settings().neutralPoint : std::nullopt;
    };
    const auto putNeutralBack = [&](std::optional<CorvelCore::Point> before) {
        store.update([before](CorvelCore::ConversionSettings& settings) { settings.neutralPoint = before; });
    };

    // 6. The eyedropper at Fit, then zoom steps from Fit.
    bool colour = false;
    {
        const std::optional<CorvelCore::Point> before = neutralNow();
        store.setEyedropper(true);
        const bool handled = area.handle(mouse(QEvent::MouseButtonPress, window, fitPointer).get());
        const std::shared_ptr<Frame> frame = store.frame();
        if (frame) {
            const CorvelCore::ConversionSettings& settings = frame->settings();
            // Decides which outcome to expect: colour negatives always pick a neutral, slides and
            // positives only from process version 3 on. Otherwise the click must still be consumed
            // and the tool put down, with the neutral unchanged. Step 9 uses the same answer.
            colour = settings.filmType == CorvelCore::FilmType::colorNegative ||
                     ((settings.filmType == CorvelCore::FilmType::slide ||
                       settings.filmType == CorvelCore::FilmType::positive) &&
                      settings.processVersion >= 3);
        }
        if (colour) {
            check(u"eyedropper at Fit: a click on the photo picks the neutral"_s,
                  handled && !store.eyedropper() && neutralNow() && !sameNeutral(neutralNow(), before) &&
                      !store.zoom());
            // Put back at once, so that the eyedropper check at 400% starts from the original
            // value too.
            putNeutralBack(before);
        } else {
            check(u"eyedropper at Fit on B&W: a click puts it down and picks nothing (H-9)"_s,
                  handled && !store.eyedropper() && sameNeutral(neutralNow(), before) && !store.zoom());
        }
    }
    {
        const auto e = scrollEvent(-10, 0, true, Phase::began, false, false);
        const bool swallowed = area.scroll(*e, fitPointer);
        check(u"at Fit, two fingers down stay at Fit"_s, swallowed && !store.zoom());
    }
    area.zoom(0.8, fitPointer);
    check(u"zooming out at Fit stays at Fit"_s, !store.zoom());
    // The two steps follow each other without a pause, so the second arrives before the event loop
    // has had a turn. Their product, 1.25 × 1.2 = 1.5, shows that neither was lost.
    area.zoom(1.25, fitPointer);
    area.zoom(1.2, fitPointer);
    // Also waits until the store holds no zoom anchor, so that positions aren't measured while one
    // is still set.
    const bool zoomedReady = co_await WaitFor{[&] {
        ZoomScrollView* live = ZoomScrollView::live();
        return live && live->window()->isVisible() && !store.zoomAnchor();
    }};

    // 7.
    QPointer<ZoomScrollView> scroll = ZoomScrollView::live();
    if (!zoomedReady || !scroll || !scroll->documentLayer()) {
        check(u"zoomed view appears"_s, false);
        finish();
        co_return;
    }
    co_await Pause{200};
    // Tested again because the view may have been deleted during the pause.
    if (!scroll) {
        check(u"zoomed view appears"_s, false);
        finish();
        co_return;
    }
    // These three read the view through a guarded pointer: if it goes away in a later step, they
    // answer 0 or a null point, so the reading doesn't touch a deleted object.
    const auto mag = [&] { return scroll ? scroll->magnification() : 0.0; };
    const auto doc = [&](QPointF p) { return scroll ? scroll->documentPoint(p) : QPointF(); };
    const auto origin = [&] { return scroll ? scroll->origin() : QPointF(); };

    // 8. Zoom from Fit.
    const double fit = scroll->fitMagnification();
    check(QString::asprintf("from Fit: 1.25 × 1.2 = 1.5 × Fit (got %.3f)", mag() / fit), std::abs(mag() / fit - 1.5) < 0.01);
    {
        const QPointF u = doc(fitPointer);
        const double docW = scroll->documentSize().width();
        const double docH = scroll->documentSize().height();
        // Reduces to (u.x - fx × docW) × magnification, the error in screen points. For a document
        // 4000 wide and fx 0.278, x should be 1112; finding 1115 at magnification 0.35 gives 1.05,
        // inside the limit of 2.
        const double ox = docW * (u.x() / docW - fx) * mag();
        const double oy = docH * (u.y() / docH - fy) * mag();
        check(QString::asprintf("from Fit: the point under the pointer stays (off %.1f, %.1f pt)", ox, oy),
              std::abs(ox) < 2 && std::abs(oy) < 2);
    }
    check(u"toolbar and navigator read the same zoom"_s, store.zoom() && std::abs(*store.zoom() - mag()) < 0.0001 &&
                                                             std::abs(store.zoomMagnification() - mag()) < 0.0001);
    const QPointF zoomPointer = area.mapTo(&window, QPointF(0.6 * W, 0.5 * H));
    // Kept as the reference for the next zooms: the same document point must still lie under the
    // pointer after ×1.7 and again at the upper limit.
    const QPointF d0 = doc(zoomPointer);
    {
        const double m0 = mag();
        area.zoom(1.7, zoomPointer);
        const double moved = pointDistance(doc(zoomPointer), d0) * mag();
        check(QString::asprintf("zoomed: ×1.7 at the pointer (got ×%.3f, moved %.2f pt)", mag() / m0, moved),
              std::abs(mag() / m0 - 1.7) < 0.005 && moved < 1);
    }
    // Twelve doublings ask for 4096 times the current zoom, far past the limit, so the result
    // shows the clamp and not the factor.
    for (int i = 0; i < 12; ++i)
        area.zoom(2, zoomPointer);
    check(QString::asprintf("stops at 400%% (got %.0f%%)", mag() * 100), std::abs(mag() - 4) < 0.001);
    check(u"at 400% the point under the pointer still stays"_s, pointDistance(doc(zoomPointer), d0) * mag() < 1);
    check(u"the photo is found under the pointer"_s, area.overPhoto(zoomPointer));
    const QPointF navigatorCorner = area.mapTo(&window, QPointF(W - 60, 60));
    check(u"the navigator isn't taken for the photo (its own drag still works)"_s, !area.overPhoto(navigatorCorner));

    // 9. The eyedropper at 400 %.
    const QPointF O = origin();
    {
        const std::optional<CorvelCore::Point> before = neutralNow();
        store.setEyedropper(true);
        const bool handled = area.handle(mouse(QEvent::MouseButtonPress, window, zoomPointer).get());
        if (colour) {
            check(u"eyedropper at 400%: a click picks the neutral instead of panning"_s,
                  handled && !store.eyedropper() && !sameNeutral(neutralNow(), before) && origin() == O);
            putNeutralBack(before);
        } else {
            check(u"eyedropper at 400% on B&W: a click puts it down instead of panning, and picks nothing (H-9)"_s,
                  handled && !store.eyedropper() && sameNeutral(neutralNow(), before) && origin() == O);
        }
    }

    // 10. The hand tool in the Adjust tab.
    check(u"Adjust: dragging pans"_s, scroll && scroll->dragPans());
    double X1 = 0;
    {
        // At magnification 4, a drag of 40 right and 30 down moves the content by 10 and 7.5
        // document points. The photo follows the hand, so the origin goes the other way: O.x - 10
        // and O.y - 7.5.
        const QPointF end = zoomPointer + QPointF(40, 30);
        bool consumed = area.handle(mouse(QEvent::MouseButtonPress, window, zoomPointer).get());
        // The call stands before `&& consumed` so that the event is sent even if an earlier one
        // was refused; the other way round, the release could be skipped and the drag left open.
        consumed = area.handle(dragged(window, end).get()) && consumed;
        consumed = area.handle(mouse(QEvent::MouseButtonRelease, window, end).get()) && consumed;
        const QPointF O1 = origin();
        check(QString::asprintf("hand tool: press, drag 40 right / 30 down, release: the photo follows (%.1f, %.1f doc pt)",
                  O1.x() - O.x(), O1.y() - O.y()),
              consumed && std::abs(O1.x() - (O.x() - 10)) < 0.01 && std::abs(O1.y() - (O.y() - 7.5)) < 0.01);
        // Carried over to step 13, whose Space-drag starts from this origin.
        X1 = O1.x();
    }
    store.setInspectorTab(3);
    co_await Pause{400};

    // 11. The dust tools at the same zoom.
    check(u"Dust: dragging doesn't pan"_s, scroll && !scroll->dragPans());
    check(u"Dust: a press goes to the dust tools (click heals, drag strokes)"_s,
          !area.handle(mouse(QEvent::MouseButtonPress, window, zoomPointer).get()));
    const auto spotCount = [&]() -> int {
        const std::shared_ptr<Frame> frame = store.frame();
        return frame ? static_cast<int>(frame->settings().spots.size()) : 0;
    };
    const int c0 = spotCount();
    const QPointF q = doc(zoomPointer);
    // Cleared first, so a pointer found afterwards must come from the move event sent below and
    // not from an earlier one.
    store.setDustPointer(std::nullopt);
    QPointer<QWidget> hit;
    if (scroll && scroll->documentLayer()) {
        QWidget* layer = scroll->documentLayer();
        // Finds the widget that would receive a real event at this point: the child under the
        // pointer, or the layer itself if there is none. Guarded, since handling an event or the
        // pauses may delete it; it is tested before each send.
        QWidget* child = layer->childAt(layer->mapFrom(&window, zoomPointer).toPoint());
        hit = child ? child : layer;
    }
    check(u"Dust at 400%: the pointer layer is what's under the pointer"_s,
          qobject_cast<OverlayPointerView*>(hit.data()) != nullptr);
    if (hit) {
        const auto e = mouse(QEvent::MouseMove, *hit, zoomPointer);
        QCoreApplication::sendEvent(hit, e.get());
    }
    co_await Pause{200};

    // 12. The brush and a heal click.
    if (const std::optional<QPointF> pointer = store.dustPointer()) {
        const double off = pointDistance(*pointer, q) * mag();
        check(QString::asprintf("Dust at 400%%: the brush is under the pointer (off by %.1f pt)", off), off < 2);
    } else {
        check(u"Dust at 400%: the brush sees the pointer"_s, false);
    }
    if (hit) {
        // The heal goes to the widget directly, because the gestures object has just declined a
        // press in this tab. `sendEvent` handles it before returning and leaves ownership here.
        const auto down = mouse(QEvent::MouseButtonPress, *hit, zoomPointer);
        QCoreApplication::sendEvent(hit, down.get());
    }
    if (hit) {
        const auto up = mouse(QEvent::MouseButtonRelease, *hit, zoomPointer);
        QCoreApplication::sendEvent(hit, up.get());
    }
    co_await Pause{300};

    // 13. The heal's result, and Space-drag.
    {
        const std::shared_ptr<Frame> frame = store.frame();
        const std::vector<CorvelCore::Spot> spots = frame ? frame->settings().spots : std::vector<CorvelCore::Spot>{};
        std::optional<RollStore::DisplayedSpot> shown;
        // Exactly one added spot is accepted, and it is the last in the list. Its displayed
        // position is a fraction of the photo, so it is scaled by the document size before being
        // compared with the point clicked.
        if (static_cast<int>(spots.size()) == c0 + 1)
            shown = store.displayedSpot(spots.back());
        if (shown && scroll) {
            const QSizeF size = scroll->documentSize();
            const double off = pointDistance(QPointF(shown->x * size.width(), shown->y * size.height()), q) * mag();
            check(QString::asprintf("Dust at 400%%: a click heals under the pointer (off by %.1f pt)", off), off < 2);
            // Drops the added spot again, returning the list to its count before the click.
            store.update([c0](CorvelCore::ConversionSettings& settings) {
                settings.spots.resize(static_cast<std::size_t>(c0));
            });
        } else {
            hooks.write(u"ZOOMTEST FAIL Dust at 400%: a click heals ("_s +
                        QString::number(static_cast<int>(spots.size()) - c0) + u" spots added)"_s);
        }
    }
    {
        // Space is held only around the three events. Dragging 20 to the left at magnification 4
        // moves the origin 20 / 4 = 5 document points to the right, so X1 + 5 is expected.
        area.setSpaceHeld(true);
        const QPointF end = zoomPointer - QPointF(20, 0);
        bool consumed = area.handle(mouse(QEvent::MouseButtonPress, window, zoomPointer).get());
        consumed = area.handle(dragged(window, end).get()) && consumed;
        consumed = area.handle(mouse(QEvent::MouseButtonRelease, window, end).get()) && consumed;
        area.setSpaceHeld(false);
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        QGuiApplication::restoreOverrideCursor();
        check(u"Dust: Space-drag pans instead"_s, consumed && std::abs(origin().x() - (X1 + 5)) < 0.01);
    }
    store.setInspectorTab(0);
    co_await Pause{400};

    // 14. The double click and the trackpad, in the Adjust tab.
    {
        const double mD = mag();
        const bool handled = area.handle(mouse(QEvent::MouseButtonDblClick, window, zoomPointer).get());
        // Completes the click, so that the following steps don't begin with a button still down.
        area.handle(mouse(QEvent::MouseButtonRelease, window, zoomPointer).get());
        check(QString::asprintf("double-click: 100%% at the pointer (from %.0f%%, now %.0f%%)", mD * 100, mag() * 100),
              handled && std::abs(mag() - 1) < 0.001 && store.zoom() && std::abs(*store.zoom() - 1) < 0.001);
    }
    {
        const QPointF d1 = doc(zoomPointer);
        const double m1 = mag();
        const auto e = scrollEvent(10, 0, true, Phase::began, false, false);
        const bool handled = area.scroll(*e, zoomPointer);
        // The expected factor is taken from the gestures' own conversion of this event. An event
        // without a factor gives 0, which fails the check through `f > 1`.
        const double f = ViewerGestures::zoomFactor(*e).value_or(0);
        const double moved = pointDistance(doc(zoomPointer), d1) * mag();
        const bool precise = !e->pixelDelta().isNull();
        check(QString::asprintf("two fingers up zoom in at the pointer: ×%.3f (precise %d, phase %lu, inverted %d; moved %.2f pt)",
                  mag() / m1, precise ? 1 : 0, static_cast<unsigned long>(Phase::began), e->inverted() ? 1 : 0,
                  moved),
              handled && precise && f > 1 && std::abs(mag() / m1 - f) < 0.0005 && moved < 1);
    }
    // The reference for the next three checks, none of which may change the zoom; it is compared
    // exactly.
    const double mB = mag();
    {
        // Sent as a continuation of the gesture begun above: 30 sideways against 5 up. It must be
        // swallowed, yet leave the zoom alone.
        const auto e = scrollEvent(5, 30, true, Phase::changed, false, false);
        const bool swallowed = area.scroll(*e, zoomPointer);
        check(u"a mostly sideways swipe does nothing"_s, swallowed && mag() == mB);
    }
    {
        const auto e = scrollEvent(10, 0, true, Phase::none, true, false);
        const bool swallowed = area.scroll(*e, zoomPointer);
        check(u"its momentum after the fingers lift doesn't zoom"_s, swallowed && mag() == mB);
    }
    // Closes the zoom gesture, so the Alt gesture below starts as one of its own.
    area.scroll(*scrollEvent(0, 0, true, Phase::ended, false, false), zoomPointer);
    {
        const QPointF O2 = origin();
        const auto A = scrollEvent(-20, 0, true, Phase::began, false, true);
        const auto B = scrollEvent(0, 0, true, Phase::ended, false, true);
        check(u"Alt + two fingers is left to the scroll view (pans)"_s, !area.scroll(*A, zoomPointer));
        // This event carries no Alt, and momentum without Alt was swallowed a moment ago. It can
        // be declined here only because the gestures remember that the current gesture began as a
        // pan, so it has to come after A and before the end event B.
        const auto C = scrollEvent(-20, 0, true, Phase::none, true, false);
        check(u"an Alt-pan's momentum coasts on (the scroll view's)"_s, !area.scroll(*C, zoomPointer));
        area.scroll(*B, zoomPointer);
        if (scroll) {
            // The gestures only declined these events; nothing passed them on. They are sent to
            // the viewport by hand to see the pan itself, and the pause after them leaves time for
            // the movement to finish.
            QCoreApplication::sendEvent(scroll->viewport(), A.get());
            QCoreApplication::sendEvent(scroll->viewport(), B.get());
        }
        co_await Pause{600};
        const QPointF O3 = origin();
        check(QString::asprintf("and the scroll view pans (moved %.1f, %.1f doc pt), zoom unchanged", O3.x() - O2.x(),
                  O3.y() - O2.y()),
              O3 != O2 && mag() == mB);
    }

    // 15. The mouse wheel.
    {
        const QPointF w0 = doc(zoomPointer);
        const double mW = mag();
        const auto e = scrollEvent(1, 0, false, Phase::none, false, false);
        const bool handled = area.scroll(*e, zoomPointer);
        const double moved = pointDistance(doc(zoomPointer), w0) * mag();
        check(QString::asprintf("a mouse wheel notch away zooms in ×%.3f at the pointer (moved %.2f pt)", mag() / mW, moved),
              handled && e->pixelDelta().isNull() && std::abs(mag() / mW - 1.2) < 0.0005 && moved < 1);
        const auto alt = scrollEvent(1, 0, false, Phase::none, false, true);
        check(u"Alt + mouse wheel is left to the scroll view (pans)"_s, !area.scroll(*alt, zoomPointer));
    }

    // 16. A 41-event swipe.
    {
        const QPointF s0 = doc(zoomPointer);
        const double mS = mag();
        double between = 0;
        std::vector<double> times;
        QPointF last = s0;
        for (int i = 0; i <= 40; ++i) {
            // Forty-one events of 2 pixels, 82 in all, one begun and forty changed, with 8 ms
            // between them.
            const auto e = scrollEvent(2, 0, true, i == 0 ? Phase::began : Phase::changed, false, false);
            // How far the point under the pointer has slipped since the previous event was
            // handled, that is, during the pause. The sum is printed but not judged; the check
            // goes by the position after settling.
            const double drift = pointDistance(doc(zoomPointer), last);
            const double mi = mag();
            // Times only the handling of the event, without the pause. The slowest of the 41 must
            // stay under 8 ms, the length of the pause between two events.
            const auto before = std::chrono::steady_clock::now();
            area.scroll(*e, zoomPointer);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
            last = doc(zoomPointer);
            co_await Pause{8};
            between += mi * drift;
        }
        area.scroll(*scrollEvent(0, 0, true, Phase::ended, false, false), zoomPointer);
        co_await Pause{400};
        const double expected = 1.3881889722894125;
        const double settled = pointDistance(doc(zoomPointer), s0) * mag();
        const double mean = times.empty() ? 0 : std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
        const double most = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
        check(QString::asprintf("a 41-event swipe: ×%.3f (expected ×%.3f), moved %.2f pt after settling (%.2f between events); per "
                  "event %.2f ms mean, %.2f ms max",
                  mag() / mS, expected, settled, between, mean, most),
              std::abs(mag() / mS - expected) < 0.01 && settled < 1 && !times.empty() && most < 8);
    }

    // 17. Back to Fit.
    area.zoom(0.01, zoomPointer);
    check(u"zooming out past Fit goes back to Fit"_s, !store.zoom());
    const bool gone = co_await WaitFor{[] { return ZoomScrollView::live() == nullptr; }};
    check(u"and the fitted view returns"_s, gone);
    store.setInspectorTab(3);
    co_await Pause{400};

    // 18. The overlay follows the view's magnification.
    store.setZoom(4.0);
    const bool reached = co_await WaitFor{[] {
        ZoomScrollView* live = ZoomScrollView::live();
        return live && std::abs(live->magnification() - 4.0) < 0.001;
    }};
    // Fetched anew, as step 17 waited for the earlier view to go away.
    QPointer<ZoomScrollView> v = ZoomScrollView::live();
    if (!reached || !v) {
        check(u"Heal, Fit → 400%: the zoomed view reaches 400%"_s, false);
    } else {
        co_await Pause{300};
        if (v) {
            const auto om = [&] { return v->overlayMagnification; };
            const bool ok1 = om() && std::abs(*om() - v->magnification()) < 0.001;
            // Read back with no pause in between, so the overlay must follow within the call
            // itself: 3.0 right after setting 3.0, then 4.0 again. An overlay updated later from
            // the event loop would fail here.
            v->setMagnification(3.0);
            const bool ok2 = om() && std::abs(*om() - 3.0) < 0.001;
            v->setMagnification(4.0);
            check(QString::asprintf("Heal, Fit → 400%%: the overlay is drawn for the view's magnification (%.2f, view %.2f), and "
                      "follows a change made under it at once (H-8)",
                      om().value_or(0), v->magnification()),
                  ok1 && ok2 && om() && std::abs(*om() - 4.0) < 0.001);
        } else {
            check(u"Heal, Fit → 400%: the zoomed view reaches 400%"_s, false);
        }
    }

    // 19.
    store.setZoom(std::nullopt);
    store.setInspectorTab(0);
    co_await WaitFor{[] { return ZoomScrollView::live() == nullptr; }};
    co_await Pause{300};
    finish();
}

}  // namespace

namespace ZoomSelfTest {

bool launchedWithOption() { return QCoreApplication::arguments().contains(u"--zoom-self-test"_s); }

bool wanted() { return Dev::enabled() && launchedWithOption(); }

// A folder name made only of spaces counts as none.
bool scratchCatalogue() {
    const std::optional<QString> folder = Dev::catalogDir();
    return folder && !folder->trimmed().isEmpty();
}

Hooks processHooks() {
    // Whether a check has failed so far: the process then ends with 1.
    auto failed = std::make_shared<bool>(false);
    return Hooks{[failed](const QString& text) {
                     // Goes by the start of the text, so failures written without a named check,
                     // such as a missing photo, also lead to exit code 1.
                     if (text.startsWith(u"ZOOMTEST FAIL"))
                         *failed = true;
                     const QByteArray line = text.toUtf8() + '\n';
                     std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
                     // Flushed line by line, so the output is complete up to the current check
                     // even when it goes to a pipe.
                     std::fflush(stdout);
                 },
                 [failed] { QCoreApplication::exit(*failed ? 1 : 0); }};
}

// Runs without asking whether a run is wanted or the catalogue is a scratch one; that is up to the
// caller. The coroutine begins inside this call and returns at its first suspension.
void start(ViewerGestures& gestures, RollStore& store, Hooks hooks) {
    started() = true;
    selfTest(QPointer<ViewerGestures>(&gestures), QPointer<RollStore>(&store), std::move(hooks));
}

void startOnce(ViewerGestures& gestures, RollStore& store) {
    if (started() || !wanted())
        return;
    // Marked before the catalogue is tested, so a refused run writes its line once even if this is
    // called again.
    started() = true;
    Hooks hooks = processHooks();
    if (!scratchCatalogue()) {
        // The run edits the shown frame: never on the user's own catalogue.
        hooks.write(u"ZOOMTEST FAIL no scratch catalogue (CORVEL_CATALOG_DIR)"_s);
        // Leaving has to wait for the event loop, as `QCoreApplication::exit` has no effect before
        // the loop is running.
        QTimer::singleShot(0, qApp, hooks.quit);
        return;
    }
    // After the window is up, from the event loop.
    QPointer<ViewerGestures> coordinator(&gestures);
    QPointer<RollStore> held(&store);
    QTimer::singleShot(0, qApp, [coordinator, held, hooks] {
        selfTest(coordinator, held, hooks);
    });
}

}  // namespace ZoomSelfTest
