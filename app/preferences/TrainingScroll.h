// Scrolls the inspector to the section a lesson step is about: 50 ms after
// each new scroll request the section tagged with the request's target is
// brought to the top of the visible area, eased out over 250 ms. A request
// whose section isn't in the inspector scrolls nowhere; a later request
// starts its own scroll.
#pragma once

#include <optional>

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>

#include "app/widgets/Training.h"

class Clock;
class QScrollArea;

class TrainingScroll : public QObject {
    Q_OBJECT

public:
    static constexpr int waitMs = 50;
    static constexpr int durationMs = 250;

    // Follows `training`'s scroll requests, also the one it holds now.
    TrainingScroll(QScrollArea& area, Training& training, Clock& clock, QObject* parent = nullptr);

    // The scroll bar value that puts the section of `target` at the top;
    // none when no section of the area is tagged with it.
    static std::optional<int> offsetOf(const QScrollArea& area, TrainingTarget target);

    // Starts the eased scroll to the section of `target` now.
    void scrollTo(TrainingTarget target);
    // The running or last scroll; null before the first.
    QPropertyAnimation* animation() const { return animation_; }

private:
    void follow();

    QPointer<QScrollArea> area_;
    Training& training_;
    Clock& clock_;
    QPointer<QPropertyAnimation> animation_;
};
