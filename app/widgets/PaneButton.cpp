/*
 * Shows and flips one side panel's flag in the shared layout store. A click sends a flipped copy
 * to setCurrent, whose currentChanged signal brings refresh, and that updates symbol, tooltip and
 * name. The button keeps no shown state of its own, so it also follows changes made elsewhere. The
 * store is held by reference and must outlive the button.
 */
#include "app/widgets/PaneButton.h"

#include <QPainter>

#include "app/widgets/KeyTable.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int paneSymbolSize = 13;

}  // namespace

PaneButton::PaneButton(LayoutStore& layout, Pane pane, QWidget* parent)
    : QAbstractButton(parent), layout_(layout), pane_(pane) {
    setFixedSize(frame);
    setFocusPolicy(Qt::TabFocus);
    connect(&layout_, &LayoutStore::currentChanged, this, &PaneButton::refresh);
    connect(this, &QAbstractButton::clicked, this, [this] { layout_.setCurrent(flipped(pane_, layout_.current())); });
    // The signal comes only with a change, so the first look has to be fetched here.
    refresh();
}

PaneButton::Look PaneButton::look(Pane pane, const PanelLayout& layout) {
    const bool sidebar = pane == Pane::sidebar;
    // The words name the next action: with the sidebar shown the label is "Hide Sidebar". The
    // symbol stays the same in both states.
    const bool shown = sidebar ? layout.showSidebar : layout.showInspector;
    const QString verb = shown ? u"Hide"_s : u"Show"_s;
    const QString rest = sidebar ? u" the sidebar ("_s + KeyTable::text(u"toggleSidebar") + u")"_s
                                 : u" the inspector ("_s + KeyTable::text(u"toggleInspector") + u")"_s;
    return {
        sidebar ? u"sidebar.left"_s : u"sidebar.right"_s,
        verb + (sidebar ? u" Sidebar"_s : u" Inspector"_s),
        verb + rest + u". Tab hides or shows both side panels."_s,
    };
}

// The layout comes in by value, so the flip touches a copy and the store still sees a difference
// to act on.
PanelLayout PaneButton::flipped(Pane pane, PanelLayout layout) {
    if (pane == Pane::sidebar)
        layout.showSidebar = !layout.showSidebar;
    else
        layout.showInspector = !layout.showInspector;
    return layout;
}

void PaneButton::refresh() {
    const Look shown = look(pane_, layout_.current());
    symbol_ = shown.symbol;
    setToolTip(shown.help);
    setAccessibleName(shown.label);
    update();
}

void PaneButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Integer division rounds the margins down: 11 / 2 gives 5 and 9 / 2 gives 4, keeping the
    // symbol on whole pixels.
    const QRect square((width() - paneSymbolSize) / 2, (height() - paneSymbolSize) / 2, paneSymbolSize, paneSymbolSize);
    p.drawPixmap(square, Symbols::pixmap(symbol_, paneSymbolSize, Theme::secondary(), devicePixelRatioF()));
}
