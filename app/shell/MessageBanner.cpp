/*
 * Lays out a one-row banner and leaves its behaviour to the owner: the sentence and the action's
 * title start out empty and no click is connected here, so the owner sets the texts and connects
 * both buttons through the accessors.
 */
#include "app/shell/MessageBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/widgets/EdgeLine.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

MessageBanner::MessageBanner(const QString& name, QWidget* parent) : QFrame(parent) {
    setObjectName(name);
    QColor tint = Theme::warn();
    tint.setAlphaF(0.12f);
    const QColor panel = Theme::panel();
    // The tint is mixed into the panel colour by hand, which gives an opaque ground: with a at
    // 0.12, a panel channel of 0.50 and a tint channel of 1.00 become 0.50 × 0.88 + 1.00 × 0.12 =
    // 0.56.
    const qreal a = tint.alphaF();
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor::fromRgbF(float(panel.redF() * (1 - a) + tint.redF() * a),
                                                       float(panel.greenF() * (1 - a) + tint.greenF() * a),
                                                       float(panel.blueF() * (1 - a) + tint.blueF() * a)));
    setPalette(ground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(10);
    auto* mark = new QLabel(this);
    mark->setPixmap(Symbols::pixmap(u"exclamationmark.triangle.fill", 14, Theme::warn(), devicePixelRatio()));
    row->addWidget(mark);
    text_ = new QLabel(this);
    text_->setObjectName(name + u"Text"_s);
    text_->setWordWrap(true);
    text_->setFont(Theme::font(12));
    // The stretch of 1 gives spare width to the sentence, which keeps the two buttons at the
    // trailing end.
    row->addWidget(text_, 1);
    action_ = new QPushButton(this);
    action_->setObjectName(name + u"Reveal"_s);
    action_->setFont(Theme::font(11));
    row->addWidget(action_);
    row->addSpacing(10);
    hide_ = new QToolButton(this);
    hide_->setObjectName(name + u"Hide"_s);
    hide_->setAutoRaise(true);
    hide_->setIcon(Symbols::icon(u"xmark", Theme::secondary()));
    hide_->setToolTip(u"Hide this message"_s);
    hide_->setAccessibleName(u"Hide this message"_s);
    row->addWidget(hide_);
    new EdgeLine(EdgeLine::Edge::bottom, this);
}
