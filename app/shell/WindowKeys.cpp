/*
 * Two event filters at different depths turn plain key presses into actions. The first sits on the
 * native window and decides before widgets see the key; the second sits on the top-level widget
 * and gets what reaches it. In both, a filter passes a key press to handle, and a true result
 * accepts the event and stops it, while false lets it travel on. The decision in the first is a
 * static function apart from the effects, so it can be asked without triggering anything.
 */
#include "app/shell/WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "app/camera/CaptureManager.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/services/AppDefaults.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/WindowFocus.h"

using namespace Qt::StringLiterals;

namespace {

// The keypad flag is deliberately absent from this mask, so keys that carry it, such as keypad
// digits, still count as unmodified.
constexpr Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

QPointer<WindowKeys> WindowKeys::current;

WindowKeys::WindowKeys(QWidget& window, LayoutStore& layout, RollStore& store, QSettings& defaults, QObject* parent)
    : QObject(parent), window_(&window), layout_(layout), store_(store), defaults_(defaults) {
    setObjectName(u"windowKeys"_s);
    fire_ = [this] { store_.capture().capture(); };
    // The QWindow comes with the first show; a new one after the widget was
    // made native again is watched instead.
    window.installEventFilter(this);
    // Takes effect at once if the window already has its QWindow; otherwise the handle is null and
    // the filter on the widget calls this again on Show.
    install();
    current = this;
}

WindowKeys::~WindowKeys() {
    if (watched_)
        watched_->removeEventFilter(this);
    if (window_)
        window_->removeEventFilter(this);
    // A newer instance may have taken this place already, and it must not be cleared by an older
    // one going away.
    if (current == this)
        current = nullptr;
}

QWidget* WindowKeys::window() const { return window_.data(); }

bool WindowKeys::installed() const { return !watched_.isNull(); }

// Can be called repeatedly: an unchanged handle returns early, and a changed one moves the filter
// over. The pointer to the old QWindow turns null if Qt has destroyed it, so it is checked before
// use.
void WindowKeys::install() {
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (handle == watched_)
        return;
    if (watched_)
        watched_->removeEventFilter(this);
    watched_ = handle;
    if (watched_)
        watched_->installEventFilter(this);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
            install();
        // The widget's events are only observed, never consumed.
        return false;
    }
    if (watched != watched_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!handle(*key))
        return false;
    key->accept();
    return true;
}

std::optional<WindowKeys::Action> WindowKeys::action(const QKeyEvent& event, const QWindow* target,
                                                     const QWidget& window, bool capturing, bool tabMovesFocus) {
    // Repeats are dropped, since holding F would flip full screen back and forth and holding Space
    // would fire again and again.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat())
        return std::nullopt;
    if (target == nullptr || target != window.windowHandle())
        return std::nullopt;
    // Shift+Tab arrives as Backtab (with or without Shift in the
    // modifiers): a modified Tab, which names nothing.
    if ((event.modifiers() & held) || event.key() == Qt::Key_Backtab)
        return std::nullopt;
    if (WindowFocus::sheetAttached(window) || WindowFocus::textHasFocus(window))
        return std::nullopt;
    if (event.key() == Qt::Key_Tab)
        return tabMovesFocus ? std::nullopt : std::optional(Action::togglePanels);
    // F is matched by the typed text rather than the key code. With Caps Lock on the text is "F"
    // without a Shift modifier, hence the lower-casing. F11 is matched by its key code.
    if (event.key() == Qt::Key_F11 || (!event.text().isEmpty() && event.text().toLower() == u"f"_s))
        return Action::toggleFullScreen;
    if (capturing && event.key() == Qt::Key_Space)
        return Action::capture;
    return std::nullopt;
}

std::optional<WindowKeys::Action> WindowKeys::action(const QKeyEvent& event, const QWidget& window, bool capturing) {
    return action(event, window.windowHandle(), window, capturing, tabMovesFocus(window));
}

bool WindowKeys::tabMovesFocus(const QWidget& window) {
    // The settings of the current keys apply only if they belong to this very window.
    const QSettings& defaults = current && current->window_ == &window ? current->defaults_ : AppDefaults::store();
    return AppDefaults::boolValue(defaults, tabMovesFocusKey.toString(), false);
}

bool WindowKeys::handle(const QKeyEvent& event) {
    QWidget* const window = window_.data();
    if (window == nullptr || !window->isVisible())
        return false;
    // Read on each press, so a changed preference works from the next key on.
    const bool tabMovesFocus = AppDefaults::boolValue(defaults_, tabMovesFocusKey.toString(), false);
    const std::optional<Action> decided = action(event, watched_, *window, capturing_, tabMovesFocus);
    if (!decided)
        return false;
    switch (*decided) {
        case Action::togglePanels: {
            PanelLayout changed = layout_.current();
            // If either panel is visible, both are hidden; both appear only when both were hidden.
            // Sidebar shown and inspector hidden gives none, and the next Tab gives both.
            const bool show = !(changed.showSidebar || changed.showInspector);
            changed.showSidebar = show;
            changed.showInspector = show;
            layout_.setCurrent(changed);
            return true;
        }
        case Action::toggleFullScreen:
            // Flips just the full-screen bit, so a maximized window keeps its maximized bit on the
            // way in and out.
            window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
            return true;
        case Action::capture:
            // When the camera can't shoot or there is no target for the frame, Space is not used
            // up and travels on to the widgets.
            if (!store_.capture().canCapture() || !store_.captureTarget())
                return false;
            if (fire_)
                fire_();
            return true;
    }
    return false;
}

FrameKeys::FrameKeys(QWidget& window, RollStore& store, std::function<AppMode()> mode, QObject* parent)
    : QObject(parent), window_(window), store_(store), mode_(std::move(mode)) {
    setObjectName(u"frameKeys"_s);
    window.installEventFilter(this);
}

bool FrameKeys::stepsHidden(AppMode mode, const RollStore& store) {
    return mode == AppMode::Library && store.showsResults();
}

bool FrameKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_ || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!handle(*key))
        return false;
    key->accept();
    return true;
}

bool FrameKeys::handle(const QKeyEvent& event) {
    // Shift is let through here because some keyboard layouts type digits with it; the arrows
    // refuse it separately below. Repeats are not filtered, so a held arrow keeps stepping.
    if (event.type() != QEvent::KeyPress || (event.modifiers() & held & ~Qt::ShiftModifier))
        return false;
    if (WindowFocus::sheetAttached(window_) || WindowFocus::textHasFocus(window_))
        return false;
    // Asked on each press, since the mode can change during this object's life.
    const AppMode mode = mode_();
    if (stepsHidden(mode, store_))
        return false;
    if (event.key() == Qt::Key_Left || event.key() == Qt::Key_Right) {
        if (event.modifiers() & Qt::ShiftModifier)
            return false;
        store_.step(event.key() == Qt::Key_Left ? -1 : +1);
        return true;
    }
    // Digits, held or not.
    const QString text = event.text();
    if (text.isEmpty() || !text.front().isDigit() || mode == AppMode::Capture)
        return false;
    // Only the first character is passed on, as a view into the local string, which must therefore
    // live until the call returns. The store's answer decides whether the key counts as used.
    return store_.handleKey(QStringView(text).first(1), mode == AppMode::Library);
}
