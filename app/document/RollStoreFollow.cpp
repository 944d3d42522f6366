// The open roll following its folder: the folder's events, the short wait
// that gathers a burst of them into one look, and the wait until new scans
// have stopped changing (a copy still being written is no scan yet) before
// the roll takes the folder's listing.
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>

#include "app/camera/CaptureManager.h"
#include "app/camera/FolderEvents.h"
#include "app/camera/FolderWatch.h"
#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/Library.h"

using namespace Qt::StringLiterals;

namespace {

// How long a look waits after the first event of a burst.
constexpr Clock::Duration gatherEvents{300};
// How often an arriving scan is looked at until it has settled, and how
// often a catalogue another program holds is tried.
constexpr Clock::Duration lookAgain = FolderWatch::pumpInterval;
constexpr Clock::Duration catalogAgain{1000};

}  // namespace

struct RollStore::FolderFollow {
    std::weak_ptr<Roll> roll;
    QString folder;  // resolved
    std::unique_ptr<FolderEvents> events;
    std::optional<Clock::WaitId> look;
    // A new scan as last looked at: its size and time, and since when.
    struct Seen {
        QString signature;
        Clock::Duration since{};
    };
    QHash<QString, Seen> arriving;
    // What the folder's last listing left out: the roll's note changes only
    // with it, so a note the user put away stays away.
    std::optional<QString> leftOut;

    void lookIn(Clock& clock, Clock::Duration after, RollStore* store) {
        if (look)
            clock.cancel(*look);
        look = clock.schedule(after, [store = QPointer<RollStore>(store)] {
            if (store)
                store->lookAtFollowedFolder();
        });
    }
};

void RollStore::followOpenRoll() {
    if (follow_ && follow_->look)
        services_.clock.cancel(*follow_->look);
    follow_.reset();
    const std::shared_ptr<Roll> roll = roll_;
    if (!roll || roll->projectID() || roll->isResults() || !roll->loaded() || roll->offline())
        return;
    auto follow = std::make_shared<FolderFollow>();
    follow->roll = roll;
    follow->folder = FolderPaths::resolved(roll->folder());
    const std::weak_ptr<FolderFollow> held = follow;
    follow->events = FolderEvents::open(follow->folder, this, [this, held](FolderEvents::Kind kind) {
        const std::shared_ptr<FolderFollow> followed = held.lock();
        if (!followed || followed != follow_)
            return;
        // A folder moved away or unmounted has nothing more to say.
        if (kind == FolderEvents::Kind::moved) {
            followed->events.reset();
            return;
        }
        if (!followed->look)
            followed->lookIn(services_.clock, gatherEvents, this);
    });
    if (!follow->events)
        return;
    const ScanListing scans = listScans(roll->folder());
    follow->leftOut = scans.leftOut;
    follow_ = follow;
    // Changes made while the roll was not open are taken up at once.
    QSet<QString> shown;
    for (const std::shared_ptr<Frame>& frame : roll->frames())
        shown.insert(FolderPaths::composed(frame->fileName()));
    QSet<QString> listed;
    for (const QString& name : scans.names)
        listed.insert(FolderPaths::composed(name));
    if (listed != shown)
        follow->lookIn(services_.clock, Clock::Duration{0}, this);
}

void RollStore::lookAtFollowedFolder() {
    const std::shared_ptr<FolderFollow> follow = follow_;
    if (!follow)
        return;
    follow->look.reset();
    const std::shared_ptr<Roll> roll = follow->roll.lock();
    if (!roll || roll != roll_)
        return;

    const ScanListing scans = listScans(roll->folder());
    if (scans.leftOut != follow->leftOut) {
        follow->leftOut = scans.leftOut;
        roll->setLeftOut(scans.leftOut);
    }
    QSet<QString> shown;
    for (const std::shared_ptr<Frame>& frame : roll->frames())
        shown.insert(FolderPaths::composed(frame->fileName()));

    const Clock::Duration now = services_.clock.now();
    QHash<QString, FolderFollow::Seen> arriving;
    QSet<QString> listed;
    bool changed = false;
    bool settling = false;
    for (const QString& name : scans.names) {
        const QString composed = FolderPaths::composed(name);
        listed.insert(composed);
        if (shown.contains(composed))
            continue;
        // A capture being copied in under this name is the intake's.
        if (reservedNames_.contains(roll->folder() + u'/' + QFileInfo(name).completeBaseName())) {
            settling = true;
            continue;
        }
        const auto [signature, size] = FolderWatch::signatureAndSize(FolderPaths::join(scans.folder, name));
        // Empty, or gone again: its next write or the folder's next change
        // brings it back here.
        if (size < 1)
            continue;
        changed = true;
        const auto seen = follow->arriving.constFind(name);
        const FolderFollow::Seen kept = seen != follow->arriving.cend() && seen->signature == signature
                                            ? *seen
                                            : FolderFollow::Seen{signature, now};
        arriving.insert(name, kept);
        if (now - kept.since < FolderWatch::settleTime)
            settling = true;
    }
    follow->arriving = std::move(arriving);
    // As the catalogue marks nothing missing on an empty listing, an empty
    // listing (a drive going away, a folder that can't be read) takes no
    // frame out of the roll; nor does a name not listed whose file is there.
    if (!scans.names.isEmpty())
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            if (!listed.contains(FolderPaths::composed(frame->fileName())) && !QFileInfo::exists(frame->file()))
                changed = true;
    if (settling) {
        follow->lookIn(services_.clock, lookAgain, this);
        return;
    }
    if (!changed)
        return;
    if (roll->catalogID() && Library::catalogHeld()) {
        follow->lookIn(services_.clock, catalogAgain, this);
        return;
    }
    const std::optional<QString> watched = capture_->watching() ? capture_->watchFolder() : std::nullopt;
    const bool leaveNew = watched && FolderPaths::resolved(*watched) == follow->folder;
    follow->arriving.clear();
    takeListing(roll, scans, leaveNew);
}
