// A small on/off switch followed by its label: a rounded track with a round
// knob, the track filled with a tint while on. The label is drawn in the
// palette's window-text colour of the switch's state, so the switch greys
// its label when disabled (see `fadesWhenDisabled`).
#pragma once

#include <QAbstractButton>
#include <QColor>

class SwitchToggle : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int trackWidth = 26;
    static constexpr int trackHeight = 15;
    static constexpr int labelGap = 6;

    SwitchToggle(const QString& label, const QColor& tint, int labelPixels, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The whole switch, label included, takes clicks.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QColor tint_;
};
