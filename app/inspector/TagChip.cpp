/*
 * Lays a label and a small button over a painted capsule. A click on the button only emits
 * removeRequested() with the tag; the chip neither edits tags nor removes itself, which is left to
 * whoever listens.
 */
#include "app/inspector/TagChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

TagChip::TagChip(const QString& tag, const QString& removeHelp, QWidget* parent) : QWidget(parent), tag_(tag) {
    setObjectName(u"tagChip"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(7, 3, 7, 3);
    row->setSpacing(4);
    QLabel* text = textLabel(tag, 11, Theme::text(), this);
    text->setObjectName(u"tagText"_s);
    row->addWidget(text, 0, Qt::AlignVCenter);
    remove_ = new QToolButton(this);
    remove_->setObjectName(u"removeTag"_s);
    remove_->setAutoRaise(true);
    remove_->setIcon(Symbols::icon(u"xmark", Theme::secondary()));
    remove_->setIconSize(QSize(8, 8));
    remove_->setStyleSheet(u"QToolButton{border:none;padding:0;}"_s);
    remove_->setCursor(Qt::ArrowCursor);
    // Here `removeHelp` is the constructor's parameter, a finished text, and not the static
    // function of that name.
    remove_->setToolTip(removeHelp);
    remove_->setAccessibleName(u"Remove "_s + tag);
    // Sends the member, since the `tag` reference may be gone by the time of a click.
    connect(remove_, &QToolButton::clicked, this, [this] { emit removeRequested(tag_); });
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

QString TagChip::removeHelp(const QString& tag, int selected) {
    // A count of 0 or 1 gives the wording for a single photo.
    if (selected < 2)
        return u"Remove “%1” from this photo"_s.arg(tag);
    return u"Remove “%1” from the %2 selected photos"_s.arg(tag).arg(selected);
}

void TagChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::accent();
    fill.setAlphaF(0.22F);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height as radius makes the ends round: a 20 px chip is inset to 19 and gets 9.5.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
}
