// The centre of the Edit mode: the header bar over the image area. The area
// shows, first that applies: the selected frame's rendered picture, fitted;
// the unreadable message once loading has ended; the empty-roll message for
// a loaded roll without frames; nothing for any other open roll; the start
// message with no roll open. Over it: a progress badge while the store
// loads, the store's error line, and the frame's analysis warnings along
// the bottom.
//
// The viewer tells the store the long edge to render previews at, from the
// picture area's size, and writes it only when it moves by more than 64
// pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QMetaObject>
#include <QSizeF>
#include <QWidget>

class EmptyRollMessage;
class PictureView;
class QLabel;
class RollStore;
class StartMessage;
class UnreadableMessage;
class ViewerGestures;
class ViewerHeader;
class ZoomableImageView;
class ZoomNavigator;

class ViewerView : public QWidget {
    Q_OBJECT

  public:
    // What the image area shows.
    enum class Content { picture, unreadable, emptyRoll, nothing, start, zoomed };

    explicit ViewerView(RollStore& store, QWidget* parent = nullptr);
    ~ViewerView() override;

    Content content() const { return content_; }
    ViewerHeader* header() const { return header_; }
    PictureView* picture() const { return picture_; }
    // The zoomed view and its navigator while they are shown.
    ZoomableImageView* zoomed() const { return zoomed_; }
    ZoomNavigator* navigator() const { return navigator_; }
    ViewerGestures* gestures() const { return gestures_; }
    // The picture area: the image area inset by the fitted margin, in this
    // widget's coordinates.
    QRectF pictureArea() const;
    // The warnings line's text; empty while none is shown.
    QString warningsText() const;
    // The line under the loading badge while the frame's decode waits for
    // memory; empty otherwise.
    QString memoryWaitText() const;

    // Recomputes the preview edge for a picture area at the window's scale;
    // nothing while the picture is out of sight.
    void updateEdge(QSizeF area);
    // The same at a given backing scale and GPU; true when it was written.
    // After a write the store renders again unless it is zoomed.
    static bool updateEdge(RollStore& store, QSizeF area, double scale, bool gpu);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();
    void hookRollAndFrame();
    void placeLayers();
    void refreshZoomed();

    RollStore& store_;
    Content content_ = Content::start;
    ViewerHeader* header_ = nullptr;
    QWidget* area_ = nullptr;
    PictureView* picture_ = nullptr;
    StartMessage* start_ = nullptr;
    EmptyRollMessage* emptyRoll_ = nullptr;
    UnreadableMessage* unreadable_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* memoryWait_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* warnings_ = nullptr;
    QLabel* warningsText_ = nullptr;
    std::vector<QMetaObject::Connection> hooks_;
    ZoomableImageView* zoomed_ = nullptr;
    ZoomNavigator* navigator_ = nullptr;
    ViewerGestures* gestures_ = nullptr;
    // The zoomed view's images as the store gave them and as shown (sRGB),
    // converted once per image.
    QImage zoomBaseFrom_, zoomBase_, zoomTileFrom_, zoomTile_;
};
