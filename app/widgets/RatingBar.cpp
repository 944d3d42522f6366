/*
 * Shows a rating on five checkable buttons and reports clicks without changing the rating itself.
 * `showRating` derives icons, check marks and the accessible texts from `rating_`, and runs at
 * construction, on each click and on each `setRating`. The accessible interface reads its value
 * from the bar when asked, so it keeps no copy that could go stale.
 */
#include "app/widgets/RatingBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QToolButton>

#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// The bar as one element: named "Rating", its value the stars given.
class RatingAccessible : public QAccessibleWidget {
public:
    explicit RatingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping, u"Rating"_s) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return static_cast<RatingBar*>(widget())->accessibleValue();
        return QAccessibleWidget::text(t);
    }
};

// The string must match the class name of `RatingBar`, and the cast in `RatingAccessible::text`
// relies on this test. Null leaves other objects to Qt's other factories.
QAccessibleInterface* ratingFactory(const QString& className, QObject* object) {
    if (className == u"RatingBar"_s && object && object->isWidgetType())
        return new RatingAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

RatingBar::RatingBar(int rating, int size, QWidget* parent) : QWidget(parent), rating_(rating), size_(size) {
    // A function-local static runs its initialiser once, so the factory is installed with the
    // first bar and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(ratingFactory);
        return true;
    }();
    Q_UNUSED(installed);

    setAccessibleName(u"Rating"_s);
    setToolTip(u"Click a star to rate; click the same star again to clear it. Keys 0–5 rate too."_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    for (int i = 1; i <= 5; ++i) {
        auto* star = new QToolButton(this);
        star->setAutoRaise(true);
        star->setCheckable(true);
        star->setIconSize(QSize(size_, size_));
        star->setStyleSheet(u"QToolButton{border:none;padding:0;background:transparent;}"_s);
        star->setAccessibleName(i == 1 ? u"1 star"_s : u"%1 stars"_s.arg(i));
        star->setFocusPolicy(Qt::TabFocus);
        // Qt has already toggled the clicked star's check mark when this runs. `showRating` puts
        // it back before the signal goes out, so the stars agree with `rating_` if the owner
        // ignores the click.
        connect(star, &QToolButton::clicked, this, [this, i] {
            showRating();  // the owner decides the rating; a click alone changes nothing
            emit starClicked(i);
        });
        row->addWidget(star);
        stars_ << star;
    }
    showRating();
}

void RatingBar::setRating(int rating) {
    rating_ = rating;
    showRating();
}

// Zero and negative ratings both read as no stars; there is no upper limit here.
QString RatingBar::ratingText(int rating) {
    if (rating <= 0)
        return u"No stars"_s;
    if (rating == 1)
        return u"1 star"_s;
    return u"%1 stars"_s.arg(rating);
}

// A rating of 3 fills stars 1 to 3 but checks only star 3; a rating of 0 fills and checks none.
// The value change is announced on every call, also when the rating is the same.
void RatingBar::showRating() {
    for (int i = 1; i <= 5; ++i) {
        QToolButton* star = stars_[i - 1];
        const bool lit = rating_ >= i;
        star->setIcon(Symbols::icon(lit ? u"star.fill" : u"star", lit ? Theme::accent() : Theme::secondary()));
        star->setChecked(i == rating_);
    }
    setAccessibleDescription(ratingText(rating_));
    QAccessibleValueChangeEvent event(this, ratingText(rating_));
    QAccessible::updateAccessibility(&event);
}
