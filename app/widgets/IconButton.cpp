/*
 * Paints a small symbol-only button and works out the name that assistive technology speaks for
 * it. The constructor settles tooltip, description and name; afterwards setActive changes the on
 * state, keeping active_ and Qt's checked flag equal and asking for a repaint. A click does not
 * toggle anything here, because nextCheckState is empty, so the owner has to answer it by calling
 * setActive.
 */
#include "app/widgets/IconButton.h"

#include <array>
#include <utility>

#include <QPainter>
#include <QPainterPath>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// Symbols are matched whole, so "photo" does not cover a longer name that starts with it. The size
// is written out, so a new row needs it raised too.
constexpr std::array<std::pair<QStringView, QStringView>, 10> spokenNames{{
    {u"rotate.left", u"Rotate left"},
    {u"rotate.right", u"Rotate right"},
    {u"arrow.left.and.right.righttriangle.left.righttriangle.right", u"Flip horizontal"},
    {u"eyedropper", u"White balance eyedropper"},
    {u"tag", u"Tags"},
    {u"character.cursor.ibeam", u"Rename frames"},
    {u"rectangle.grid.3x2", u"Export contact sheet"},
    {u"rectangle.split.2x1", u"Before and after"},
    {u"photo", u"Result only"},
    {u"film", u"Before only"},
}};

// Tab is a control character outside the Separator_Space category, so it is tested by itself. Line
// breaks are not trimmed.
bool trimmable(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

constexpr int iconSymbolSize = 14;

}  // namespace

QString accessibleName(QStringView symbol, QStringView help) {
    for (const auto& [name, spoken] : spokenNames)
        if (name == symbol)
            return spoken.toString();
    // "Rename (F2)" stops at the bracket, leaving "Rename " and, once trimmed, "Rename". Without
    // any such mark the whole help is the phrase.
    qsizetype end = 0;
    while (end < help.size() && help[end] != u'.' && help[end] != u':' && help[end] != u';' && help[end] != u'(')
        ++end;
    QStringView phrase = help.first(end);
    while (!phrase.isEmpty() && trimmable(phrase.front()))
        phrase = phrase.sliced(1);
    while (!phrase.isEmpty() && trimmable(phrase.back()))
        phrase.chop(1);
    if (!phrase.isEmpty())
        return phrase.toString();
    return symbol.toString().replace(u'.', u' ');
}

IconButton::IconButton(const QString& symbol, const QString& help, bool active, const std::optional<QString>& label,
                       QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), help_(help), active_(active) {
    setFixedSize(frame);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(help);
    // The leading :: is needed: inside the class the plain name would find QWidget's own
    // accessibleName. A label that is given but empty is still used.
    setAccessibleName(label ? *label : ::accessibleName(symbol, help));
    setAccessibleDescription(help);
    // This has to precede setChecked, which a button that is not checkable ignores.
    setCheckable(true);
    setChecked(active);
}

void IconButton::setActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    setChecked(active);
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.4);
    if (active_) {
        QColor ground = Theme::accent();
        ground.setAlphaF(0.25F);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, ground);
    }
    QColor ink = active_ ? Theme::accent() : Theme::text();
    // Scaling the alpha, not setting it, keeps a text colour that is already translucent in
    // proportion.
    if (!active_)
        ink.setAlphaF(ink.alphaF() * 0.85F);
    // In the 28 × 26 frame the 14 px square starts at (7, 6).
    const QRect square((width() - iconSymbolSize) / 2, (height() - iconSymbolSize) / 2, iconSymbolSize, iconSymbolSize);
    p.drawPixmap(square, Symbols::pixmap(symbol_, iconSymbolSize, ink, devicePixelRatioF()));
}
