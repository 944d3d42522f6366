/*
 * Lays out the message once with empty texts, then fills it on each setFrame() call. The frame is
 * kept for the reveal button, while the reason alone decides whether advice and the feedback
 * button appear, so the same widgets serve one unreadable scan after another.
 */
#include "app/viewer/UnreadableMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/services/Opener.h"
#include "app/services/Trouble.h"
#include "app/viewer/MessageParts.h"
#include "app/viewer/ViewerText.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

UnreadableMessage::UnreadableMessage(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"unreadableMessage"_s);
    QVBoxLayout* stack = MessageParts::stack(this, 10);
    stack->setContentsMargins(28, 28, 28, 28);
    stack->addWidget(MessageParts::symbol(u"exclamationmark.triangle"_s, 28, Theme::warn(), this), 0,
                     Qt::AlignHCenter);
    heading_ = MessageParts::text({}, 14, true, Theme::text(), this);
    heading_->setObjectName(u"unreadableHeading"_s);
    stack->addWidget(heading_, 0, Qt::AlignHCenter);
    reason_ = MessageParts::text({}, 12, false, Theme::secondary(), this, 380);
    reason_->setObjectName(u"unreadableReason"_s);
    stack->addWidget(reason_, 0, Qt::AlignHCenter);
    advice_ = MessageParts::text({}, 12, false, Theme::secondary(), this, 380);
    advice_->setObjectName(u"unreadableAdvice"_s);
    stack->addWidget(advice_, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->setContentsMargins(0, 4, 0, 0);
    auto* reveal = new QPushButton(u"Show in File Manager"_s, this);
    reveal->setObjectName(u"showInFileManager"_s);
    reveal->setFont(Theme::font(11));
    // There is nothing to reveal before the first setFrame() or after one with a null frame; the
    // click is then ignored.
    connect(reveal, &QPushButton::clicked, this, [this] {
        if (frame_)
            store_.services().opener.reveal({frame_->file()});
    });
    row->addWidget(reveal);
    feedback_ = new QPushButton(u"Send Feedback…"_s, this);
    feedback_->setObjectName(u"sendFeedback"_s);
    feedback_->setFont(Theme::font(11));
    feedback_->setToolTip(u"Tell us the camera, so its RAW files can be supported"_s);
    connect(feedback_, &QPushButton::clicked, this, [this] { store_.setShowFeedback(true); });
    row->addWidget(feedback_);
    stack->addLayout(row);
    stack->setAlignment(row, Qt::AlignHCenter);
}

void UnreadableMessage::setFrame(std::shared_ptr<Frame> frame, const QString& reason) {
    // Shared ownership keeps the frame alive for a later click. The parameter is empty after the
    // move, so the code below reads the member.
    frame_ = std::move(frame);
    heading_->setText(frame_ ? ViewerText::unreadableHeading(*frame_) : QString());
    reason_->setText(reason);
    const std::optional<QString> advice = Trouble::unreadableAdvice(reason);
    // Hidden rather than just emptied, so that a reason without advice leaves no gap between the
    // texts and the buttons.
    advice_->setVisible(advice.has_value());
    advice_->setText(advice.value_or(QString()));
    feedback_->setVisible(Trouble::unsupported(reason));
}
