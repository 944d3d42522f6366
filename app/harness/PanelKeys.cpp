#include "app/harness/PanelKeys.h"

#include <chrono>
#include <memory>
#include <optional>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include "app/harness/Screenshot.h"
#include "app/scripted/ReportLines.h"
#include "app/shell/WindowKeys.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/PaneButton.h"
#include "app/widgets/PanelLayout.h"
#include "app/widgets/WindowFocus.h"

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace PanelKeysParts {
namespace {

constexpr auto keySettle = 300ms;
constexpr auto sheetSettle = 500ms;
constexpr auto hiddenPanelSettle = 400ms;
constexpr QSize sheetSize{200, 100};

void panelCheck(const QString& name, bool passed) {
    ReportLines::print(u"PANELSTEST "_s + (passed ? u"PASS "_s : u"FAIL "_s) + name);
}

// A key press as the keyboard makes it: not a repeat, its text the same
// with and without modifiers, stamped with the monotonic clock.
std::unique_ptr<QKeyEvent> panelKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    auto event = std::make_unique<QKeyEvent>(QEvent::KeyPress, key, modifiers, text, false, 1);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    event->setTimestamp(static_cast<quint64>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
    return event;
}

std::unique_ptr<QKeyEvent> fKey(Qt::KeyboardModifiers modifiers) { return panelKey(Qt::Key_F, modifiers, u"f"_s); }
std::unique_ptr<QKeyEvent> spaceKey() { return panelKey(Qt::Key_Space, Qt::NoModifier, u" "_s); }
std::unique_ptr<QKeyEvent> tabKey() { return panelKey(Qt::Key_Tab, Qt::NoModifier, u"\t"_s); }
// X11 sends Shift+Tab as Backtab, Shift still held.
std::unique_ptr<QKeyEvent> shiftTabKey() { return panelKey(Qt::Key_Backtab, Qt::ShiftModifier, u"\t"_s); }

// The key through the window's QWindow, the way a typed key arrives: the
// window's own keys first, then the focus widget (or the window itself).
void deliverKey(QWidget& window, std::unique_ptr<QKeyEvent> event) {
    if (QWindow* handle = window.windowHandle())
        QCoreApplication::sendEvent(handle, event.get());
}

std::optional<WindowKeys::Action> askKey(const QWidget& window, const QKeyEvent& event, bool capturing) {
    return WindowKeys::action(event, window, capturing);
}

// Whether F with `modifiers` would toggle full screen.
bool fullScreenKey(const QWidget& window, Qt::KeyboardModifiers modifiers, bool capturing) {
    return askKey(window, *fKey(modifiers), capturing) == WindowKeys::Action::toggleFullScreen;
}

void clearKeyboardFocus(QWidget& window) {
    if (QWidget* focus = window.focusWidget())
        focus->clearFocus();
}

// One flag of the layout, as one change.
void setPanel(LayoutStore& layout, bool sidebar, bool shown) {
    PanelLayout next = layout.current();
    (sidebar ? next.showSidebar : next.showInspector) = shown;
    layout.setCurrent(next);
}

bool bothShown(const LayoutStore& layout) { return layout.current().showSidebar && layout.current().showInspector; }
bool bothHidden(const LayoutStore& layout) {
    return !layout.current().showSidebar && !layout.current().showInspector;
}

// Whether the window's installed keys would fire the camera on Space: they
// exist, watch this window and, capturing as they are, name the capture.
bool spaceCaptures(const QWidget& window) {
    WindowKeys* keys = WindowKeys::current.data();
    if (keys == nullptr || !keys->installed() || keys->window() != &window)
        return false;
    return askKey(window, *spaceKey(), keys->capturing()) == WindowKeys::Action::capture;
}

bool editableField(const QWidget& widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(&widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&widget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget))
        return combo->isEditable();
    return false;
}

void collectFields(QWidget* widget, QList<QWidget*>& found) {
    if (widget->isVisible() && widget->isEnabled() && editableField(*widget))
        found.append(widget);
    for (QObject* child : widget->children()) {
        auto* inner = qobject_cast<QWidget*>(child);
        if (inner != nullptr && !inner->isWindow())
            collectFields(inner, found);
    }
}

// Focuses the field; true when the window's focus is then in it.
bool focusField(QWidget& window, QWidget& field) {
    field.setFocus(Qt::OtherFocusReason);
    QWidget* focus = window.focusWidget();
    return focus != nullptr && (focus == &field || field.isAncestorOf(focus));
}

// Builds a pane button on the layout as it is, runs its action and gives
// the label it had.
QString pressPaneButton(LayoutStore& layout, PaneButton::Pane pane) {
    PaneButton button(layout, pane);
    const QString label = button.accessibleName();
    button.click();
    return label;
}

}  // namespace
}  // namespace PanelKeysParts

namespace PanelKeys {

using namespace PanelKeysParts;

QList<QWidget*> fields(QWidget* root) {
    QList<QWidget*> found;
    if (root != nullptr)
        collectFields(root, found);
    return found;
}

RunTask<> run(RunContext& run, LayoutStore& layout, AppMode mode) {
    const QPointer<QWidget> window = Screenshot::keyWindow();
    if (!window) {
        panelCheck(u"no window"_s, false);
        co_return;
    }
    const bool capturing = mode == AppMode::Capture;

    // Both panels shown, one change each.
    setPanel(layout, true, true);
    setPanel(layout, false, true);
    co_await run.sleep(keySettle);
    if (!window)
        co_return;

    // Typing in a field.
    const QList<QWidget*> found = fields(window);
    if (!found.isEmpty() && focusField(*window, *found.front())) {
        const bool fieldEditor = WindowFocus::textHasFocus(*window);
        panelCheck(u"F while typing in a field types it"_s, !fullScreenKey(*window, Qt::NoModifier, capturing));
        panelCheck(u"and so does Space"_s, askKey(*window, *spaceKey(), capturing) != WindowKeys::Action::capture);
        deliverKey(*window, tabKey());
        co_await run.sleep(keySettle);
        if (!window)
            co_return;
        panelCheck(u"Tab while typing in a field leaves the panels (field editor "_s +
                       (fieldEditor ? u"true"_s : u"false"_s) + u')',
                   fieldEditor && bothShown(layout));
    } else {
        panelCheck(u"Tab while typing in a field leaves the panels (no field found)"_s, false);
    }

    clearKeyboardFocus(*window);
    panelCheck(u"F toggles full screen"_s, fullScreenKey(*window, Qt::NoModifier, capturing));
    panelCheck(u"but not Shift-F or Ctrl+F"_s, !fullScreenKey(*window, Qt::ShiftModifier, capturing) &&
                                                       !fullScreenKey(*window, Qt::ControlModifier, capturing));

    // A window-modal dialog over the window for half a second. Closing it
    // hands the keyboard focus back as it was: a window taking activation
    // back with no focus widget would otherwise give the focus to its first
    // control.
    {
        const QPointer<QWidget> focusBefore = window->focusWidget();
        QPointer<QDialog> sheet = new QDialog(window);
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->resize(sheetSize);
        sheet->open();
        co_await run.sleep(sheetSettle);
        if (!window)
            co_return;
        panelCheck(u"nor F, Tab or Space with a sheet up"_s,
                   !fullScreenKey(*window, Qt::NoModifier, capturing) &&
                       askKey(*window, *spaceKey(), capturing) != WindowKeys::Action::capture &&
                       !askKey(*window, *tabKey(), capturing).has_value());
        if (sheet) {
            sheet->done(QDialog::Rejected);
            delete sheet.data();
        }
        co_await run.sleep(sheetSettle);
        if (!window)
            co_return;
        if (focusBefore)
            focusBefore->setFocus(Qt::OtherFocusReason);
        else
            clearKeyboardFocus(*window);
    }

    // Tab toggles both panels.
    deliverKey(*window, tabKey());
    co_await run.sleep(keySettle);
    if (!window)
        co_return;
    panelCheck(u"Tab hides both panels"_s, bothHidden(layout));
    deliverKey(*window, tabKey());
    co_await run.sleep(keySettle);
    if (!window)
        co_return;
    panelCheck(u"Tab again shows both"_s, bothShown(layout));

    setPanel(layout, false, false);
    deliverKey(*window, tabKey());
    co_await run.sleep(keySettle);
    if (!window)
        co_return;
    panelCheck(u"with one panel hidden, Tab hides both"_s, bothHidden(layout));

    deliverKey(*window, shiftTabKey());
    co_await run.sleep(keySettle);
    if (!window)
        co_return;
    panelCheck(u"Shift-Tab leaves them"_s, bothHidden(layout));
    const QWidget* focus = window->focusWidget();
    ReportLines::print(u"PANELSTEST focus after Shift-Tab: "_s +
                       (focus != nullptr ? QString::fromLatin1(focus->metaObject()->className()) : u"none"_s));

    clearKeyboardFocus(*window);
    deliverKey(*window, tabKey());
    co_await run.sleep(keySettle);
    if (!window)
        co_return;
    panelCheck(u"and Tab shows both"_s, bothShown(layout));

    // The panel buttons change the layout at once.
    const QString hideSidebar = pressPaneButton(layout, PaneButton::Pane::sidebar);
    panelCheck(u"the sidebar's button hides it"_s, hideSidebar == u"Hide Sidebar"_s &&
                                                        !layout.current().showSidebar &&
                                                        layout.current().showInspector);
    const QString showSidebar = pressPaneButton(layout, PaneButton::Pane::sidebar);
    panelCheck(u"and the same toggle shows it again"_s, showSidebar == u"Show Sidebar"_s && bothShown(layout));
    const QString hideInspector = pressPaneButton(layout, PaneButton::Pane::inspector);
    panelCheck(u"the right pane's button hides it"_s, hideInspector == u"Hide Inspector"_s &&
                                                           layout.current().showSidebar &&
                                                           !layout.current().showInspector);
    const QString showInspector = pressPaneButton(layout, PaneButton::Pane::inspector);
    panelCheck(u"and the toolbar's show-inspector button shows it"_s,
               showInspector == u"Show Inspector"_s && bothShown(layout));

    // Space, with the inspector shown and hidden.
    const bool spaceShown = spaceCaptures(*window);
    setPanel(layout, false, false);
    co_await run.sleep(hiddenPanelSettle);
    if (!window)
        co_return;
    const bool spaceHidden = spaceCaptures(*window);
    setPanel(layout, false, true);
    co_await run.sleep(keySettle);
    if (!window)
        co_return;
    if (capturing)
        panelCheck(u"Space captures in Capture with the panel shown and with it hidden"_s, spaceShown && spaceHidden);
    else
        panelCheck(u"outside Capture Space is left to the viewer"_s, !spaceShown && !spaceHidden);

    // The state the window's picture is taken in.
    setPanel(layout, true, false);
    co_await run.sleep(keySettle);
    panelCheck(u"sidebar collapsed, right pane open for the screenshot"_s,
               !layout.current().showSidebar && layout.current().showInspector);
}

}  // namespace PanelKeys
