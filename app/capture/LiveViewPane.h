// The camera's live view in Capture mode: a toolbar (the LIVE and BETA
// badges, Inverted/Original, the zoom steps, a hint, play/pause) over the
// live area.
//
// The live area is black; the newest live picture is drawn whole and
// centred in it (letterboxed), smoothly at Fit and plainly when magnified,
// with the camera's focus box over it (never smaller than 12 px). A click
// on the picture hands the point, in fractions of the picture measured from
// its top-left corner, to the capture manager, which moves the focus box or
// pans. Without a picture the area shows a spinner and "Starting live
// view…", or "Live view is paused" with a Start Live View button. A card
// with the capture roll's newest frame sits in the bottom-right corner.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

class CaptureManager;
class QAbstractButton;
class QLabel;
class QPushButton;
class QToolButton;
class RollStore;
class Segmented;

class LiveViewPane : public QWidget {
    Q_OBJECT

  public:
    static constexpr int minimumFocusSide = 12;

    LiveViewPane(RollStore& store, CaptureManager& capture, QWidget* parent = nullptr);

    // A picture fitted whole into an area and centred in it, enlarged or
    // reduced; a side of 1 pixel or less counts as 1.
    static QRectF fitted(QSizeF picture, QSizeF area);
    // The focus box drawn for `focus` (fractions of the picture) over the
    // picture at `fit`: centred on the same point, at least 12 px a side.
    static QRectF focusBox(const QRectF& focus, const QRectF& fit);

    // The parts, for the window's lessons and for tests.
    QLabel* liveBadge() const { return liveBadge_; }
    QLabel* betaBadge() const { return betaBadge_; }
    Segmented* negativeChoice() const { return negative_; }
    Segmented* zoomChoice() const { return zoom_; }
    QLabel* hint() const { return hint_; }
    QToolButton* playPause() const { return playPause_; }
    // The area under the toolbar, its picture rectangle (empty without a
    // picture), and what it shows without one.
    QWidget* liveArea() const { return area_; }
    QRectF pictureRect() const;
    QWidget* waiting() const { return waiting_; }
    QLabel* waitingText() const { return waitingText_; }
    QPushButton* startButton() const { return start_; }
    QWidget* lastFrameCard() const { return card_; }
    QLabel* lastFrameName() const { return cardName_; }

  private:
    void refresh();
    void placeLayers();

    RollStore& store_;
    CaptureManager& capture_;
    QLabel* liveBadge_ = nullptr;
    QLabel* betaBadge_ = nullptr;
    Segmented* negative_ = nullptr;
    Segmented* zoom_ = nullptr;
    QLabel* hint_ = nullptr;
    QToolButton* playPause_ = nullptr;
    QWidget* area_ = nullptr;
    QWidget* waiting_ = nullptr;
    QLabel* waitingText_ = nullptr;
    QPushButton* start_ = nullptr;
    QWidget* card_ = nullptr;
    QLabel* cardPicture_ = nullptr;
    QLabel* cardName_ = nullptr;
};
