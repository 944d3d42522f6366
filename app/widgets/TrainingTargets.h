// The controls the lessons point at. A view tags a control with
// `trainingTarget(widget, target)`; the lesson layer and the inspector's
// lesson scroll look the target up in their window.
//
// A tag is the widget's "trainingTarget" property holding the target's
// stored name, so a control tagged by setting that property is found too. A
// tagged widget counts only while it is shown in its window (a control on a
// hidden tab page drops out); of several shown widgets with one target the
// one tagged last wins.
#pragma once

#include <optional>

#include <QRectF>

#include "app/widgets/Training.h"

class QWidget;

void trainingTarget(QWidget* widget, TrainingTarget target);

namespace TrainingTargets {

// The property that holds a widget's target.
inline constexpr const char* property = "trainingTarget";

// The shown widget inside `root` (itself included) tagged with `target`;
// null when there is none.
QWidget* find(const QWidget* root, TrainingTarget target);
// The target a widget is tagged with.
std::optional<TrainingTarget> targetOf(const QWidget* widget);
// The widget's bounds in `onto`'s coordinates (any two widgets of one
// window).
QRectF boundsIn(const QWidget* widget, const QWidget* onto);

}  // namespace TrainingTargets
