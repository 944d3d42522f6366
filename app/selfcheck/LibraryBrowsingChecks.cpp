#include "app/selfcheck/LibraryBrowsingChecks.h"

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "app/document/ColorLabel.h"
#include "app/document/FolderPaths.h"
#include "app/document/Frame.h"
#include "app/document/FrameSnapshot.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/selfcheck/SelfCheckRun.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace LibraryBrowsingChecksParts {

// Waits, without blocking, for an operation of the store that reports its
// end through a callback: `begin` starts it and hands it the function to
// call. The run goes on at once when the callback comes before the wait.
// (Outside the anonymous namespace: it lives in the group's coroutine
// frame.)
class BrowsingCallbackWait {
  public:
    using Begin = std::function<void(std::function<void()> ended)>;
    explicit BrowsingCallbackWait(Begin begin) : begin_(std::move(begin)) {}

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiting) {
        const auto state = std::make_shared<State>();
        state->waiting = waiting;
        begin_([state] {
            if (state->ended)
                return;
            state->ended = true;
            if (!state->starting)
                state->waiting.resume();
        });
        state->starting = false;
        return !state->ended;
    }
    void await_resume() const noexcept {}

  private:
    struct State {
        std::coroutine_handle<> waiting;
        bool starting = true;
        bool ended = false;
    };
    Begin begin_;
};

namespace {

BrowsingCallbackWait countNewRollsInside(RollStore& store, const QString& folder, const std::shared_ptr<int>& count) {
    return BrowsingCallbackWait([&store, folder, count](std::function<void()> ended) {
        store.newRollsInside(folder, [count, ended = std::move(ended)](int found) {
            *count = found;
            ended();
        });
    });
}

BrowsingCallbackWait addRollsInsideOf(RollStore& store, const QString& folder) {
    return BrowsingCallbackWait([&store, folder](std::function<void()> ended) {
        store.addRollsInside(folder, std::move(ended));
    });
}

// The temporary directory with its symbolic links resolved, so that the
// folder the store shows is spelled as the check spells it.
QString resolvedTempFolder() {
    const QString canonical = QFileInfo(QDir::tempPath()).canonicalFilePath();
    return canonical.isEmpty() ? QDir::tempPath() : canonical;
}

// The first frame of `roll` with the photo's catalogue id (two absent ids
// count as equal).
std::shared_ptr<Frame> ownFrameOf(const Roll& roll, const Frame& photo) {
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        if (frame->catalogID() == photo.catalogID())
            return frame;
    return nullptr;
}

bool ratedThreeAndRed(const Frame& frame) {
    return frame.rating() == 3 && frame.label() == ColorLabel::red;
}

bool showsTheResultsRoll(const RollStore& store) {
    const std::shared_ptr<Roll> open = store.roll();
    return open && open->isResults();
}

}  // namespace
}  // namespace LibraryBrowsingChecksParts

RunTask<> libraryBrowsingChecks(SelfCheckRun& run) {
    using namespace LibraryBrowsingChecksParts;
    RollStore& store = run.store;
    const std::shared_ptr<Roll> rollUnderTest = run.roll;
    if (!rollUnderTest || rollUnderTest->frames().size() < 2)
        co_return;
    const std::shared_ptr<Frame> first = rollUnderTest->frames()[0];

    // A folder that holds no scans itself, only a roll folder with one scan.
    const QString parent =
        resolvedTempFolder() + u"/CorvelSelfTest-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString inner = parent + u"/Roll 1"_s;
    QDir().mkpath(inner);
    QFile::copy(first->file(), inner + u'/' + first->fileName());
    const std::size_t rollCount = store.rolls().size();

    store.openFolder(parent);
    const std::function<bool()> stillUnderTest = [&store, &rollUnderTest] { return store.roll() == rollUnderTest; };
    co_await run.poll(stillUnderTest, 100ms, 40);
    const auto newInside = std::make_shared<int>(-1);
    co_await countNewRollsInside(store, parent, newInside);
    {
        const std::shared_ptr<Roll> open = store.roll();
        run.check(u"a folder of rolls is offered, not made an empty roll"_s,
                  open && open->isBrowsing() && open->folder() == parent && store.rolls().size() == rollCount &&
                      *newInside == 1);
    }

    co_await addRollsInsideOf(store, parent);
    const std::shared_ptr<Roll> added = store.roll();
    const bool openedInside = added && FolderPaths::sameFolder(added->folder(), inner);
    run.check(u"Add Rolls Inside opens the roll inside"_s, openedInside && added->frames().size() == 1);

    // The fixture goes whatever the checks found: the roll added for it,
    // then its folder.
    if (openedInside && added != rollUnderTest)
        store.removeRoll(added);
    store.show(rollUnderTest, 0);
    QDir(parent).removeRecursively();

    // A search shows its hits as a roll; clearing it comes back to the
    // frame the user was on.
    store.select(1);
    store.setSearch(QFileInfo(first->fileName()).completeBaseName());
    const std::function<bool()> searching = [&store] { return store.searching() || !showsTheResultsRoll(store); };
    co_await run.poll(searching, 100ms, 100);
    {
        const std::shared_ptr<Roll> open = store.roll();
        bool holdsFirst = false;
        if (open && open->isResults())
            for (const std::shared_ptr<Frame>& frame : open->frames())
                holdsFirst = holdsFirst || frame->catalogID() == first->catalogID();
        run.check(u"a search is a roll of the photos found"_s,
                  holdsFirst && !store.showsResults() && store.frame() != nullptr);
    }
    store.setSearch(QString());
    run.check(u"clearing the search brings the roll back where it was"_s,
              store.roll() == rollUnderTest && store.selected() == 1);

    // All Photos: a roll of every photo, browsed like any roll.
    store.showCollection(RollStore::libraryViews().front());
    const std::function<bool()> loading = [&store] {
        return store.collectionLoading() || !showsTheResultsRoll(store);
    };
    co_await run.poll(loading, 100ms, 100);
    const std::shared_ptr<Roll> allPhotos = store.roll();
    if (!allPhotos || !allPhotos->isResults() || allPhotos->frames().size() < 3) {
        run.check(u"All Photos is a roll of its photos"_s, false);
        store.show(rollUnderTest, 0);
        co_return;
    }
    const FrameList photos{allPhotos->frames()[0], allPhotos->frames()[1]};

    store.click(0, Qt::NoModifier);
    store.step(1);
    run.check(u"in All Photos a click selects and an arrow steps, Info's frame with them"_s,
              store.selected() == 1 && store.frame() == photos[1] && store.selection() == TextSet{photos[1]->file()} &&
                  !store.showsResults());

    // The rating and label keys on a selection of two photos. What the two
    // photos carried before goes back on them at the end, pass or fail.
    std::vector<FrameSnapshot> before;
    for (const std::shared_ptr<Frame>& photo : photos)
        before.push_back(FrameSnapshot::of(photo));
    store.setSelection(TextSet{photos[0]->file(), photos[1]->file()});
    store.handleKey(u"3", true);
    store.handleKey(u"6", true);
    run.check(u"rating and label keys act on the selection"_s,
              ratedThreeAndRed(*photos[0]) && ratedThreeAndRed(*photos[1]));

    store.show(rollUnderTest, 0);
    std::vector<std::shared_ptr<Frame>> own;
    for (const std::shared_ptr<Frame>& photo : photos)
        if (std::shared_ptr<Frame> frame = ownFrameOf(*rollUnderTest, *photo))
            own.push_back(std::move(frame));
    bool ownHaveThem = own.size() == 2;
    for (const std::shared_ptr<Frame>& frame : own)
        ownHaveThem = ownHaveThem && ratedThreeAndRed(*frame);
    run.check(u"and are saved: the photos' own roll has them"_s, ownHaveThem && !store.collection());

    // Each photo gets its rating and label back, through its own frame in
    // the roll under test when it has one, else through the photo itself;
    // both save at once.
    for (const FrameSnapshot& kept : before) {
        std::shared_ptr<Frame> target = ownFrameOf(*rollUnderTest, *kept.frame);
        if (!target)
            target = kept.frame;
        store.setRating(kept.rating, *target);
        store.setLabel(kept.label, *target);
    }
}
