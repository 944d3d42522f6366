/*
 * Draws the dust marks from a mapped scene that is cached here and shared with the pointer layer.
 * Signals from the store, the roll and the current frame lead to invalidate, which drops the scene
 * and asks for repaints; the next call of scene, from painting or from the pointer layer, builds
 * it again. The frame and roll connections are moved whenever the store reports another roll or
 * selection.
 */
#include "app/viewer/DustOverlay.h"

#include <QPainter>

#include "app/document/RollStore.h"
#include "app/viewer/DustKeys.h"
#include "app/viewer/DustPointer.h"

using namespace Qt::StringLiterals;

DustOverlay::DustOverlay(RollStore& store, PointerFeed* feed, QWidget* parent)
    : ZoomOverlay(parent), store_(store) {
    setObjectName(u"dustOverlay"_s);
    // Over the zoomed picture the pointer view above takes the pointer;
    // over the fitted picture the pointer layer, which covers the overlay.
    if (feed)
        setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    pointer_ = new DustPointer(store_, feed, this);
    // The pointer layer fetches the scene at each use, so it shares this cache and does not hold a
    // stale copy.
    pointer_->sceneSource = [this] { return scene(); };
    pointer_->show();
    keys_ = new DustKeys(store_, this);
    for (auto changed : {&RollStore::dustCandidatesChanged, &RollStore::rollChanged, &RollStore::selectedChanged,
                         &RollStore::scanChanged, &RollStore::infoChanged, &RollStore::afterChanged,
                         &RollStore::selectedSpotChanged, &RollStore::cloneSourceChanged,
                         &RollStore::brushPixelsChanged})
        connect(&store_, changed, this, &DustOverlay::invalidate);
    for (auto changed : {&RollStore::rollChanged, &RollStore::selectedChanged})
        connect(&store_, changed, this, &DustOverlay::hookFrame);
    connect(&store_, &RollStore::rollChanged, this, &DustOverlay::hookRoll);
    // The signals report later changes only, so the frame and roll already open are hooked by
    // hand.
    hookFrame();
    hookRoll();
}

DustOverlay::~DustOverlay() {
    // The child layer is deleted by the base class, after the overlay's own members are gone;
    // without its callback it cannot reach them.
    pointer_->sceneSource = nullptr;
    for (const QMetaObject::Connection& hook : frameHooks_)
        disconnect(hook);
    disconnect(rollHook_);
}

void DustOverlay::hookFrame() {
    // Old connections go first, so repeated calls leave one set, on the current frame, or none
    // without a frame.
    for (const QMetaObject::Connection& hook : frameHooks_)
        disconnect(hook);
    frameHooks_.clear();
    if (const std::shared_ptr<Frame> frame = store_.frame()) {
        for (auto changed : {&Frame::settingsChanged, &Frame::analysisChanged})
            frameHooks_.push_back(connect(frame.get(), changed, this, &DustOverlay::invalidate));
    }
}

void DustOverlay::hookRoll() {
    disconnect(rollHook_);
    if (const std::shared_ptr<Roll> roll = store_.roll())
        rollHook_ = connect(roll.get(), &Roll::framesChanged, this, [this] {
            // A changed frame list may put another frame under the selection.
            hookFrame();
            invalidate();
        });
}

void DustOverlay::invalidate() {
    // Mapped again when next drawn or hit.
    scene_.reset();
    update();
    if (pointer_)
        pointer_->update();
}

std::shared_ptr<const DustScene> DustOverlay::scene() {
    if (!scene_) {
        scene_ = std::make_shared<const DustScene>(DustScene::build(store_, size_));
        ++builds_;
    }
    return scene_;
}

void DustOverlay::build(QSizeF documentSize, double magnification) {
    const double zoom = magnification > 0 ? magnification : 1;
    // Only the size enters the mapping. A new zoom keeps the scene, since the painter applies it.
    if (documentSize != size_)
        scene_.reset();
    size_ = documentSize;
    zoom_ = zoom;
    pointer_->setGeometry(rect());
    // No scene is handed over here; the layer gets it through sceneSource.
    pointer_->setScene(size_, zoom_, nullptr);
    update();
}

void DustOverlay::resizeEvent(QResizeEvent* event) {
    ZoomOverlay::resizeEvent(event);
    pointer_->setGeometry(rect());
}

DustDrawing DustOverlay::drawing() { return DustDrawing::marks(*scene(), size_, zoom_, store_.selectedSpot()); }

void DustOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.scale(zoom_, zoom_);
    drawing().paint(painter);
}
