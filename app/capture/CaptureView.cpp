/*
 * Builds the centre of Capture mode and keeps two choices current: live pane or viewer in the
 * picture area, and side panel or floating shutter button. Camera signals lead to refresh() and
 * layout changes to relayout(); both end in placeLayers(), which sets the layers' geometry by hand
 * and also runs when the picture area is resized or shown. Showing and hiding the view switches
 * the manager's wish for live view. The store, layout and manager are held by reference, so they
 * must outlive the view.
 */
#include "app/capture/CaptureView.h"

#include <cmath>
#include <utility>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/camera/CaptureManager.h"
#include "app/capture/CapturePanel.h"
#include "app/capture/LiveViewPane.h"
#include "app/capture/ShutterButton.h"
#include "app/document/CaptureSignals.h"
#include "app/document/RollStore.h"
#include "app/viewer/ViewerGestures.h"
#include "app/viewer/ViewerView.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// The note over the viewer: an info symbol and a line of text on a capsule
// of the panel colour at 92 %.
class Note final : public QWidget {
  public:
    explicit Note(QWidget* parent) : QWidget(parent) {
        setObjectName(u"liveViewNote"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(8);
        auto* mark = new QLabel(this);
        mark->setPixmap(Symbols::pixmap(u"info.circle", 11, Theme::secondary(), devicePixelRatioF()));
        row->addWidget(mark);
        auto* line = new QLabel(u"Each frame is converted as it arrives."_s, this);
        line->setObjectName(u"liveViewNoteText"_s);
        line->setFont(Theme::font(11));
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, Theme::secondary());
        line->setPalette(palette);
        row->addWidget(line);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = Theme::panel();
        fill.setAlphaF(0.92f);
        painter.setBrush(fill);
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

QWidget* line(QWidget* parent) {
    auto* divider = new QWidget(parent);
    divider->setObjectName(u"captureDivider"_s);
    divider->setFixedWidth(1);
    // Lets a plain QWidget paint its Window colour; without it the line would not stand out.
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, Theme::stroke());
    divider->setPalette(palette);
    return divider;
}

}  // namespace

CaptureView::CaptureView(Parts parts, QWidget* parent) : QWidget(parent), parts_(std::move(parts)) {
    setObjectName(u"captureView"_s);
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::window());
    setPalette(ground);

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    auto* column = new QWidget(this);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The picture area: its layers are placed by hand.
    pictureArea_ = new QWidget(column);
    pictureArea_->setObjectName(u"capturePicture"_s);
    pictureArea_->installEventFilter(this);
    stack->addWidget(pictureArea_, 1);
    viewer_ = new ViewerView(parts_.store, pictureArea_);
    viewer_->setObjectName(u"captureViewer"_s);
    // Space belongs to capture while live view is wanted.
    CaptureManager& capture = parts_.capture;
    viewer_->gestures()->liveViewWanted = [&capture] { return capture.wantsLiveView(); };
    note_ = new Note(pictureArea_);
    live_ = new LiveViewPane(parts_.store, parts_.capture, pictureArea_);
    shutter_ = new ShutterButton(parts_.store, parts_.capture, pictureArea_);

    filmstrip_ = new FilmstripView(parts_.frames, parts_.filmstrip, column);
    filmstrip_->setObjectName(u"captureFilmstrip"_s);
    stack->addWidget(filmstrip_);
    RollStore& store = parts_.store;
    // One loop variable serves all four signals, so they must share one signature; a signal with
    // different parameters needs its own connect.
    for (auto changed : {&RollStore::viewModeChanged, &RollStore::cropModeChanged, &RollStore::dustModeChanged,
                         &RollStore::zoomChanged})
        connect(&store, changed, filmstrip_, &FilmstripView::refreshTools);
    connect(&store, &RollStore::exportingChanged, filmstrip_, &FilmstripView::refreshExport);
    row_->addWidget(column, 1);
    divider_ = line(this);
    row_->addWidget(divider_);

    connect(&parts_.layout, &LayoutStore::currentChanged, this, &CaptureView::relayout);
    connect(&capture, &CaptureManager::linkChanged, this, &CaptureView::refresh);
    connect(&capture, &CaptureManager::isZ9Changed, this, &CaptureView::refresh);
    // Both run last because they reach placeLayers(), which uses viewer_, live_, note_ and
    // shutter_ without testing for null.
    relayout();
    refresh();
}

bool CaptureView::showsLiveView() const {
    return parts_.capture.hasLink() && parts_.capture.isZ9();
}

// Live pane and viewer exclude each other, and the note goes with the viewer. The layers are
// placed again because placeLayers() skips a hidden note, which may hold an old position when it
// returns.
void CaptureView::refresh() {
    const bool live = showsLiveView();
    live_->setVisible(live);
    viewer_->setVisible(!live);
    note_->setVisible(!live);
    placeLayers();
}

// panel_ doubles as the record of what is built, so a layout change that leaves showInspector as
// it was creates and deletes nothing.
void CaptureView::relayout() {
    const bool panel = parts_.layout.current().showInspector;
    shutter_->setVisible(!panel);
    divider_->setVisible(panel);
    if (panel && !panel_) {
        // A new panel each time it is shown: every section starts open.
        panel_ = new CapturePanel(parts_.store, parts_.layout, parts_.capture, this);
        panel_->setFixedWidth(CapturePanel::panelWidth);
        row_->addWidget(panel_);
        panel_->show();
    } else if (!panel && panel_) {
        // panel_ is null before the destructor runs, so panel() can't hand out a dying widget.
        // Deleting the widget also takes it out of row_, and the column gets its width back.
        delete std::exchange(panel_, nullptr);
    }
    placeLayers();
}

void CaptureView::placeLayers() {
    const QRect area = pictureArea_->rect();
    viewer_->setGeometry(area);
    live_->setGeometry(area);
    // isHidden() tells whether the note itself was hidden, even while the whole view is off
    // screen; isVisible() would be false then and the note would stay unplaced.
    if (!note_->isHidden()) {
        note_->adjustSize();
        note_->move((area.width() - note_->width()) / 2, noteTop);
        note_->raise();
    }
    // The gap is measured from the circle's bottom, not the widget's. In an area 600 px high with
    // the circle's bottom at 70, the button goes to y = 510, so the circle ends at 580, 20 px
    // above the edge.
    const QRectF circle = shutter_->circle();
    shutter_->move((area.width() - shutter_->width()) / 2,
                   area.height() - shutterGap - int(std::lround(circle.bottom())));
    shutter_->raise();
}

bool CaptureView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pictureArea_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeLayers();
    return QWidget::eventFilter(watched, event);
}

// Spontaneous events come from the window system, for example when a minimised window is restored;
// they change neither the panel nor live view.
void CaptureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Back on screen: a panel shown again starts with every section open.
    if (std::exchange(leftScreen_, false) && panel_) {
        // relayout() builds a panel only when panel_ is null, so the old one must go first.
        // leftScreen_ starts false, so the first showing keeps the panel made by the constructor.
        delete std::exchange(panel_, nullptr);
        relayout();
    }
    parts_.capture.setWantsLiveView(true);
}

void CaptureView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    leftScreen_ = true;
    parts_.capture.setWantsLiveView(false);
}
