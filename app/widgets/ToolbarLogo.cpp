/*
 * Draws the logo and the name side by side and takes clicks, focus and hover only while
 * `opensSidebar_` is set. markRect is the one source of geometry: sizeHint, hitButton and
 * paintEvent derive from it, so size, click area and drawing stay aligned. Enter, leave and hide
 * events feed `hovering_`, which paintEvent reads together with `opensSidebar_`.
 */
#include "app/widgets/ToolbarLogo.h"

#include <algorithm>
#include <cmath>

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/widgets/AppLogo.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

const QString name = u"Orvane"_s;

QFont nameFont() {
    return Theme::font(16, QFont::DemiBold);
}

}  // namespace

ToolbarLogo::ToolbarLogo(bool opensSidebar, QWidget* parent) : QAbstractButton(parent) {
    setText(name);
    setFixedSize(sizeHint());
    // Starts from the opposite value so that the setter's equality check cannot return early;
    // otherwise a logo made with false would keep the default mouse handling and get no accessible
    // name.
    opensSidebar_ = !opensSidebar;
    setOpensSidebar(opensSidebar);
}

void ToolbarLogo::setOpensSidebar(bool opens) {
    if (opens == opensSidebar_)
        return;
    opensSidebar_ = opens;
    setAttribute(Qt::WA_TransparentForMouseEvents, !opens);
    setFocusPolicy(opens ? Qt::TabFocus : Qt::NoFocus);
    setToolTip(opens ? KeyTable::withShortcut(u"Show Sidebar"_s, u"toggleSidebar") : QString());
    setAccessibleName(opens ? u"Show Sidebar"_s : name);
    // Hover must not outlast the button role: left set, it would paint the ground as soon as the
    // role returned, even with the pointer elsewhere.
    if (!opens)
        setHovering(false);
    update();
}

QRect ToolbarLogo::markRect() const {
    const QFontMetrics m(nameFont());
    const int width = AppLogo::widthFor(logoSize) + gap + m.horizontalAdvance(name);
    return {halo, halo, width, std::max(logoSize, m.height())};
}

QSize ToolbarLogo::sizeHint() const {
    // When the text is no taller than the 28 px logo, the height is 28 + 2 * 4 = 36.
    return markRect().size() + QSize(2 * halo, 2 * halo);
}

bool ToolbarLogo::hitButton(const QPoint& pos) const {
    return markRect().contains(pos);
}

void ToolbarLogo::setHovering(bool hovering) {
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    update();
}

void ToolbarLogo::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (opensSidebar_)
        setHovering(true);
}

void ToolbarLogo::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void ToolbarLogo::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    setHovering(false);
}

void ToolbarLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (opensSidebar_ && hovering_) {
        QPainterPath ground;
        ground.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(ground, Theme::raised());
    }
    const QRect mark = markRect();
    const int logoWidth = AppLogo::widthFor(logoSize);
    const qreal dpr = devicePixelRatioF();
    // The size is asked for in device pixels: at a ratio of 1.5, 28 becomes 42, which keeps the
    // logo sharp when it is drawn into its 28 px high rectangle.
    QImage logo = AppLogo::image(int(std::lround(logoSize * dpr)));
    if (!logo.isNull()) {
        logo.setDevicePixelRatio(dpr);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(mark.left(), mark.top() + (mark.height() - logoSize) / 2.0, logoWidth, logoSize), logo);
    }
    p.setFont(nameFont());
    p.setPen(Theme::text());
    p.drawText(QRect(mark.left() + logoWidth + gap, mark.top(), mark.width() - logoWidth - gap, mark.height()),
               Qt::AlignLeft | Qt::AlignVCenter, name);
}
