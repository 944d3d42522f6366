/*
 * Filters the whole application's events to let Escape finish the current lesson. A key stroke
 * passes here twice: as a shortcut override, which is accepted to keep shortcuts from taking it,
 * and then as the key press, which calls Training::finish(). Both passes ask wants(), which
 * changes nothing itself, so they decide by the same rules.
 */
#include "app/preferences/TrainingKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include "app/document/RollStore.h"
#include "app/viewer/DustKeys.h"
#include "app/widgets/Training.h"
#include "app/widgets/WindowFocus.h"

namespace {

// Other modifier bits, such as the keypad flag, do not disqualify the key.
constexpr Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool editingText(const QWidget& window) {
    const QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
        qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus))
        return true;
    return WindowFocus::textHasFocus(window);
}

}  // namespace

TrainingKeys::TrainingKeys(QWidget& window, RollStore* store, Training& training, QObject* parent)
    : QObject(parent), window_(&window), store_(store), training_(training) {
    setObjectName(QStringLiteral("trainingKeys"));
    qApp->installEventFilter(this);
}

TrainingKeys::~TrainingKeys() {
    // The application object may already be gone when this is destroyed during shutdown.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TrainingKeys::wants(const QKeyEvent& event, const QObject* receiver) const {
    // Ignoring auto-repeat means that holding Escape down cannot skip a second lesson.
    if (event.key() != Qt::Key_Escape || event.isAutoRepeat())
        return false;
    const QWidget* window = window_.data();
    if (window == nullptr || !window->isVisible() || receiver == nullptr)
        return false;
    // The filter sees a key at the native window handle as well as at widgets, so a receiver of
    // either kind counts if it belongs to this window.
    if (receiver->isWidgetType()) {
        if (static_cast<const QWidget*>(receiver)->window() != window)
            return false;
    } else if (receiver != window->windowHandle()) {
        return false;
    }
    if (event.modifiers() & held)
        return false;
    if (QApplication::activeModalWidget() != nullptr || WindowFocus::sheetAttached(*window))
        return false;
    if (editingText(*window))
        return false;
    // With no callout drawn, Escape would end a lesson the user cannot see.
    if (!training_.active() || training_.context().sheet || !training_.drawn())
        return false;
    // Escape backs out of the dust tools' selection first.
    if (const RollStore* store = store_.data(); store && store->dustMode() && DustKeys::cancelPending(*store))
        return false;
    return true;
}

bool TrainingKeys::handle(const QKeyEvent& event, const QObject* receiver) {
    if (!wants(event, receiver))
        return false;
    training_.finish();
    return true;
}

bool TrainingKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep Escape from any shortcut, so that it arrives as a key press.
        auto* key = static_cast<QKeyEvent*>(event);
        if (wants(*key, watched))
            key->accept();
        // Accepting marks the override as taken, but the event itself still travels on; the lesson
        // is skipped later, by the key press.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!handle(*key, watched))
        return false;
    key->accept();
    // Stops the press here, so no widget acts on the same Escape.
    return true;
}
