/*
 * Runs six immediate predicates and then a timing measurement, reporting each result through
 * run.check without returning early on a failure. The predicates take fixed input or the store's
 * present state and touch nothing in the run. The timing part does change the store: it shows a
 * collection, waits for it to load, then shows the roll under test again at frame 0, which is the
 * state left for whatever runs next.
 */
#include "app/selfcheck/OpeningChecks.h"

#include <optional>

#include <QDir>
#include <QStringList>
#include <QSysInfo>
#include <QVariantMap>

#include "app/document/RollStore.h"
#include "app/preferences/FeedbackReport.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "app/services/AppConfig.h"
#include "app/services/Trouble.h"
#include "app/sidebar/RollFolderName.h"
#include "app/viewer/ViewerText.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace OpeningChecksParts {
namespace {

// Both modes have to be After, so a store that holds After but shows something else fails as well.
bool editOpensOnAfter(const RollStore& store) {
    return store.viewMode() == ViewMode::after && store.shownViewMode() == ViewMode::after;
}

bool folderNamesRead() {
    const std::optional<RollFolderName> first = RollFolderName::parse(u"25-028_cayman_mp_portra400"_s);
    // Joining code and place with a bar checks both in one comparison: the name must give code
    // "25-028" and place "Cayman", with the film words left out of the place.
    if (!first || first->code + u'|' + first->place != u"25-028|Cayman"_s)
        return false;
    const std::optional<RollFolderName> second =
        RollFolderName::parse(u"25-016_cayman-christmas-2024_MP_400tx-1600"_s);
    // Hyphens inside the place become spaces and each word gets a capital, while the parts after
    // the next underscore stay out.
    if (!second || second->place != u"Cayman Christmas 2024"_s)
        return false;
    // Both names must give no result at all: the first has no roll code in front, and the second
    // has one but is still refused.
    return !RollFolderName::parse(u"2025 Trips"_s) && !RollFolderName::parse(u"25-001_scans_from_lab"_s);
}

// The versions and the system always; the computer's details appended only
// when asked for.
bool diagnosticsAskFirst() {
    const QVariantMap info = AppConfig::infoList();
    const QString plain = Feedback::diagnosticsLine(info, std::nullopt);
    // The expected text is built from the same info list the line was made from, so the check
    // holds for whatever version the app carries.
    const QString versions = u"Orvane "_s + AppConfig::string(u"CFBundleShortVersionString", info) + u" ("_s +
                             AppConfig::string(u"CFBundleVersion", info) + u")"_s;
    // The system named once, as Linux or by a name that says Linux itself.
    const QString system = Feedback::systemName(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
    if (!plain.contains(versions + u" · "_s + system) || !system.contains(u"Linux"_s))
        return false;
    const QString details = u"Board 1.0 (x86_64)"_s;
    // Equality, not contains: the details may only be added at the end and must leave the plain
    // line unchanged.
    return Feedback::diagnosticsLine(info, details) == plain + u" · "_s + details;
}

bool emptyRollHeaders() {
    // Zero and "not known yet" are different answers: 0 reads "No scans yet", while nullopt gives
    // an empty text. One roll takes the singular.
    return ViewerText::emptyRollSubtitle(3) == u"3 rolls inside"_s &&
           ViewerText::emptyRollSubtitle(1) == u"1 roll inside"_s &&
           ViewerText::emptyRollSubtitle(0) == u"No scans yet"_s &&
           ViewerText::emptyRollSubtitle(std::nullopt).isEmpty();
}

bool plainWriteErrors() {
    return Trouble::plainWriteError(u"Io: Permission denied (os error 13)."_s) == u"No permission to write here."_s &&
           Trouble::plainWriteError(u"Io: No space left on device (os error 28)."_s) == u"The disk is full."_s;
}

bool anotherUsersFolder() {
    const QString closed = QString::fromUtf16(OpeningChecks::closedFolder);
    // The temporary folder is the counter-example, so a test that called every folder closed would
    // fail here.
    return Trouble::folderClosed(closed) && !Trouble::folderClosed(QDir::tempPath()) &&
           Trouble::writeAdvice({u"No permission to write here."_s}, closed).startsWith(u"You can't write in"_s);
}

}  // namespace
}  // namespace OpeningChecksParts

namespace OpeningChecks {

// Each arg() fills the lowest numbered marker still open, so the calls must stay in the order
// photos, shown, back.
QString allPhotosName(std::int64_t photos, std::int64_t shownMs, std::int64_t backMs) {
    return u"All Photos (%1 photos) shows in %2 ms, the roll comes back in %3 ms"_s.arg(photos).arg(shownMs).arg(
        backMs);
}

}  // namespace OpeningChecks

RunTask<> openingChecks(SelfCheckRun& run) {
    using namespace OpeningChecksParts;
    using namespace OpeningChecks;
    RollStore& store = run.store;

    run.check(u"Edit opens on After, not the split view"_s, editOpensOnAfter(store));
    run.check(u"roll folder names read as code + place"_s, folderNamesRead());
    run.check(u"feedback always carries the app and OS versions, the computer's details only when asked (F-21)"_s,
              diagnosticsAskFirst());
    run.check(u"an empty roll's header: \"3 rolls inside\", \"1 roll inside\", \"No scans yet\", nothing while "
              u"counting (F-22)"_s,
              emptyRollHeaders());
    run.check(u"a failed write reads in plain words"_s, plainWriteErrors());
    run.check(u"another user's folder gets 'choose another folder', not 'choose it again'"_s, anotherUsersFolder());

    // All Photos, then the roll under test again, each timed on the run's
    // clock in whole milliseconds.
    const Clock& clock = run.context.clock();
    // Read before showCollection, so the time spent inside that call counts too.
    const Clock::Duration shownFrom = clock.now();
    store.showCollection(RollStore::libraryViews().front());
    // Stops looking when the run is cancelled: its pauses no longer wait,
    // and the load finishes on this thread only between them.
    while (store.collectionLoading() && !run.context.cancelled() && clock.now() - shownFrom < allPhotosWaitLimit)
        co_await run.pause(2ms);
    // Runs even when the load was finished at once, so the task is suspended at least once before
    // the clock is read.
    co_await run.pause(1ms);
    const std::int64_t shownMs = (clock.now() - shownFrom).count();
    // Counted before the roll is shown again, while the store still holds the collection's hits.
    const auto photos = static_cast<std::int64_t>(store.collectionHits().size());

    const Clock::Duration backFrom = clock.now();
    store.show(run.roll, 0);
    co_await run.pause(1ms);
    const std::int64_t backMs = (clock.now() - backFrom).count();
    // The wait allows far more than the limit, so a slow load still gets its true time into the
    // name: one of 3000 ms ends the loop normally, is reported as such and fails against 2000.
    run.check(allPhotosName(photos, shownMs, backMs), shownMs < allPhotosLimitMs && backMs < rollBackLimitMs);
}
