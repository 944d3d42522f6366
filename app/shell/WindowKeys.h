// The main window's plain keys that no menu command and no focused control
// takes.
//
// `WindowKeys` watches the window's own QWindow, so it sees every key once,
// before any widget: Tab hides or shows both side panels, F (or F11) toggles
// full screen, Space fires the tethered camera in Capture mode. Any other
// key, and these whenever they don't apply, travel on unchanged.
//
// `FrameKeys` answers what the window's widgets leave over: Left and Right
// step through the open roll, the digits rate a frame or give it a colour
// label (the selection in Library, the current frame elsewhere).
//
// Neither acts while a window-modal dialog is open over the window or a text
// control has the keyboard focus, nor with Shift, Ctrl, Alt or Meta held.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/services/AppMode.h"

class LayoutStore;
class QKeyEvent;
class QSettings;
class QWidget;
class QWindow;
class Roll;
class RollStore;

class WindowKeys : public QObject {
    Q_OBJECT

  public:
    enum class Action { togglePanels, toggleFullScreen, capture };

    // The preference that lets Tab move the keyboard focus, as keyboard
    // navigation of every control does; off by default.
    static constexpr QStringView tabMovesFocusKey = u"tabMovesFocus";

    // Watches `window`'s QWindow from when it exists; every reference must
    // outlive this object.
    WindowKeys(QWidget& window, LayoutStore& layout, RollStore& store, QSettings& defaults, QObject* parent = nullptr);
    ~WindowKeys() override;

    // True exactly while the window is in Capture mode.
    bool capturing() const { return capturing_; }
    void setCapturing(bool capturing) { capturing_ = capturing; }

    // Fires the camera; the capture manager's own by default.
    void setFire(std::function<void()> fire) { fire_ = std::move(fire); }

    // The most recently installed keys, while they exist.
    static QPointer<WindowKeys> current;

    // The key decision, without side effects: `event` reached `target`, the
    // QWindow it was sent to; `window` is the main window.
    static std::optional<Action> action(const QKeyEvent& event, const QWindow* target, const QWidget& window,
                                        bool capturing, bool tabMovesFocus);
    // The same decision for a key that reaches `window`'s own QWindow, with
    // the "Tab moves keyboard focus" preference as the keys installed on
    // that window read it (the application's defaults when none are).
    static std::optional<Action> action(const QKeyEvent& event, const QWidget& window, bool capturing);
    // The "Tab moves keyboard focus" preference as the keys of `window` read
    // it.
    static bool tabMovesFocus(const QWidget& window);

    // The window these keys belong to, while it exists.
    QWidget* window() const;
    // Whether the keys watch the window's QWindow (they do once it has been
    // shown).
    bool installed() const;


  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void install();
    bool handle(const QKeyEvent& event);

    QPointer<QWidget> window_;
    LayoutStore& layout_;
    RollStore& store_;
    QSettings& defaults_;
    QPointer<QWindow> watched_;
    bool capturing_ = false;
    std::function<void()> fire_;
};

class FrameKeys : public QObject {
  public:
    // Answers the keys that reach `window` itself; `mode` reads the window's
    // mode. Both must outlive this object.
    FrameKeys(QWidget& window, RollStore& store, std::function<AppMode()> mode, QObject* parent = nullptr);

    // The arrows and digits are not the window's while the Library grid
    // shows search, collection or project hits.
    static bool stepsHidden(AppMode mode, const RollStore& store);

    // Whether the key press was used.
    bool handle(const QKeyEvent& event);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    RollStore& store_;
    std::function<AppMode()> mode_;
};
