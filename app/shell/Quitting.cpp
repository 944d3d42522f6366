#include "app/shell/Quitting.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QDeadlineTimer>
#include <QString>
#include <QThreadPool>

#include "app/document/RollStore.h"
#include "app/services/AppDefaults.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/services/Timing.h"

namespace Quitting {

bool finish(RollStore& store, const ImageEngine& engine, Jobs& jobs, QDeadlineTimer deadline) {
    using namespace Qt::StringLiterals;
    Timing::line(u"quitting"_s);
    // Saved before anything is called off: nothing below may keep an edit
    // from the catalogue.
    store.flushEdits();
    store.stopForQuit();
    engine.quit();
    // Copies into rolls, those queued too, are let finish first; one from a
    // folder that stopped answering is left at the deadline.
    const bool copiesEnded = store.waitForCopies(deadline);
    // What is left until the deadline (for good when it has none).
    const auto left = [&deadline] {
        return deadline.isForever() ? std::chrono::milliseconds::max()
                                    : std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
    };
    const bool lanesEnded = jobs.shutdown(left());
    // Folder listings run on Qt's shared pool, which the application object
    // waits for as it goes: a listing of a folder that stopped answering (a
    // network mount gone) would hold the quit for good. Those not started
    // never start; those running get what is left until the deadline.
    QThreadPool& shared = *QThreadPool::globalInstance();
    shared.clear();
    const bool listingsEnded = shared.waitForDone(static_cast<int>(deadline.isForever() ? -1 : left().count()));
    const bool ended = copiesEnded && lanesEnded && listingsEnded;
    Timing::line(ended ? u"quitting: the background work has ended"_s
                       : u"quitting: background work still runs; it ends with the process"_s);
    return ended;
}

bool finish(RollStore& store, const ImageEngine& engine, Jobs& jobs, std::chrono::milliseconds patience) {
    return finish(store, engine, jobs, QDeadlineTimer(patience, Qt::PreciseTimer));
}

void leave(int status) {
    // The catalogue is let go of as at any end: once nothing else holds it,
    // its log is folded in and its log and shared-memory files go with it.
    Library::close();
    AppDefaults::store().sync();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace Quitting
