/*
 * Builds and styles a flat tool button owned by `parent`; callers attach the menu or click handler
 * themselves.
 */
#include "app/widgets/HeaderButton.h"

#include <QToolButton>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

QToolButton* headerButton(QStringView symbol, const QString& name, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(Symbols::icon(symbol, Theme::secondary()));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(help);
    button->setCursor(Qt::ArrowCursor);
    // Reachable with Tab, while a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(u"QToolButton{border:none;padding:1px;}QToolButton::menu-indicator{image:none;width:0;}"_s);
    return button;
}
