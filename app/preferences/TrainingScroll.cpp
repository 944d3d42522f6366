/*
 * Moves a scroll area's vertical bar to a tagged section whenever the lesson controller's scroll
 * request changes. follow() copies the request's target and leaves the rest to the clock; when the
 * wait is over, scrollTo() asks offsetOf() for the position and animates the bar. The area is held
 * weakly, so it may go away before the scroll.
 */
#include "app/preferences/TrainingScroll.h"

#include <algorithm>

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>

#include "app/services/Clock.h"
#include "app/widgets/TrainingTargets.h"

TrainingScroll::TrainingScroll(QScrollArea& area, Training& training, Clock& clock, QObject* parent)
    : QObject(parent), area_(&area), training_(training), clock_(clock) {
    setObjectName(QStringLiteral("trainingScroll"));
    connect(&training_, &Training::scrollRequestChanged, this, &TrainingScroll::follow);
    follow();
}

void TrainingScroll::follow() {
    const std::optional<Training::ScrollRequest>& request = training_.scrollRequest();
    if (!request)
        return;
    const TrainingTarget target = request->target;
    // The wait isn't cancelled on destruction, so the callback checks a guarded pointer instead of
    // using this.
    QPointer<TrainingScroll> self(this);
    clock_.schedule(Clock::Duration{waitMs}, [self, target] {
        if (self)
            self->scrollTo(target);
    });
}

std::optional<int> TrainingScroll::offsetOf(const QScrollArea& area, TrainingTarget target) {
    QWidget* content = area.widget();
    if (content == nullptr)
        return std::nullopt;
    QWidget* section = TrainingTargets::find(content, target);
    if (section == nullptr)
        return std::nullopt;
    return section == content ? 0 : section->mapTo(content, QPoint(0, 0)).y();
}

void TrainingScroll::scrollTo(TrainingTarget target) {
    if (!area_)
        return;
    const std::optional<int> offset = offsetOf(*area_, target);
    if (!offset)
        return;
    QScrollBar* bar = area_->verticalScrollBar();
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(bar->value());
    // A section near the end can't reach the top: an offset of 900 with a maximum of 600 ends at
    // 600.
    animation->setEndValue(std::clamp(*offset, bar->minimum(), bar->maximum()));
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
