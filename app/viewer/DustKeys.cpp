/*
 * Maps key events from an application-wide event filter to dust commands on the store. actionFor
 * alone decides what a key means, from the dust mode, the modifiers and the focus, and both wants
 * and handle start from its answer, so claiming a key and acting on it rest on the same rules. The
 * filter asks wants about a shortcut override, which changes nothing, and calls handle for a key
 * press.
 */
#include "app/viewer/DustKeys.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"

using namespace Qt::StringLiterals;

namespace {

// With no focus widget each cast gives null and the answer is false. The spin box has its own test
// because it takes the focus on behalf of its inner line edit.
bool typing() {
    const QWidget* focus = QApplication::focusWidget();
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
           qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

// A selected spot the current frame has; an index beyond its spots
// selects none.
bool spotSelected(const RollStore* store) {
    if (store == nullptr)
        return false;
    const std::optional<int> selected = store->selectedSpot();
    const std::shared_ptr<Frame> frame = store->frame();
    return selected && frame && *selected >= 0 && std::size_t(*selected) < frame->settings().spots.size();
}

}  // namespace

DustKeys::DustKeys(RollStore& store, QObject* parent) : QObject(parent), store_(&store) {
    qApp->installEventFilter(this);
}

DustKeys::~DustKeys() {
    // qApp is null when the application object has gone before this one.
    if (qApp)
        qApp->removeEventFilter(this);
}

DustKeys::Action DustKeys::actionFor(const QKeyEvent& event) const {
    const RollStore* store = store_.data();
    if (store == nullptr || !store->dustMode())
        return Action::none;
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return Action::none;
    if (typing())
        return Action::none;
    // The typed text is compared, not the key code, and ahead of the Alt test, so a layout that
    // needs Alt for brackets can still step the brush.
    if (event.text() == u"["_s)
        return Action::smaller;
    if (event.text() == u"]"_s)
        return Action::larger;
    if (event.modifiers() & Qt::AltModifier)
        return Action::none;
    switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return spotSelected(store) ? Action::remove : Action::none;
    case Qt::Key_Escape:
        return Action::cancel;
    default:
        return Action::none;
    }
}

bool DustKeys::cancelPending(const RollStore& store) {
    return spotSelected(&store) || store.cloneSource() || store.cloneOffset();
}

bool DustKeys::wants(const QKeyEvent& event) const {
    switch (actionFor(event)) {
    case Action::none:
        return false;
    case Action::cancel: {
        const RollStore* store = store_.data();
        // Escape maps to cancel even with nothing pending, so it is claimed only when there is
        // something to back out of.
        return store != nullptr && cancelPending(*store);
    }
    default:
        return true;
    }
}

bool DustKeys::handle(const QKeyEvent& event) {
    // Any answer but none means actionFor found the store alive, so store_ is used below without a
    // null test.
    switch (actionFor(event)) {
    case Action::none:
        return false;
    case Action::smaller:
        store_->stepBrush(-1);
        return true;
    case Action::larger:
        store_->stepBrush(1);
        return true;
    case Action::remove:
        store_->removeSelectedSpot();
        return true;
    case Action::cancel:
        return store_->cancelDustTool();
    }
    return false;
}

bool DustKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (wants(key)) {
            // The key press comes next, to the filter, not to a shortcut.
            key.accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // A key left alone may come by again on its way to a parent; a
        // refused key has changed nothing, so it is refused again.
        if (handle(static_cast<const QKeyEvent&>(*event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
