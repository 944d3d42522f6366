// A horizontal slider over a range of doubles.
//
// Qt's slider counts in integers; this one keeps a double range and maps it
// onto fine integer steps. Setting the value from the model (`setValue`)
// sends nothing, so a value synced from a store is never written back
// clamped or rounded; only the user's own moves are reported.
#pragma once

#include <QSlider>

class DoubleSlider : public QSlider {
    Q_OBJECT

public:
    explicit DoubleSlider(QWidget* parent = nullptr);

    // The bounds; `lower` must not exceed `upper`.
    void setRange(double lower, double upper);
    double lower() const { return lower_; }
    double upper() const { return upper_; }

    double value() const { return value_; }
    // Shows a value of the model; reports nothing. A value outside the range
    // is kept as it is and the handle stops at the nearer end.
    void setValue(double value);

    // The integer positions the range is divided into.
    static constexpr int positions = 10000;

signals:
    // The user moved the slider (dragging, keys, a click on the track).
    void valueEdited(double value);
    // An edit ended: the handle was released, or a key or track click
    // changed the value in one step.
    void editingFinished();

private:
    double valueAt(int position) const;
    int positionOf(double value) const;

    double lower_ = 0.0;
    double upper_ = 1.0;
    double value_ = 0.0;
};
