/*
 * Keeps the exact double beside the integer position of the slider; value_ is recomputed from the
 * position only when valueChanged gets through, which the setters block.
 */
#include "app/widgets/DoubleSlider.h"

#include <algorithm>
#include <cmath>

#include <QSignalBlocker>

DoubleSlider::DoubleSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    QSlider::setRange(0, positions);
    // Arrow keys move by 1 % of the range, page steps by 10 %.
    setSingleStep(positions / 100);
    setPageStep(positions / 10);
    connect(this, &QSlider::valueChanged, this, [this](int position) {
        value_ = valueAt(position);
        emit valueEdited(value_);
        if (!isSliderDown())
            emit editingFinished();
    });
    connect(this, &QSlider::sliderReleased, this, &DoubleSlider::editingFinished);
}

void DoubleSlider::setRange(double lower, double upper) {
    lower_ = lower;
    upper_ = std::max(lower, upper);
    const QSignalBlocker blocker(this);
    QSlider::setValue(positionOf(value_));
}

void DoubleSlider::setValue(double value) {
    value_ = value;
    // Without the blocker the handler above would replace value_ with its rounded position and
    // report it as an edit.
    const QSignalBlocker blocker(this);
    QSlider::setValue(positionOf(value));
}

double DoubleSlider::valueAt(int position) const {
    // Returns the upper bound itself, free of rounding error.
    if (position >= positions)
        return upper_;
    return lower_ + (upper_ - lower_) * position / positions;
}

int DoubleSlider::positionOf(double value) const {
    if (!(upper_ > lower_) || std::isnan(value))
        return 0;
    // In a range from -100 to 100 the value 50 gives t = 0.75 and position 7500.
    const double t = std::clamp((value - lower_) / (upper_ - lower_), 0.0, 1.0);
    return int(std::lround(t * positions));
}
