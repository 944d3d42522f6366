/*
 * Draws a collapsible section and remembers whether it is open. The constructor reads the stored
 * state into the toggle and shows or hides the body to match; from then on a click runs through
 * `flip`, which updates toggle, store and body in turn and then tells listeners. The toggle's own
 * flag is what `isOpen` reports, so it has to be set before anything asks.
 */
#include "app/sidebar/SidebarSection.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>

#include "app/services/AppDefaults.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int chevronSize = 8;
constexpr int titlePixels = 13;
constexpr int gap = 5;

}  // namespace

SidebarSection::Toggle::Toggle(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setObjectName(u"toggle"_s);
    setFont(Theme::font(titlePixels, QFont::DemiBold));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SidebarSection::Toggle::setOpen(bool open) {
    open_ = open;
    setAccessibleDescription(open ? u"open"_s : u"closed"_s);
    update();
}

QSize SidebarSection::Toggle::sizeHint() const {
    const QFontMetrics metrics(font());
    // A title 60 pixels wide gives 8 + 5 + 60 + 2 = 75; the text is painted from 13 on, which
    // leaves 2 pixels spare.
    return {chevronSize + gap + metrics.horizontalAdvance(text()) + 2, std::max(metrics.height(), chevronSize)};
}

void SidebarSection::Toggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(chevronSize / 2.0, height() / 2.0);
    p.save();
    // Turns about the chevron's own middle so that it stays in place: at height 16 the centre is
    // (4, 8) and the symbol spans (0, 4) to (8, 12). Restoring afterwards keeps the title upright.
    p.translate(centre);
    if (open_)
        p.rotate(90);
    p.translate(-centre);
    p.drawPixmap(QRectF(0, (height() - chevronSize) / 2.0, chevronSize, chevronSize),
                 Symbols::pixmap(u"chevron.right", chevronSize, Theme::secondary(), devicePixelRatioF()),
                 QRectF());
    p.restore();
    p.setPen(Theme::secondary());
    p.setFont(font());
    p.drawText(rect().adjusted(chevronSize + gap, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

bool SidebarSection::readOpen(const QSettings& defaults, const QString& key) {
    return AppDefaults::boolValue(defaults, key, true);
}

SidebarSection::SidebarSection(const QString& title, QString key, QSettings& defaults, int space, QWidget* parent)
    : QWidget(parent), key_(std::move(key)), defaults_(defaults) {
    // The key doubles as the object name, by which the sidebar looks its sections up.
    setObjectName(key_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, space, 0, 0);
    column->setSpacing(0);
    header_ = new QHBoxLayout;
    header_->setContentsMargins(14, 6, 14, 6);
    header_->setSpacing(8);
    toggle_ = new Toggle(title, this);
    toggle_->setOpen(readOpen(defaults_, key_));
    header_->addWidget(toggle_);
    header_->addStretch(1);
    column->addLayout(header_);
    body_ = new QWidget(this);
    body_->setObjectName(u"body"_s);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    bodyLayout_->setSpacing(0);
    column->addWidget(body_);
    body_->setVisible(toggle_->isOpen());
    connect(toggle_, &QAbstractButton::clicked, this, &SidebarSection::flip);
}

void SidebarSection::addAccessory(QWidget* accessory) {
    header_->addWidget(accessory, 0, Qt::AlignVCenter);
}

void SidebarSection::flip() {
    const bool open = !toggle_->isOpen();
    toggle_->setOpen(open);
    // Stored before `openChanged` is emitted, so a listener that reads the defaults finds the new
    // state.
    defaults_.setValue(key_, open);
    defaults_.sync();
    body_->setVisible(open);
    emit openChanged(open);
}
