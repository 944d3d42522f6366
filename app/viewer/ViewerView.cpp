/*
 * Stacks the viewer's layers in one image area under the header and decides from the store which
 * of them shows. Signals of the store, the open roll and the selected frame lead to refresh(),
 * which picks one content, fills and shows the matching layer, then calls refreshZoomed() and
 * placeLayers(). Zoom and dust signals go straight to refreshZoomed(), which relies on the content
 * chosen last. The zoomed view reports back into the store, so a call can come round again while
 * it is still running. Separately, a new size of the fitted picture sets the edge length at which
 * the store renders.
 */
#include "app/viewer/ViewerView.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/document/DisplayImage.h"
#include "app/document/RollStore.h"
#include "app/viewer/DustOverlay.h"
#include "app/viewer/EmptyRollMessage.h"
#include "app/viewer/LivePreference.h"
#include "app/viewer/PictureView.h"
#include "app/viewer/StartMessage.h"
#include "app/viewer/UnreadableMessage.h"
#include "app/viewer/ViewerFit.h"
#include "app/viewer/ViewerGestures.h"
#include "app/viewer/ViewerHeader.h"
#include "app/viewer/ViewerText.h"
#include "app/viewer/ZoomNavigator.h"
#include "app/viewer/ZoomableImageView.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/ThumbPlaceholder.h"

using namespace Qt::StringLiterals;

namespace {

// A rounded badge on the panel colour with an accent arc: the store is
// loading.
class LoadingBadge : public QWidget {
  public:
    explicit LoadingBadge(QWidget* parent) : QWidget(parent) {
        setObjectName(u"loading"_s);
        setFixedSize(40, 40);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = Theme::panel();
        ground.setAlphaF(0.9f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        painter.drawRoundedRect(rect(), 8, 8);
        painter.setPen(QPen(Theme::accent(), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // The arc turns with every other spinner while the badge shows.
        const double phase = ThumbPlaceholder::spinnerPhase();
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at the top (90°) and spans three quarters of a circle clockwise; a growing
        // phase turns the start clockwise, so a phase of 0.25 gives 90 - 90 = 0°, three o'clock.
        painter.drawArc(QRectF(rect()).adjusted(11, 11, -11, -11), int(90 * 16 - phase * 360 * 16), -270 * 16);
        ThumbPlaceholder::turnLater(this, rect());
    }
};

// The capsule under the warnings line.
class Capsule : public QWidget {
  public:
    explicit Capsule(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ground = Theme::panel();
        ground.setAlphaF(0.92f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        // Half the height makes both ends half circles, whatever height the text gives the
        // capsule.
        const double radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

}  // namespace

ViewerView::ViewerView(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"viewer"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ViewerHeader(store_, this);
    column->addWidget(header_);

    area_ = new QWidget(this);
    area_->setObjectName(u"imageArea"_s);
    area_->setAutoFillBackground(true);
    QPalette ground = area_->palette();
    ground.setColor(QPalette::Window, Theme::window());
    area_->setPalette(ground);
    // The layers in the area belong to no layout, so the filter has to catch its resizes and place
    // them by hand.
    area_->installEventFilter(this);
    column->addWidget(area_, 1);

    gestures_ = new ViewerGestures(store_, area_);
    picture_ = new PictureView(store_, area_);
    connect(picture_, &PictureView::areaChanged, this, qOverload<QSizeF>(&ViewerView::updateEdge));
    start_ = new StartMessage(store_, area_);
    emptyRoll_ = new EmptyRollMessage(store_, area_);
    // The empty-roll message does the counting; the header only receives the result for its
    // subtitle.
    connect(emptyRoll_, &EmptyRollMessage::rollsInsideChanged, header_, &ViewerHeader::setRollsInside);
    unreadable_ = new UnreadableMessage(store_, area_);
    loading_ = new LoadingBadge(area_);
    memoryWait_ = textLabel(u"Waiting for memory while other scans are read; this one opens as soon as there "
                            u"is room."_s,
                            12, Theme::secondary(), area_);
    memoryWait_->setObjectName(u"memoryWait"_s);
    memoryWait_->setWordWrap(true);
    memoryWait_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Mouse events over the text reach the layers below it, as they do with the loading badge.
    memoryWait_->setAttribute(Qt::WA_TransparentForMouseEvents);
    memoryWait_->hide();
    error_ = new QLabel(area_);
    error_->setObjectName(u"viewerError"_s);
    error_->setFont(Theme::font(12));
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->setMargin(8);
    {
        QPalette palette = error_->palette();
        palette.setColor(QPalette::WindowText, Theme::warn());
        error_->setPalette(palette);
    }
    warnings_ = new Capsule(area_);
    warnings_->setObjectName(u"warnings"_s);
    {
        auto* row = new QHBoxLayout(warnings_);
        row->setContentsMargins(12, 7, 12, 7);
        row->setSpacing(8);
        auto* mark = new QLabel(warnings_);
        mark->setPixmap(Symbols::pixmap(u"exclamationmark.triangle.fill", 12, Theme::warn(), devicePixelRatioF()));
        row->addWidget(mark);
        warningsText_ = new QLabel(warnings_);
        warningsText_->setObjectName(u"warningsText"_s);
        warningsText_->setFont(Theme::font(11));
        QPalette palette = warningsText_->palette();
        palette.setColor(QPalette::WindowText, Theme::text());
        warningsText_->setPalette(palette);
        row->addWidget(warningsText_);
    }

    for (auto changed : {&RollStore::afterChanged, &RollStore::loadingChanged, &RollStore::waitingForMemoryChanged,
                         &RollStore::errorChanged,
                         &RollStore::rollChanged, &RollStore::selectedChanged, &RollStore::rollsChanged,
                         &RollStore::zoomChanged, &RollStore::cropModeChanged, &RollStore::zoomSizeChanged})
        connect(&store_, changed, this, &ViewerView::refresh);
    for (auto changed : {&RollStore::rollChanged, &RollStore::selectedChanged})
        connect(&store_, changed, this, &ViewerView::hookRollAndFrame);
    // These change only what the zoomed view shows, not which content is chosen, so they skip the
    // full refresh() with its messages, header and placing.
    for (auto changed : {&RollStore::zoomTileChanged, &RollStore::panRequestChanged, &RollStore::zoomAnchorChanged,
                         &RollStore::dustModeChanged, &RollStore::dustVisualizeChanged, &RollStore::dustViewChanged})
        connect(&store_, changed, this, &ViewerView::refreshZoomed);
    connect(&LivePreference::shared(), &LivePreference::changed, this, [this](const QString& key) {
        if (key == u"navigator"_s)
            refreshZoomed();
    });
    // The hooks come first for a roll or frame that is already open, since no rollChanged or
    // selectedChanged will announce it.
    hookRollAndFrame();
    refresh();
}

// QObject would drop these connections too, but only in its own destructor, when the members that
// refresh() uses are already gone.
ViewerView::~ViewerView() {
    for (const QMetaObject::Connection& hook : hooks_)
        disconnect(hook);
}

// Moves the connections from the previous roll and frame to the current ones. Without the
// disconnect an old roll that is still alive would keep triggering refresh(), and coming back to
// it would connect it twice. The connections own neither object; disconnecting one whose sender is
// gone does nothing.
void ViewerView::hookRollAndFrame() {
    for (const QMetaObject::Connection& hook : hooks_)
        disconnect(hook);
    hooks_.clear();
    if (const std::shared_ptr<Roll> roll = store_.roll()) {
        for (auto changed : {&Roll::framesChanged, &Roll::loadedChanged, &Roll::customTitleChanged,
                             &Roll::customStockChanged, &Roll::projectIDChanged, &Roll::isResultsChanged,
                             &Roll::guessingChanged})
            hooks_.push_back(connect(roll.get(), changed, this, &ViewerView::refresh));
    }
    if (const std::shared_ptr<Frame> frame = store_.frame()) {
        for (auto changed : {&Frame::unreadableChanged, &Frame::settingsChanged, &Frame::analysisChanged,
                             &Frame::numberChanged, &Frame::guessChanged})
            hooks_.push_back(connect(frame.get(), changed, this, &ViewerView::refresh));
    }
}

// The order of the tests is the priority. Zoomed needs a zoom, a zoom size and no crop mode; with
// crop mode on, the same store falls through to the fitted picture if it has an after image. An
// existing image also wins over the unreadable message, which waits until loading has ended. An
// empty roll gets its message only once loaded; before that the area stays bare.
void ViewerView::refresh() {
    const std::shared_ptr<Roll> roll = store_.roll();
    const std::shared_ptr<Frame> frame = store_.frame();
    if (store_.zoom() && !store_.cropMode() && store_.zoomSize())
        content_ = Content::zoomed;
    else if (!store_.after().isNull())
        content_ = Content::picture;
    else if (frame && frame->unreadable() && !store_.loading())
        content_ = Content::unreadable;
    else if (roll && roll->frames().empty() && roll->loaded())
        content_ = Content::emptyRoll;
    else if (roll)
        content_ = Content::nothing;
    else
        content_ = Content::start;

    // This content is chosen only with a frame whose unreadable() holds a value, so both can be
    // dereferenced here. The message is filled before it is shown.
    if (content_ == Content::unreadable)
        unreadable_->setFrame(frame, *frame->unreadable());
    if (content_ == Content::emptyRoll)
        emptyRoll_->setRoll(roll);
    picture_->setVisible(content_ == Content::picture);
    unreadable_->setVisible(content_ == Content::unreadable);
    emptyRoll_->setVisible(content_ == Content::emptyRoll);
    start_->setVisible(content_ == Content::start);
    // Once another content shows, a count left from the empty roll must not reach the next roll's
    // subtitle, so the header goes back to "still counting".
    if (content_ != Content::emptyRoll && emptyRoll_->rollsInside())
        header_->setRollsInside(std::nullopt);

    loading_->setVisible(store_.loading());
    memoryWait_->setVisible(store_.loading() && store_.waitingForMemory());
    error_->setVisible(store_.error().has_value());
    error_->setText(store_.error().value_or(QString()));

    // No frame, no analysis and an analysis without warnings all give an empty line, which hides
    // the capsule.
    const QString warnings = frame && frame->analysis() ? ViewerText::warningsLine(frame->analysis()->warnings)
                                                        : QString();
    warningsText_->setText(warnings);
    warnings_->setVisible(!warnings.isEmpty());

    // The header does not follow the store by itself, so this call keeps it current. Placing comes
    // last because the capsule's size depends on the text and visibility set above.
    header_->refresh();
    refreshZoomed();
    placeLayers();
}

// Brings the zoomed view and the navigator in line with content_ and the store: drops both outside
// the zoomed state, otherwise creates what is needed and hands the view one complete request.
void ViewerView::refreshZoomed() {
    const auto drop = [](auto*& widget) {
        if (!widget)
            return;
        // Its own report may have led here: it goes once that has returned.
        widget->hide();
        widget->deleteLater();
        // Cleared at once although the widget lives on until the event loop deletes it, so a
        // nested or later call sees no view and can build a new one.
        widget = nullptr;
    };
    if (content_ != Content::zoomed) {
        drop(navigator_);
        drop(zoomed_);
        return;
    }
    if (!zoomed_) {
        zoomed_ = new ZoomableImageView(area_);
        // An anchor counts once: clearing it in the store keeps the next request from carrying it
        // again.
        zoomed_->onAnchorApplied = [this] { store_.setZoomAnchor(std::nullopt); };
        zoomed_->onMagnificationChange = [this](std::optional<double> magnification) { store_.setZoom(magnification); };
        zoomed_->onVisibleChange = [this](QRectF visible, double magnification) {
            store_.zoomViewChanged(visible, magnification);
        };
        zoomed_->setGeometry(area_->rect());
        zoomed_->show();
        // A new child lies on top of its siblings; placing again raises the badge, the error and
        // the other overlays above it.
        placeLayers();
    }
    ZoomableImageView::Request request;
    // Until the dust view has an image, dust mode keeps showing the normal picture.
    const bool dustMap = store_.dustMode() && store_.dustVisualize() && !store_.dustView().isNull();
    const auto shown = [](const QImage& image, QImage& from, QImage& converted) {
        // Converts only when the source image is another one. This function also runs for every
        // pan request, and equal cache keys mean the same image data, so the last result is
        // reused. The base has a single slot: switching between the dust map and the picture
        // converts again.
        if (image.cacheKey() != from.cacheKey() || image.isNull() != from.isNull()) {
            from = image;
            converted = DisplayImage::forView(image);
        }
        return converted;
    };
    request.base = shown(dustMap ? store_.dustView() : store_.after(), zoomBaseFrom_, zoomBase_);
    if (!dustMap)
        request.tile = store_.zoomTile();
    if (request.tile)
        request.tile->image = shown(request.tile->image, zoomTileFrom_, zoomTile_);
    // Relies on refresh() having chosen the zoomed content with a zoom size present.
    request.size = QSizeF(*store_.zoomSize());
    request.magnification = store_.zoom();
    request.pan = store_.panRequest();
    request.anchor = store_.zoomAnchor();
    if (store_.dustMode()) {
        // The factory captures the store rather than this view, so it does not depend on the view
        // when it is called.
        RollStore* store = &store_;
        request.overlay = [store](PointerFeed& feed, QWidget* parent) -> ZoomOverlay* {
            return new DustOverlay(*store, &feed, parent);
        };
    }
    // Keep the view: a report from it may change what it shows next.
    QPointer<ZoomableImageView> zoomed(zoomed_);
    zoomed->apply(std::move(request));
    // A report during apply() may have run this function again and dropped or replaced the view. A
    // null pointer means it is deleted, a different one that zoomed_ has moved on; the nested call
    // has then dealt with the navigator, and this one must not act on outdated state.
    if (!zoomed || zoomed != zoomed_)
        return;

    if (!LivePreference::read(u"navigator"_s, true)) {
        drop(navigator_);
    } else if (!navigator_) {
        navigator_ = new ZoomNavigator(store_, [] { LivePreference::write(u"navigator"_s, false); }, 190, area_);
        placeLayers();
    }
}

// In the viewer's own coordinates, so it starts below the header, unlike the rectangles in
// placeLayers(), which are relative to the area.
QRectF ViewerView::pictureArea() const {
    const QRect area = area_->geometry();
    return QRectF(area).adjusted(ViewerFit::margin, ViewerFit::margin, -ViewerFit::margin, -ViewerFit::margin);
}

QString ViewerView::warningsText() const {
    // isHidden() asks for the capsule's own state; isVisible() would also be false whenever the
    // viewer or its window is not on screen.
    return warnings_->isHidden() ? QString() : warningsText_->text();
}

QString ViewerView::memoryWaitText() const {
    return memoryWait_->isHidden() ? QString() : memoryWait_->text();
}

// Needs every layer except zoomed_ and navigator_ to exist. The order of the raise() calls is the
// stacking order: navigator, badge, memory text, error, and the warnings on top, with the gestures
// below everything.
void ViewerView::placeLayers() {
    const QRect area = area_->rect();
    const int margin = static_cast<int>(ViewerFit::margin);
    picture_->setGeometry(area.adjusted(margin, margin, -margin, -margin));
    for (QWidget* message : {static_cast<QWidget*>(start_), static_cast<QWidget*>(emptyRoll_),
                             static_cast<QWidget*>(unreadable_)})
        message->setGeometry(area);
    gestures_->setGeometry(area);
    gestures_->lower();
    if (zoomed_)
        zoomed_->setGeometry(area);
    if (navigator_) {
        // QRect::right() is one less than the real edge, hence the + 1. In an area 800 wide a
        // navigator of 200 lands at 800 - 14 - 200 = 586, 14 from the top and the right.
        navigator_->move(area.right() + 1 - 14 - navigator_->width(), 14);
        navigator_->raise();
    }
    loading_->move(area.center() - QPoint(loading_->width() / 2, loading_->height() / 2));
    loading_->raise();
    // Uses the badge's new position, so the badge has to move first. The height is worked out for
    // the same width so that the wrapped text fits; in an area narrower than 80 the width stops at
    // 0 and the height is asked for a width of 1.
    memoryWait_->setGeometry(area.left() + 40, loading_->geometry().bottom() + 12, std::max(0, area.width() - 80),
                             memoryWait_->heightForWidth(std::max(1, area.width() - 80)));
    memoryWait_->raise();
    error_->setGeometry(area.adjusted(20, 0, -20, 0));
    error_->raise();
    if (!warnings_->isHidden()) {
        warnings_->adjustSize();
        // A long line is held to the area less 10 on each side: a hint of 900 in an area of 800
        // gives 780, placed at x = 10.
        const int width = std::min(warnings_->sizeHint().width(), area.width() - 20);
        warnings_->resize(width, warnings_->sizeHint().height());
        warnings_->move((area.width() - width) / 2, area.height() - 26 - warnings_->height());
        warnings_->raise();
    }
}

bool ViewerView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize)
        placeLayers();
    // The event is only observed; the base class lets it go on to the area.
    return QWidget::eventFilter(watched, event);
}

void ViewerView::updateEdge(QSizeF area) {
    // A viewer out of sight (the capture view's while another mode shows, or
    // either while its page is hidden) still gets the size its collapsed
    // layout gives it; only the viewer on screen sizes the renders.
    if (!picture_->isVisible())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double scale = screen ? screen->devicePixelRatio() : 2.0;
    updateEdge(store_, area, scale, ViewerFit::hardwareGpu(RollStore::gpu()));
}

// Works on its arguments alone and returns true when a new edge was set, even if the store is
// zoomed and no render is asked for. The edge has to be set before settingsChanged(), or the
// render would still use the old one.
bool ViewerView::updateEdge(RollStore& store, QSizeF area, double scale, bool gpu) {
    // A collapsed area has no size to render at.
    if (!(area.width() >= 1 && area.height() >= 1))
        return false;
    const std::uint32_t edge = ViewerFit::previewEdge(area, scale, gpu);
    if (!ViewerFit::edgeMoved(store.previewEdge(), edge))
        return false;
    store.setPreviewEdge(edge);
    // The store renders the after and before images at the new edge; while
    // zoomed the tile follows the view instead.
    if (!store.zoom())
        store.settingsChanged(false);
    return true;
}
