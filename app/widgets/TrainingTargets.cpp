/*
 * Keeps each tag on the widget itself, as two dynamic properties: the target's stored name and a
 * running number. There is no list of tagged widgets, so a tag goes when its widget does. A search
 * walks the tree under a root, compares stored names, drops what isn't shown and keeps the highest
 * number.
 */
#include "app/widgets/TrainingTargets.h"

#include <QVariant>
#include <QWidget>

namespace {

// The order of tagging, so that the control tagged last wins.
constexpr const char* orderProperty = "trainingTargetOrder";

qulonglong nextOrder() {
    static qulonglong order = 0;  // main thread only
    return ++order;
}

}  // namespace

void trainingTarget(QWidget* widget, TrainingTarget target) {
    if (widget == nullptr)
        return;
    widget->setProperty(TrainingTargets::property, storedName(target));
    widget->setProperty(orderProperty, nextOrder());
}

namespace TrainingTargets {

std::optional<TrainingTarget> targetOf(const QWidget* widget) {
    const QVariant tag = widget->property(property);
    if (!tag.isValid())
        return std::nullopt;
    return fromStoredName<TrainingTarget>(tag.toString());
}

QWidget* find(const QWidget* root, TrainingTarget target) {
    if (root == nullptr)
        return nullptr;
    const QString name = storedName(target);
    const QWidget* window = root->window();
    QWidget* best = nullptr;
    qulonglong bestOrder = 0;
    auto consider = [&](QWidget* widget) {
        const QVariant tag = widget->property(property);
        if (!tag.isValid() || tag.toString() != name)
            return;
        // Visibility is judged up to the window only, so a control in a window not yet shown can
        // still be found.
        if (widget != window && !widget->isVisibleTo(window))
            return;
        if (widget == window && !widget->isVisible())
            return;
        // A widget tagged through the property alone has no order and reads as 0, so it loses to
        // one numbered from 1 by `trainingTarget`.
        const qulonglong order = widget->property(orderProperty).toULongLong();
        // Later in the widget tree wins among tags of the same order.
        if (best == nullptr || order >= bestOrder) {
            best = widget;
            bestOrder = order;
        }
    };
    consider(const_cast<QWidget*>(root));
    for (QWidget* widget : root->findChildren<QWidget*>())
        consider(widget);
    return best;
}

QRectF boundsIn(const QWidget* widget, const QWidget* onto) {
    const QWidget* window = onto->window();
    // mapTo and mapFrom need an ancestor, so the point travels through the shared window.
    const QPoint topLeft = onto->mapFrom(window, widget->mapTo(window, QPoint(0, 0)));
    return QRectF(QPointF(topLeft), QSizeF(widget->size()));
}

}  // namespace TrainingTargets
