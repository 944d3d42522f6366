/*
 * Funnels the signals of the capture manager, the store and the rolls concerned into one callback.
 * The manager and the store stay connected throughout, while the connections to the target roll,
 * its last frame and the roll on screen are rebuilt on each change, because any change may have
 * replaced those objects. The callback gets no hint of what changed, so it has to read everything
 * it needs again.
 */
#include "app/document/CaptureSignals.h"

#include <memory>
#include <vector>

#include <QObject>

#include "app/camera/CaptureManager.h"
#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"

namespace CaptureSignals {

namespace {

// Lives as a child of the receiver; holds the connections to the target
// roll and its last frame, made again after every change.
class Follower final : public QObject {
  public:
    Follower(RollStore& store, std::function<void()> changed, QObject* parent)
        : QObject(parent), store_(store), changed_(std::move(changed)) {}

    // Hooks are renewed before the callback runs, so the new target is already being followed when
    // the receiver reads it.
    void changed() {
        rehook();
        changed_();
    }

  private:
    void rehook() {
        // Without this, each change would add another set of connections, and rolls no longer
        // concerned would go on triggering the callback.
        for (const QMetaObject::Connection& c : hooks_)
            QObject::disconnect(c);
        hooks_.clear();
        const std::shared_ptr<Roll> target = store_.captureTarget();
        if (!target)
            return;
        // The slots capture no shared pointer, so following a roll doesn't keep it alive; Qt drops
        // the connections when the roll is destroyed.
        Roll* roll = target.get();
        for (auto signal : {&Roll::framesChanged, &Roll::customTitleChanged, &Roll::projectIDChanged,
                            &Roll::isResultsChanged})
            hooks_.push_back(connect(roll, signal, this, &Follower::changed));
        if (!roll->frames().empty())
            hooks_.push_back(connect(roll->frames().back().get(), &Frame::thumbnailChanged, this, &Follower::changed));
        // The roll on screen decides the other-roll warning.
        if (const std::shared_ptr<Roll> shown = store_.roll(); shown && shown != target) {
            // Reached only when the roll on screen is not the target, whose signals are connected
            // above; otherwise one change would call back twice.
            for (auto signal : {&Roll::customTitleChanged, &Roll::projectIDChanged, &Roll::isResultsChanged})
                hooks_.push_back(connect(shown.get(), signal, this, &Follower::changed));
        }
    }

    RollStore& store_;
    std::function<void()> changed_;
    std::vector<QMetaObject::Connection> hooks_;
};

}  // namespace

void follow(RollStore& store, CaptureManager& capture, QObject* receiver, std::function<void()> changed) {
    // The receiver owns the follower as its child. The follower is also the context of the
    // connections below, so they end when the receiver is destroyed.
    auto* follower = new Follower(store, std::move(changed), receiver);
    const auto call = [follower] { follower->changed(); };
    for (auto signal :
         {&CaptureManager::stateChanged, &CaptureManager::statusChanged, &CaptureManager::statusItemChanged,
          &CaptureManager::saveToChanged, &CaptureManager::isZ9Changed, &CaptureManager::cardOnlyChanged,
          &CaptureManager::liveViewOnChanged, &CaptureManager::readingCardChanged, &CaptureManager::linkChanged,
          &CaptureManager::watchFolderChanged, &CaptureManager::watchingChanged,
          &CaptureManager::arrivedWhileClosedChanged, &CaptureManager::wantsLiveViewChanged,
          &CaptureManager::liveShowsNegativeChanged, &CaptureManager::liveZoomChanged,
          &CaptureManager::cameraMagnifiesChanged})
        QObject::connect(&capture, signal, follower, call);
    for (auto signal : {&RollStore::rollChanged, &RollStore::rollsChanged, &RollStore::captureRollChanged,
                        &RollStore::continueLookChanged, &RollStore::showNewestChanged})
        QObject::connect(&store, signal, follower, call);
    // Makes the first hooks and calls back at once, so the receiver must be ready to refresh
    // before it calls follow().
    follower->changed();
}

}  // namespace CaptureSignals
