/*
 * Shows the camera's live picture under a toolbar, with a waiting message or the newest frame's
 * card laid over it. Controls call the capture manager, and refresh() reads its state back into
 * the widgets, so the manager stays the one source of truth. LiveArea repaints itself on each new
 * picture and turns clicks into focus positions, while the pane refreshes on a picture only when
 * the waiting message has to come or go. Drawing, clicking and pictureRect() share the geometry of
 * fitted(), which keeps the focus box and the click target in step.
 */
#include "app/capture/LiveViewPane.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/camera/CaptureManager.h"
#include "app/document/CaptureSignals.h"
#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/widgets/ElidedLabel.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

// QLabel draws its text in the WindowText role. palette() returns a constant reference, so a
// changed copy has to be set back.
void inkPane(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// A short text on a capsule: filled, outlined, or both.
class Capsule final : public QLabel {
  public:
    // An invalid colour, QColor(), leaves that part out: the LIVE badge passes no outline and the
    // BETA badge no fill. The fixed size policy keeps the row from stretching the capsule beyond
    // its size hint.
    Capsule(const QString& text, const QFont& font, const QColor& textColour, QColor fill, QColor outline,
            QMargins padding, QWidget* parent)
        : QLabel(text, parent), fill_(std::move(fill)), outline_(std::move(outline)) {
        setFont(font);
        inkPane(this, textColour);
        setContentsMargins(padding);
        setAlignment(Qt::AlignCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inward on each side puts the 1 px outline on whole pixels and inside the
        // widget. A label 20 px high gives a shape 19 px high and a radius of 9.5.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = shape.height() / 2;
        painter.setPen(outline_.isValid() ? QPen(outline_, 1) : QPen(Qt::NoPen));
        painter.setBrush(fill_.isValid() ? QBrush(fill_) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(shape, radius, radius);
        // QLabel opens its own painter on this widget, and two can't be active at once. Text drawn
        // afterwards also lands on top of the fill.
        painter.end();
        QLabel::paintEvent(event);
    }

  private:
    QColor fill_;
    QColor outline_;
};

// The black area with the live picture, its focus box and its click target.
class LiveArea final : public QWidget {
  public:
    LiveArea(CaptureManager& capture, QWidget* parent) : QWidget(parent), capture_(capture) {
        setObjectName(u"liveArea"_s);
        // Promises Qt that paintEvent() covers every pixel, so no background is drawn first. The
        // black fill there keeps the promise, also when there is no picture.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);
        // update() only schedules a repaint, so several signals arriving together are merged into
        // one.
        connect(&capture_, &CaptureManager::liveFrameChanged, this, qOverload<>(&QWidget::update));
        connect(&capture_, &CaptureManager::liveFocusChanged, this, qOverload<>(&QWidget::update));
        connect(&capture_, &CaptureManager::liveZoomChanged, this, qOverload<>(&QWidget::update));
    }

    // Called after each resize so that the pane can move what lies over the area; while unset,
    // resizes are ignored.
    std::function<void()> resized;

    // The picture's rectangle in this widget's coordinates. Without a picture it is empty and
    // contains no point, so presses then do nothing.
    QRectF fit() const {
        const QImage& frame = capture_.liveFrame();
        if (frame.isNull())
            return {};
        return LiveViewPane::fitted(QSizeF(frame.size()), QSizeF(size()));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        const QImage& frame = capture_.liveFrame();
        if (frame.isNull())
            return;
        const QRectF picture = fit();
        // Smooth at Fit; the magnified steps show the camera's pixels plainly.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, capture_.liveZoom() < 2);
        painter.drawImage(picture, frame);
        // The box comes as fractions of the picture, so it is scaled to the rectangle just drawn.
        if (const std::optional<QRectF>& focus = capture_.liveFocus()) {
            const QRectF box = LiveViewPane::focusBox(*focus, picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Qt::NoBrush);
            // A 4 px dark line (alpha 76) under a 2 px white one (alpha 229) leaves a dark rim of
            // 1 px on both sides, so the box can be seen on bright and dark pictures alike.
            painter.setPen(QPen(QColor(0, 0, 0, int(0.6 * 255 / 2)), 4));
            painter.drawRect(box);
            painter.setPen(QPen(QColor(255, 255, 255, int(0.9 * 255)), 2));
            painter.drawRect(box);
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        // Remembers whether the left button went down on the picture; a press on the black border
        // doesn't count. The focus moves on release.
        pressed_ = event->button() == Qt::LeftButton && fit().contains(event->position());
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // The flag is cleared whatever happens next, so one press moves the focus at most once. A
        // release outside the picture is dropped, which lets the user cancel by dragging away.
        if (!std::exchange(pressed_, false) || event->button() != Qt::LeftButton)
            return;
        const QRectF picture = fit();
        if (!picture.contains(event->position()))
            return;
        // Measured from the picture's own corner, so a click on a
        // letterboxed picture lands where it was made.
        const QPointF p = event->position() - picture.topLeft();
        // Sent as fractions from 0 to 1, independent of the widget's size. With the picture at (0,
        // 100) and 1200 x 800 large, a click at (300, 300) gives p = (300, 200) and so (0.25,
        // 0.25). The contains() test above rules out an empty picture and with it a division by
        // zero.
        capture_.moveFocus(QPointF(p.x() / picture.width(), p.y() / picture.height()));
    }

    void resizeEvent(QResizeEvent*) override {
        if (resized)
            resized();
    }

  private:
    CaptureManager& capture_;
    bool pressed_ = false;
};

// The newest frame's card: a rounded panel at 92 %.
class Card final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(Theme::panel(), 0.92));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// The toolbar's ground with its divider along the bottom.
class Bar final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::panel());
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::stroke());
    }
};

}  // namespace

// Centres the picture at the largest size that fits with its proportions kept, enlarging small
// ones too. For 600 x 400 in 1200 x 1000 the scale is min(2, 2.5) = 2, giving 1200 x 800 at (0,
// 100). Sides below 1 count as 1, so an empty size can't divide by zero.
QRectF LiveViewPane::fitted(QSizeF picture, QSizeF area) {
    const double iw = std::max(picture.width(), 1.0);
    const double ih = std::max(picture.height(), 1.0);
    const double scale = std::min(area.width() / iw, area.height() / ih);
    const double w = iw * scale;
    const double h = ih * scale;
    return {(area.width() - w) * 0.5, (area.height() - h) * 0.5, w, h};
}

// Turns a box in fractions of the picture into widget coordinates. With the picture at (0, 100),
// 1200 x 800, a focus of (0.45, 0.45, 0.1, 0.1) has its centre at (600, 500) and becomes 120 x 80
// at (540, 460), unless minimumFocusSide is larger. A small box grows around its centre, so near
// an edge it may reach past the picture.
QRectF LiveViewPane::focusBox(const QRectF& focus, const QRectF& fit) {
    const double w = std::max<double>(minimumFocusSide, fit.width() * focus.width());
    const double h = std::max<double>(minimumFocusSide, fit.height() * focus.height());
    const QPointF centre(fit.left() + focus.center().x() * fit.width(), fit.top() + focus.center().y() * fit.height());
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

LiveViewPane::LiveViewPane(RollStore& store, CaptureManager& capture, QWidget* parent)
    : QWidget(parent), store_(store), capture_(capture) {
    setObjectName(u"liveViewPane"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The toolbar.
    auto* bar = new Bar(this);
    bar->setObjectName(u"liveToolbar"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    liveBadge_ = new Capsule(u"LIVE"_s, Theme::font(10, QFont::Bold), Qt::white, withAlpha(Qt::red, 0.85), QColor(),
                             QMargins(6, 2, 6, 2), bar);
    liveBadge_->setObjectName(u"liveBadge"_s);
    row->addWidget(liveBadge_);
    betaBadge_ = new Capsule(u"BETA"_s, Theme::font(9, QFont::Bold), Theme::accent(), QColor(), Theme::accent(),
                             QMargins(5, 1, 5, 1), bar);
    betaBadge_->setObjectName(u"betaBadge"_s);
    betaBadge_->setToolTip(u"Live view is in beta, tested with the Nikon Z 9. If it stops or looks wrong, capture "
                           u"still works; tell us with Feedback."_s);
    row->addWidget(betaBadge_);
    // The value says whether the picture is left as the camera sees it: true is Original, false is
    // Inverted.
    negative_ = new Segmented({{false, u"Inverted"_s}, {true, u"Original"_s}}, capture_.liveShowsNegative(), bar);
    negative_->setObjectName(u"liveNegative"_s);
    negative_->setFixedWidth(170);
    negative_->setToolTip(
        u"Inverted turns live view over, so a negative on your light shows as a positive: a quick preview for "
        u"framing, not the final conversion. Original shows it as the camera sees it. Pointed at anything but film, "
        u"Inverted looks like a negative."_s);
    connect(negative_, &Segmented::chosen, this,
            [this](const QVariant& value) { capture_.setLiveShowsNegative(value.toBool()); });
    row->addWidget(negative_);
    // The values are the manager's zoom steps, not the magnification on the label: 2 stands for
    // 1:1 and 8 for 4×. LiveArea relies on this when it smooths steps below 2, which is Fit alone.
    zoom_ = new Segmented({{1, u"Fit"_s}, {2, u"1:1"_s}, {4, u"2\u00D7"_s}, {8, u"4\u00D7"_s}}, capture_.liveZoom(),
                          bar);
    zoom_->setObjectName(u"liveZoom"_s);
    zoom_->setFixedWidth(200);
    zoom_->setToolTip(u"The camera magnifies around the focus box, in real sensor pixels: focus on the grain at 1:1 "
                      u"or closer. Click the picture to move the box (magnified, a click pans)."_s);
    connect(zoom_, &Segmented::chosen, this, [this](const QVariant& value) { capture_.setLiveZoom(value.toInt()); });
    row->addWidget(zoom_);
    row->addStretch(1);
    hint_ = new ElidedLabel(QString(), Qt::ElideRight, bar);
    hint_->setObjectName(u"liveHint"_s);
    hint_->setFont(Theme::font(11));
    inkPane(hint_, Theme::secondary());
    // With the width hint ignored, a long text is cut short instead of widening the toolbar and
    // the window with it.
    hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(hint_, 1);
    playPause_ = new QToolButton(bar);
    playPause_->setObjectName(u"livePlayPause"_s);
    playPause_->setAutoRaise(true);
    // A tool button with keyboard focus is pressed by Space, so a click must not leave the focus
    // here.
    playPause_->setFocusPolicy(Qt::NoFocus);
    // The state is read at the moment of the click, so the choice doesn't depend on which icon is
    // showing.
    connect(playPause_, &QToolButton::clicked, this, [this] {
        if (capture_.liveViewOn())
            capture_.stopLiveView();
        else
            capture_.startLiveView();
    });
    row->addWidget(playPause_);
    column->addWidget(bar);

    // The live area and what lies over it.
    auto* area = new LiveArea(capture_, this);
    area_ = area;
    column->addWidget(area_, 1);
    // A child of the area but in none of its layouts: it floats over the picture, and
    // placeLayers() has to position it.
    waiting_ = new QWidget(area_);
    waiting_->setObjectName(u"liveWaiting"_s);
    auto* stack = new QVBoxLayout(waiting_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* spinner = new QProgressBar(waiting_);
    spinner->setObjectName(u"liveSpinner"_s);
    // An equal minimum and maximum of 0 makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(32, 6);
    stack->addWidget(spinner, 0, Qt::AlignHCenter);
    waitingText_ = new QLabel(waiting_);
    waitingText_->setObjectName(u"liveWaitingText"_s);
    waitingText_->setFont(Theme::font(12));
    inkPane(waitingText_, Theme::secondary());
    waitingText_->setAlignment(Qt::AlignCenter);
    stack->addWidget(waitingText_, 0, Qt::AlignHCenter);
    start_ = new QPushButton(u"Start Live View"_s, waiting_);
    start_->setObjectName(u"startLiveView"_s);
    start_->setFont(Theme::font(11));
    connect(start_, &QPushButton::clicked, this, [this] { capture_.startLiveView(); });
    stack->addWidget(start_, 0, Qt::AlignHCenter);

    card_ = new Card(area_);
    card_->setObjectName(u"lastFrame"_s);
    auto* cardColumn = new QVBoxLayout(card_);
    cardColumn->setContentsMargins(8, 8, 8, 8);
    cardColumn->setSpacing(4);
    cardPicture_ = new QLabel(card_);
    cardPicture_->setObjectName(u"lastFramePicture"_s);
    cardColumn->addWidget(cardPicture_);
    cardName_ = new QLabel(card_);
    cardName_->setObjectName(u"lastFrameName"_s);
    cardName_->setFont(Theme::font(10));
    inkPane(cardName_, Theme::secondary());
    cardColumn->addWidget(cardName_);

    // Set once waiting_ and card_ exist, since placeLayers() uses both without testing for null.
    area->resized = [this] { placeLayers(); };
    connect(&capture_, &CaptureManager::liveFrameChanged, this, [this] {
        // Only the change between a picture and none moves anything here.
        const bool has = !capture_.liveFrame().isNull();
        // A picture should be there exactly when the message is hidden, so equal values mean
        // nothing changed. The first picture finds has = true and the message still showing, and
        // goes on to refresh(). Later ones return here, which spares scaling the card's thumbnail
        // for each live picture.
        if (has == waiting_->isHidden())
            return;
        refresh();
    });
    CaptureSignals::follow(store_, capture_, this, [this] { refresh(); });
}

// In the coordinates of area_, not of the pane, whose toolbar lies above it. The cast holds
// because the constructor stores a LiveArea there.
QRectF LiveViewPane::pictureRect() const {
    return static_cast<LiveArea*>(area_)->fit();
}

void LiveViewPane::refresh() {
    const bool on = capture_.liveViewOn();
    liveBadge_->setVisible(on);
    negative_->setSelection(capture_.liveShowsNegative());
    zoom_->setSelection(capture_.liveZoom());
    // The cast relies on the constructor having made hint_ an ElidedLabel.
    static_cast<ElidedLabel*>(hint_)->setFullText(
        capture_.cameraMagnifies() ? u"Camera magnifying \u00B7 click to pan"_s
                                   : u"Click to move the focus box \u00B7 preview only, the RAW is converted when captured"_s);
    const QString symbol = on ? u"pause.fill"_s : u"play.fill"_s;
    playPause_->setProperty("symbol", symbol);
    playPause_->setIcon(Symbols::icon(symbol, Theme::secondary()));
    playPause_->setToolTip(on ? u"Pause live view"_s : u"Start live view"_s);
    // The button has an icon and no text, so screen readers need the name from here.
    playPause_->setAccessibleName(playPause_->toolTip());

    // Text and button follow the on state, but both sit inside waiting_ and show only without a
    // picture: when on, the starting text alone; when off, the paused text with the start button.
    const bool waiting = capture_.liveFrame().isNull();
    waiting_->setVisible(waiting);
    waitingText_->setText(on ? u"Starting live view\u2026"_s : u"Live view is paused"_s);
    start_->setVisible(!on);

    // The newest frame of the capture roll, once it has a thumbnail.
    std::shared_ptr<Frame> last;
    // No capture roll, or an empty one, leaves last null and the card hidden. The shared pointer
    // keeps the frame alive while its thumbnail is read.
    if (const std::shared_ptr<Roll> target = store_.captureTarget(); target && !target->frames().empty())
        last = target->frames().back();
    // A newest frame still without a thumbnail hides the card; no older frame takes its place.
    const bool card = last && !last->thumbnail().isNull();
    card_->setVisible(card);
    if (card) {
        const QImage& thumb = last->thumbnail();
        const int width = 200;
        // The width is fixed and the height follows the thumbnail: 300 x 200 gives 133. The inner
        // limit avoids dividing by zero, the outer one keeps a very flat picture at least 1 px
        // high. Since the proportions are settled here, the scaling below may ignore them.
        const int height = std::max(1, int(std::lround(double(thumb.height()) * width / std::max(1, thumb.width()))));
        cardPicture_->setFixedSize(width, height);
        cardPicture_->setPixmap(QPixmap::fromImage(thumb.scaled(width, height, Qt::IgnoreAspectRatio,
                                                                Qt::SmoothTransformation)));
        cardName_->setText(u"Last: "_s + last->fileName());
    }
    // New texts and a new card picture change the overlays' sizes, so they are placed after all of
    // them are set.
    placeLayers();
}

// Sizes are adjusted before the positions, which depend on them. The message is centred and the
// card kept 12 px from the lower right corner: a card of 216 x 165 in an area of 1000 x 700 goes
// to (772, 523).
void LiveViewPane::placeLayers() {
    const QSize area = area_->size();
    waiting_->adjustSize();
    waiting_->move((area.width() - waiting_->width()) / 2, (area.height() - waiting_->height()) / 2);
    if (!card_->isHidden()) {
        card_->adjustSize();
        card_->move(area.width() - 12 - card_->width(), area.height() - 12 - card_->height());
        card_->raise();
    }
}
