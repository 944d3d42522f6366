// A colour label's button: a small circle in the label's colour, with a white
// ring over its outline while the frame carries the label. It only reports
// the click; its owner decides and shows whether the label is carried.
#pragma once

#include <QAbstractButton>

#include "app/document/ColorLabel.h"

class LabelButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int circle = 11;
    static constexpr int ring = 2;

    explicit LabelButton(ColorLabel label, QWidget* parent = nullptr);

    ColorLabel label() const { return label_; }
    // Whether the frame carries the label: the ring, and the button's
    // checked state for assistive technology.
    void setCarried(bool carried);
    bool carried() const { return carried_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    ColorLabel label_;
    bool carried_ = false;
};
