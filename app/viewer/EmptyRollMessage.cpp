/*
 * Shows the empty roll's message and keeps its background count and its button in step with the
 * store. Showing the widget, changing the roll or changing the list of rolls leads to `recount`,
 * which asks the store and passes the answer through `setRollsInside` to `refresh`. A run number
 * ties each answer to its request, and callbacks hold a guarded pointer because they may arrive
 * after the widget is gone.
 */
#include "app/viewer/EmptyRollMessage.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/viewer/MessageParts.h"
#include "app/viewer/ViewerText.h"
#include "app/widgets/AccentButtonStyle.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

EmptyRollMessage::EmptyRollMessage(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"emptyRollMessage"_s);
    QVBoxLayout* stack = MessageParts::stack(this, 10);
    folderSymbol_ = MessageParts::symbol(u"folder"_s, 34, Theme::secondary(), this);
    cameraSymbol_ = MessageParts::symbol(u"camera.on.rectangle"_s, 34, Theme::secondary(), this);
    stack->addWidget(folderSymbol_, 0, Qt::AlignHCenter);
    stack->addWidget(cameraSymbol_, 0, Qt::AlignHCenter);
    heading_ = MessageParts::text({}, 15, true, Theme::text(), this);
    heading_->setObjectName(u"emptyRollHeading"_s);
    stack->addWidget(heading_, 0, Qt::AlignHCenter);
    explanation_ = MessageParts::text({}, 12, false, Theme::secondary(), this, 380);
    explanation_->setObjectName(u"emptyRollExplanation"_s);
    stack->addWidget(explanation_, 0, Qt::AlignHCenter);
    hint_ = MessageParts::text(u"Press Capture Frame in Capture, save scans into the watched folder, or add files to "
                               u"the roll's folder."_s,
                               12, false, Theme::secondary(), this, 380);
    hint_->setObjectName(u"emptyRollHint"_s);
    stack->addWidget(hint_, 0, Qt::AlignHCenter);
    add_ = new AccentButtonStyle(u"Add Rolls Inside"_s, this);
    add_->setObjectName(u"addRollsInside"_s);
    add_->setToolTip(u"Every folder inside this one that holds scans becomes a roll"_s);
    connect(add_, &QAbstractButton::clicked, this, [this] {
        // The local copy keeps the roll alive through the call, even if `setRoll` replaces the
        // member meanwhile.
        const std::shared_ptr<Roll> roll = roll_;
        if (!roll || adding_)
            return;
        // One add at a time: the button stays off until this one ends.
        adding_ = true;
        add_->setEnabled(false);
        QPointer<EmptyRollMessage> alive(this);
        const QString folder = roll->folder();
        store_.addRollsInside(folder, [alive] {
            if (EmptyRollMessage* self = alive.data()) {
                self->adding_ = false;
                self->add_->setEnabled(true);
            }
        });
    });
    stack->addWidget(add_, 0, Qt::AlignHCenter);

    connect(&store_, &RollStore::rollsChanged, this, [this] {
        // A hidden message does no counting; `showEvent` catches up.
        if (isVisible())
            recount();
    });
    refresh();
}

void EmptyRollMessage::setRoll(std::shared_ptr<Roll> roll) {
    roll_ = std::move(roll);
    if (isVisible())
        recount();
    // `recount` returns early when the key is unchanged, so the heading's name is refreshed here
    // in either case.
    refresh();
}

void EmptyRollMessage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    recount();
}

void EmptyRollMessage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The count belongs to the message: a result arriving now is dropped.
    ++run_;
    // With the key empty, the next show counts again even for the same folder and number of rolls.
    key_.clear();
}

void EmptyRollMessage::recount() {
    if (!roll_)
        return;
    // With folder "/scans/a" and 3 known rolls the key is "/scans/a|3"; adding a roll makes it
    // "/scans/a|4" and so starts a new count.
    const QString key = roll_->folder() + u'|' + QString::number(store_.rolls().size());
    if (key == key_)
        return;
    key_ = key;
    const int run = ++run_;
    // The old number goes at once, so the button can't offer a count that belongs to another key.
    setRollsInside(std::nullopt);
    QPointer<EmptyRollMessage> alive(this);
    store_.newRollsInside(roll_->folder(), [alive, run](int count) {
        EmptyRollMessage* self = alive.data();
        if (self && self->run_ == run)
            self->setRollsInside(count);
    });
}

void EmptyRollMessage::setRollsInside(std::optional<int> count) {
    // Compared before the assignment, and announced after `refresh`, so listeners find the labels
    // already up to date.
    const bool changed = count != rollsInside_;
    rollsInside_ = count;
    refresh();
    if (changed)
        emit rollsInsideChanged(count);
}

void EmptyRollMessage::refresh() {
    const QString title = roll_ ? roll_->name() : QString();
    // There are three states: not counted yet shows neither offer nor hint, zero shows the hint,
    // and one or more shows the offer.
    const bool folders = rollsInside_ && *rollsInside_ >= 1;
    folderSymbol_->setVisible(folders);
    cameraSymbol_->setVisible(!folders);
    heading_->setText(ViewerText::emptyRollHeading(title, rollsInside_));
    explanation_->setVisible(folders);
    add_->setVisible(folders);
    hint_->setVisible(rollsInside_ == 0);
    if (folders) {
        explanation_->setText(ViewerText::emptyRollExplanation(*rollsInside_));
        add_->setText(ViewerText::addRollsTitle(*rollsInside_));
        add_->setAccessibleName(add_->text());
        add_->updateGeometry();
    }
}
