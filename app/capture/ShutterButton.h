// The round button that fires the tethered camera, floating over the
// picture in Capture mode while the capture panel is hidden.
//
// It is enabled while the camera can be fired and there is a roll to
// capture into. While the camera's card is read for a capture that goes
// through the card, it shows the card symbol and the reading's progress in
// its help. A 56 px circle (the accent, or black at 60 % when disabled)
// with a ring 4 px outside it and a soft shadow; only the circle takes
// clicks.
#pragma once

#include <optional>

#include <QAbstractButton>

class CaptureManager;
class RollStore;

class ShutterButton : public QAbstractButton {
    Q_OBJECT

  public:
    static constexpr int diameter = 56;
    static constexpr int ringGap = 4;
    // Room around the circle for the ring and the shadow.
    static constexpr int margin = 12;

    ShutterButton(RollStore& store, CaptureManager& capture, QWidget* parent = nullptr);

    // The card reading that matters to a capture: the manager's progress
    // when captures go through the card (chosen, or the only way), else
    // none whatever is being read.
    static std::optional<int> reading(const CaptureManager& capture);
    // A capture may be fired now and has a roll to go into.
    static bool canFire(const RollStore& store, const CaptureManager& capture);

    // "camera.fill", or "sdcard" while the card is read.
    const QString& symbol() const { return symbol_; }
    // The circle, in this widget's coordinates.
    QRectF circle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Reads the manager and the store again.
    void refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

  private:
    RollStore& store_;
    CaptureManager& capture_;
    QString symbol_;
};
