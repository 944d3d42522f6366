// The centre of Capture mode: the picture area (the camera's live view for a
// Nikon Z 9 on its PTP link, else the ordinary viewer of the open roll with
// the note "Each frame is converted as it arrives."), the filmstrip under
// it, and at the right either the capture panel, 320 px wide behind a
// divider, or, while the right-hand panel is hidden, the round shutter
// button floating 20 px above the picture's bottom.
//
// The view asks for live view while it is on screen and lets it go when it
// leaves; the capture manager decides whether live view can run.
#pragma once

#include <QWidget>

#include "app/widgets/FilmstripView.h"

class CaptureManager;
class CapturePanel;
class LayoutStore;
class LiveViewPane;
class QAbstractItemModel;
class QLabel;
class RollStore;
class ShutterButton;
class ViewerView;

class CaptureView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int noteTop = 58;
    static constexpr int shutterGap = 20;

    struct Parts {
        RollStore& store;
        LayoutStore& layout;
        CaptureManager& capture;
        // The filmstrip's cells and what its clicks and keys do.
        QAbstractItemModel* frames = nullptr;
        FilmstripView::Actions filmstrip;
    };

    explicit CaptureView(Parts parts, QWidget* parent = nullptr);

    // Live view is offered: a Z 9 with an open PTP link.
    bool showsLiveView() const;

    // The parts, for tests and the window's lessons.
    QWidget* pictureArea() const { return pictureArea_; }
    ViewerView* viewer() const { return viewer_; }
    QWidget* liveViewNote() const { return note_; }
    LiveViewPane* livePane() const { return live_; }
    ShutterButton* shutter() const { return shutter_; }
    FilmstripView* filmstrip() const { return filmstrip_; }
    QWidget* divider() const { return divider_; }
    // The capture panel while it is shown; none while the right-hand panel
    // is hidden.
    CapturePanel* panel() const { return panel_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();
    void relayout();
    void placeLayers();

    Parts parts_;
    QWidget* pictureArea_ = nullptr;
    ViewerView* viewer_ = nullptr;
    QWidget* note_ = nullptr;
    LiveViewPane* live_ = nullptr;
    ShutterButton* shutter_ = nullptr;
    FilmstripView* filmstrip_ = nullptr;
    QWidget* divider_ = nullptr;
    CapturePanel* panel_ = nullptr;
    class QHBoxLayout* row_ = nullptr;
    bool leftScreen_ = false;
};
