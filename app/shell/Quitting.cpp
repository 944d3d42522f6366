#include "app/shell/Quitting.h"

#include <cstdio>
#include <cstdlib>

#include <QString>

#include "app/document/RollStore.h"
#include "app/services/AppDefaults.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/Timing.h"

namespace Quitting {

bool finish(RollStore& store, const ImageEngine& engine, Jobs& jobs, std::chrono::milliseconds patience) {
    using namespace Qt::StringLiterals;
    Timing::line(u"quitting"_s);
    // Saved before anything is called off: nothing below may keep an edit
    // from the catalogue.
    store.flushEdits();
    store.stopForQuit();
    engine.quit();
    const bool ended = jobs.shutdown(patience);
    Timing::line(ended ? u"quitting: the background work has ended"_s
                       : u"quitting: background work still runs; it ends with the process"_s);
    return ended;
}

void leave(int status) {
    AppDefaults::store().sync();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace Quitting
