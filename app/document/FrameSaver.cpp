#include "app/document/FrameSaver.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "app/document/FolderPaths.h"
#include "app/document/Frame.h"
#include "app/services/ErrorText.h"
#include "app/services/KeptChangesFile.h"
#include "app/services/Library.h"
#include "app/services/Timing.h"
#include "app/services/Trouble.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace Library {

namespace {

using CorvelCore::EditMark;

// The first try again after another program's lock refused a save, and the
// longest wait between tries: each refused try waits twice as long as the
// one before. A try holds the window for at most the catalogue's short wait.
constexpr std::chrono::milliseconds firstHeldRetry{1000};
constexpr std::chrono::milliseconds longestHeldRetry{8000};

// A frame save that failed, with the frame when it is still there. `held`:
// it waits for another program to let go of the catalogue.
struct Failed {
    QPointer<Frame> frame;
    KeptChange change;
    bool writingMark = false;
    bool held = false;
};

// While another program holds the catalogue: the sentence that said so, who
// it is (a clause), and the timer's next wait. `opening` begins the sentence
// (the first change that waited); `full`: the other program has let go, but
// the disk the catalogue is on is full, so the changes wait for room.
struct HeldCatalog {
    std::optional<QString> sentence;
    std::optional<QString> opening;
    QString holder;
    bool full = false;
    std::chrono::milliseconds wait = firstHeldRetry;
    bool armed = false;
    HeldEndedHook ended;
    // Hears once a catalogue that another program kept from opening opens.
    std::function<void()> openedLate;
    // Called once nothing waits for the other program any more.
    std::vector<std::function<void()>> whenSaved;
};

// What waits: the frame saves that failed, and the other catalogue changes
// that another program's lock kept out, oldest first. `listed`: the file of
// kept changes lists some of them. `unkept`: why the file couldn't be written
// the last time (a full disk): what waits then lives only in this process.
struct Waiting {
    std::vector<Failed> saves;
    std::vector<KeptChange> changes;
    bool listed = false;
    // The identity of this run's catalogue, once it is open and read: the
    // changes made in this run are made to it. Never taken from the file of
    // kept changes, whose changes may have been made to another.
    std::string identity;
    // The ids of the changes the last run kept, and how many of them went
    // in.
    std::set<std::string> fromLastTime;
    int savedFromLastTime = 0;
    // The kept changes set aside in this round of tries, said together.
    std::vector<QJsonObject> setAside;
    QString firstSetAside;
    FileIdHook fileIds;
    std::optional<QString> unkept;
};

// `aside`: a kept change that can't go in (what it was made to is not in
// the catalogue, or the catalogue refuses it for a cause of its own); it is
// set aside, said once and never tried again.
// `full`: a change that waited already was refused for a full disk; it
// waits on, for room.
enum class SaveOutcome { saved, held, full, failed, aside };

Waiting& waiting() {
    static Waiting state;
    return state;
}

std::vector<Failed>& failedSaves() {
    return waiting().saves;
}

std::vector<KeptChange>& keptChanges() {
    return waiting().changes;
}

HeldCatalog& heldCatalog() {
    static HeldCatalog held;
    return held;
}

// What tells a frame's waiting save from the others: its image id, or for
// an image without one yet, its file (marked so that it is never an id).
std::string keyOf(const KeptChange& change) {
    if (!change.ids.empty())
        return change.ids.front();
    if (!change.files.empty())
        return "\n" + change.files.front();
    return {};
}

std::vector<Failed>::iterator failedSaveWithKey(const std::string& key) {
    return std::ranges::find_if(failedSaves(), [&](const Failed& failed) { return keyOf(failed.change) == key; });
}

std::vector<Failed>::iterator failedSaveOf(const QString& id) {
    return failedSaveWithKey(id.toStdString());
}

// Whether the frame is the one whose save `change` is: by its id, or by its
// file while the change waits for the image's id.
bool isFrameOf(const Frame* frame, const KeptChange& change) {
    if (frame == nullptr)
        return false;
    if (const std::optional<QString> id = frame->catalogID(); id && !change.ids.empty())
        return id->toStdString() == change.ids.front();
    return !change.files.empty() && frame->file().toStdString() == change.files.front();
}

// The identity of this run's catalogue; empty while it isn't open (another
// program kept it from opening).
const std::string& thisCatalog() {
    Waiting& state = waiting();
    if (state.identity.empty())
        if (const CorvelCore::Catalog* open = catalog()) {
            try {
                state.identity = open->identity();
            } catch (const std::exception& error) {
                Timing::line(u"reading the catalog's identity failed: "_s + describe(error));
            }
        }
    return state.identity;
}

// The identity of the catalogue the changes made now are made to: this
// run's, or while another program keeps it from opening, the one last
// opened here (a catalogue put in its place meanwhile then never takes
// them).
std::string madeTo() {
    if (const std::string& open = thisCatalog(); !open.empty())
        return open;
    if (catalog() != nullptr || !heldAtOpening())
        return {};
    return lastIdentity().value_or(QString()).toStdString();
}

// The fingerprint a waiting change took of `file`; empty for none.
std::string fingerprintTaken(const std::string& file) {
    const auto of = [&](const KeptChange& change) -> std::string {
        for (std::size_t index = 0; index < change.files.size() && index < change.fingerprints.size(); ++index)
            if (change.files[index] == file)
                return change.fingerprints[index];
        return {};
    };
    for (const Failed& failed : failedSaves())
        if (std::string taken = of(failed.change); !taken.empty())
            return taken;
    for (const KeptChange& change : keptChanges())
        if (std::string taken = of(change); !taken.empty())
            return taken;
    return {};
}

// The scans a change names by their files carry the fingerprints they have
// when it starts to wait (read once a file while changes to it wait).
void fingerprinted(KeptChange& change) {
    if (change.files.empty() || change.fingerprints.size() == change.files.size())
        return;
    change.fingerprints.resize(change.files.size());
    for (std::size_t index = 0; index < change.files.size(); ++index) {
        std::string& fingerprint = change.fingerprints[index];
        if (fingerprint.empty())
            fingerprint = fingerprintTaken(change.files[index]);
        if (fingerprint.empty())
            fingerprint = CorvelCore::fileFingerprint(change.files[index]).value_or(std::string());
    }
}

// A change that waits gets its own id once, when it starts to wait, and
// the identity of this run's catalogue (given once the catalogue opens,
// when it couldn't at first).
void identified(KeptChange& change) {
    if (change.id.empty())
        change.id = newChangeID();
    if (change.catalog.empty())
        change.catalog = madeTo();
    fingerprinted(change);
}

// What a change that takes the place of `earlier` keeps of it: its id and
// catalogue, and the fingerprints of the files they both name.
void carryOver(KeptChange& change, const KeptChange& earlier) {
    change.id = earlier.id;
    change.catalog = earlier.catalog;
    change.legacySequence = earlier.legacySequence;
    if (change.files == earlier.files)
        change.fingerprints = earlier.fingerprints;
}

bool savesWaitForHolder() {
    return !keptChanges().empty() ||
           std::ranges::any_of(failedSaves(), [](const Failed& failed) { return failed.held; });
}

// The frame's save; `earlier`, the save it takes the place of, carries over
// its id, catalogue and fingerprints.
KeptChange changeOf(const Frame& frame, bool writingMark, const KeptChange* earlier = nullptr) {
    KeptChange change;
    change.kind = KeptChange::Kind::image;
    change.what = u"save your change to \u201C"_s + frame.fileName() + u"\u201D"_s;
    change.fileName = frame.fileName();
    if (const std::optional<QString> id = frame.catalogID())
        change.ids = {id->toStdString()};
    else
        change.files = {frame.file().toStdString()};
    // Settings never confirmed (or unreadable by this version) go back as
    // they were read.
    change.text = frame.settingsConfirmed() ? std::optional(CorvelCore::settingsToJson(frame.settings()))
                                            : frame.unreadSettingsJson();
    change.rating = frame.rating();
    if (frame.label())
        change.other = colorLabelName(*frame.label()).toStdString();
    change.mark = frame.userEdited() ? EditMark::edited : writingMark ? EditMark::unedited : EditMark::keep;
    if (earlier != nullptr)
        carryOver(change, *earlier);
    return change;
}

// What waits for another program's lock: the saves' changes as they are
// now, then the other changes. A save the catalogue refused for a cause of
// its own is left out: the next launch would be refused the same way.
std::vector<KeptChange> everythingWaiting() {
    std::vector<KeptChange> all;
    for (const Failed& failed : failedSaves()) {
        if (!failed.held)
            continue;
        const Frame* frame = failed.frame.data();
        all.push_back(isFrameOf(frame, failed.change) ? changeOf(*frame, failed.writingMark, &failed.change)
                                                      : failed.change);
    }
    all.insert(all.end(), keptChanges().begin(), keptChanges().end());
    return all;
}

// Why the file of kept changes couldn't be written, as a clause.
QString unkeptClause(const QString& error) {
    if (Trouble::diskFull(QStringView(error)))
        return u"the disk is full"_s;
    QString clause = error;
    if (!clause.isEmpty())
        clause[0] = clause[0].toLower();
    return clause;
}

// Why the changes wait, as a clause: the other program, or the full disk
// once that program has let go.
QString waitingCause() {
    const HeldCatalog& held = heldCatalog();
    return held.full ? u"the disk the catalog is on is full"_s : held.holder;
}

// What the banner says while changes wait: why, and what Orvane does with
// them meanwhile. Kept in the file, they outlive the process; when the file
// couldn't be written, they live only as long as this process does, and
// the sentence says so.
QString waitingSentence() {
    const HeldCatalog& held = heldCatalog();
    const QString start =
        held.opening.value_or(u"Your changes aren't saved yet"_s) + u": "_s + waitingCause() + u". "_s;
    const QString action = held.full ? u"Free some space on it"_s : u"Quit that program"_s;
    const QString when = held.full ? u"there is room"_s : u"the catalog is free"_s;
    if (!waiting().unkept)
        return start + action + u": Orvane keeps your changes meanwhile and saves them as soon as "_s + when + u"."_s;
    return start + action + u". Your changes couldn't be kept beside the catalog either ("_s +
           unkeptClause(*waiting().unkept) +
           u"), so Orvane holds them only while it stays open and saves them as soon as "_s + when +
           u": don't quit Orvane until then."_s;
}

// The sentence is said when changes start to wait, and again whenever what
// it says changes (the file could or couldn't be written, the lock became a
// full disk); the banner shows the newest.
void announceWaiting() {
    HeldCatalog& held = heldCatalog();
    if (!held.opening || !savesWaitForHolder())
        return;
    const QString sentence = waitingSentence();
    if (held.sentence == sentence)
        return;
    held.sentence = sentence;
    reportFailure(sentence);
}

// What waits is kept in the file beside the catalogue as well, so that it
// outlives the process however it ends; once nothing waits, the file goes.
// A file that can't be written (a full disk) is tried again at each change
// and each timed try, and the banner says meanwhile that the changes live
// only in this process.
void listWaiting() {
    Waiting& state = waiting();
    // What was kept while the catalogue couldn't be read names it once it
    // could be.
    if (!thisCatalog().empty()) {
        for (Failed& failed : failedSaves())
            if (failed.held && failed.change.catalog.empty())
                failed.change.catalog = thisCatalog();
        for (KeptChange& change : keptChanges())
            if (change.catalog.empty())
                change.catalog = thisCatalog();
    }
    const std::vector<KeptChange> all = everythingWaiting();
    if (all.empty() && !state.listed) {
        state.unkept.reset();
        return;
    }
    const QString file = KeptChangesFile::path();
    if (const std::expected<void, QString> written =
            KeptChangesFile::write(file, QString::fromStdString(thisCatalog()), all);
        !written) {
        Timing::line(u"keeping the unsaved changes in \u201C"_s + file + u"\u201D failed: "_s + written.error());
        qWarning().noquote() << "The changes waiting to be saved couldn't be kept in" << file << ":"
                             << written.error();
        state.unkept = written.error();
    } else {
        state.listed = !all.empty();
        state.unkept.reset();
    }
    announceWaiting();
}

// How a sentence about a change that waits begins.
QString waitingOpening(const KeptChange& change) {
    if (change.kind == KeptChange::Kind::image)
        return u"Your change to \u201C"_s + change.fileName + u"\u201D isn't saved yet"_s;
    return u"Orvane couldn't "_s + change.what + u" yet"_s;
}

// Another program's lock is said once, when changes start to wait for it,
// as soon as the file of kept changes has been tried (`listWaiting`), so
// that the sentence tells whether they are kept.
void reportHeld(const KeptChange& change, const QString& holder) {
    HeldCatalog& held = heldCatalog();
    held.holder = holder;
    held.full = false;
    if (!held.opening)
        held.opening = waitingOpening(change);
}

// The change as a JSON entry of the set-aside file, with why.
QJsonObject asideEntry(QJsonObject entry, const QString& why) {
    entry.insert(u"why"_s, why);
    return entry;
}

// Sets the kept change aside; said with the others of the round.
void setAside(const KeptChange& change, const QString& why) {
    Waiting& state = waiting();
    if (state.setAside.empty())
        state.firstSetAside = change.what + u": "_s + why + u'.';
    state.setAside.push_back(asideEntry(toJson(change), why));
}

// Writes what this round set aside into the set-aside file, and says it
// once.
void reportSetAside() {
    Waiting& state = waiting();
    if (state.setAside.empty())
        return;
    const std::vector<QJsonObject> entries = std::exchange(state.setAside, {});
    const QString first = std::exchange(state.firstSetAside, QString());
    const QString file = KeptChangesFile::asidePath();
    const std::expected<void, QString> kept = KeptChangesFile::setAside(file, entries);
    const QString where = kept ? u" It's kept in \u201C"_s + file + u"\u201D."_s
                               : u" It couldn't be kept beside the catalog either: "_s + kept.error() + u'.';
    if (entries.size() == 1) {
        reportFailure(u"Orvane couldn't "_s + first + where);
        return;
    }
    reportFailure(u"Orvane couldn't save "_s + QString::number(entries.size()) +
                  u" changes into this catalog. The first was to "_s + first +
                  (kept ? u" They're kept in \u201C"_s + file + u"\u201D."_s
                        : u" They couldn't be kept beside the catalog either: "_s + kept.error() + u'.'));
}

// Why the scan `file` no longer is what a change named by that path was
// made to, as a clause; absent while it is. A change is never written to
// whatever else is there now.
std::optional<std::string> notTheSameScan(const std::string& file, const std::string& fingerprint) {
    const QFileInfo info(QString::fromStdString(file));
    const std::string name = info.fileName().toStdString();
    const std::string folder = info.path().toStdString();
    const std::optional<std::string> now = CorvelCore::fileFingerprint(file);
    if (!now)
        return "its scan \u201C" + name + "\u201D is no longer in \u201C" + folder + "\u201D";
    if (!fingerprint.empty() && *now != fingerprint)
        return "the file \u201C" + name + "\u201D in \u201C" + folder + "\u201D is another scan now";
    return std::nullopt;
}

// Gives the images the change names by their files their catalogue ids,
// once each path is found to name the scan it named when the change was
// kept; before that no folder is added to the rolls.
void resolveFiles(KeptChange& change) {
    if (change.files.empty())
        return;
    for (std::size_t index = 0; index < change.files.size(); ++index)
        if (const std::optional<std::string> gone = notTheSameScan(
                change.files[index], index < change.fingerprints.size() ? change.fingerprints[index] : std::string()))
            throw NotApplicable(*gone);
    const FileIdHook hook = waiting().fileIds;
    if (!hook)
        throw NotApplicable("its folder isn't open");
    for (const std::string& file : change.files) {
        const std::optional<QString> id = hook(QString::fromStdString(file));
        if (!id)
            throw NotApplicable("its file isn't in any roll");
        if (std::ranges::find(change.ids, id->toStdString()) == change.ids.end())
            change.ids.push_back(id->toStdString());
    }
    change.files.clear();
    change.fingerprints.clear();
}

// A kept change made to another catalogue (the file of kept changes of a
// catalogue that was replaced, or another's) never goes into this one.
void madeToThisCatalog(const KeptChange& change) {
    if (change.id.empty() || change.catalog.empty())
        return;
    const std::string& here = thisCatalog();
    if (!here.empty() && change.catalog != here)
        throw NotApplicable("it was made to another catalog");
}

void countFromLastTime(const KeptChange& change) {
    if (!change.id.empty() && waiting().fromLastTime.erase(change.id) > 0)
        ++waiting().savedFromLastTime;
}

// `waited`: the change waits for another program's lock already; the full
// disk that refuses it then is said by the waiting sentence, and it waits on.
// `quiet`: its failure was said when it was first tried.
SaveOutcome write(const CorvelCore::Catalog& catalog, KeptChange& change, bool waited = false, bool quiet = false) {
    const auto say = [quiet](const QString& sentence) {
        if (!quiet)
            reportFailure(sentence);
    };
    const bool image = change.kind == KeptChange::Kind::image;
    try {
        madeToThisCatalog(change);
        const bool namedByFile = !change.files.empty();
        resolveFiles(change);
        const Applied applied = apply(catalog, change, namedByFile);
        countFromLastTime(change);
        if (applied == Applied::alreadyIn)
            Timing::line(u"already in: "_s + change.what);
        else
            Timing::line(image ? QString(u"saved "_s + change.fileName) : QString(u"wrote: "_s + change.what));
        return SaveOutcome::saved;
    } catch (const NotApplicable& gone) {
        Timing::line(change.what + u" can't go in: "_s + QString::fromUtf8(gone.what()));
        if (change.id.empty()) {
            say(u"Couldn't "_s + change.what + u": "_s + QString::fromUtf8(gone.what()) + u'.');
            return SaveOutcome::failed;
        }
        setAside(change, QString::fromUtf8(gone.what()));
        return SaveOutcome::aside;
    } catch (const std::exception& error) {
        Timing::line(image ? QString(u"save failed: "_s + describe(error))
                           : QString(change.what + u" failed: "_s + describe(error)));
        if (Trouble::catalogHeld(error)) {
            reportHeld(change, ErrorText::clause(error));
            return SaveOutcome::held;
        }
        // A change that waits already (for the lock, or kept from the last
        // run) and meets a full disk waits on for room; the waiting sentence
        // says so.
        if ((waited || !change.id.empty()) && Trouble::diskFull(error)) {
            HeldCatalog& held = heldCatalog();
            held.full = true;
            if (!held.opening)
                held.opening = waitingOpening(change);
            return SaveOutcome::full;
        }
        if (!change.id.empty()) {
            // A kept change the catalogue refuses for a cause of its own
            // would be refused at every try: it is set aside, not tried
            // again.
            setAside(change, ErrorText::clause(error));
            return SaveOutcome::aside;
        }
        if (image)
            say(u"Your change to \u201C"_s + change.fileName + u"\u201D couldn't be saved in the catalog: "_s +
                ErrorText::plain(error) + u' ' + writeAdvice(error));
        else
            say(u"Couldn't "_s + change.what + u": "_s + ErrorText::plain(error) + u' ' + writeAdvice(error));
        return SaveOutcome::failed;
    }
}

// A save that waits takes the id of the one it replaces; one that waits for
// another program's lock has an id.
void rememberFailed(Frame* frame, KeptChange change, bool writingMark, bool held) {
    auto earlier = failedSaveWithKey(keyOf(change));
    // A frame that got its id meanwhile: its save waited by its file.
    if (earlier == failedSaves().end() && frame != nullptr && !change.ids.empty())
        earlier = failedSaveWithKey("\n" + frame->file().toStdString());
    if (earlier != failedSaves().end()) {
        if (change.id.empty())
            carryOver(change, earlier->change);
        held = held || earlier->held;
        if (held)
            identified(change);
        *earlier = {frame, std::move(change), writingMark, held};
        return;
    }
    if (held)
        identified(change);
    failedSaves().push_back({frame, std::move(change), writingMark, held});
}

// A change that waits for another program's lock, in place of the earlier
// ones it makes needless.
void keepChange(KeptChange change) {
    if (change.kind == KeptChange::Kind::image) {
        const bool unedited = change.mark == EditMark::unedited;
        rememberFailed(nullptr, std::move(change), unedited, true);
        return;
    }
    identified(change);
    std::erase_if(keptChanges(), [&](const KeptChange& earlier) { return replaces(change, earlier); });
    keptChanges().push_back(std::move(change));
}

// Writes the waiting changes again (only those that wait for another
// program when `heldOnly`), oldest first, each frame with its state of now;
// the frames' saves first, then the other changes. A change that the other
// program's lock refuses ends the round: each further try would hold the
// window as long, and the changes not tried wait on. True when one went in.
bool retryWaiting(const CorvelCore::Catalog& catalog, bool heldOnly) {
    std::vector<Failed> saves = std::exchange(failedSaves(), {});
    bool wrote = false;
    bool refused = false;
    const auto keepWaiting = [](const Failed& failed) {
        if (failedSaveWithKey(keyOf(failed.change)) == failedSaves().end())
            failedSaves().push_back(failed);
    };
    for (Failed& failed : saves) {
        if (refused || (heldOnly && !failed.held)) {
            keepWaiting(failed);
            continue;
        }
        Frame* frame = failed.frame.data();
        if (isFrameOf(frame, failed.change)) {
            const KeptChange earlier = failed.change;
            failed.change = changeOf(*frame, failed.writingMark, &earlier);
        }
        switch (write(catalog, failed.change, failed.held)) {
            case SaveOutcome::saved:
                if (frame != nullptr)
                    frame->setUnsaved(false);
                wrote = true;
                break;
            case SaveOutcome::aside:
                break;
            case SaveOutcome::held:
            case SaveOutcome::full:
                failed.held = true;
                identified(failed.change);
                refused = true;
                keepWaiting(failed);
                break;
            case SaveOutcome::failed:
                failed.held = false;
                keepWaiting(failed);
                break;
        }
    }
    std::vector<KeptChange> changes = std::exchange(keptChanges(), {});
    for (KeptChange& change : changes) {
        if (refused) {
            keptChanges().push_back(std::move(change));
            continue;
        }
        switch (write(catalog, change, true)) {
            case SaveOutcome::saved:
                wrote = true;
                break;
            case SaveOutcome::held:
            case SaveOutcome::full:
                refused = true;
                keptChanges().push_back(std::move(change));
                break;
            case SaveOutcome::failed:
            case SaveOutcome::aside:
                // Said; a change the catalogue refuses for a cause of its
                // own would be refused at every try.
                break;
        }
    }
    reportSetAside();
    return wrote;
}

void retryHeld();

// Tries the waiting saves again after the current wait; `longer` doubles the
// wait first (a try that was refused again).
void armHeldRetry(bool longer) {
    HeldCatalog& held = heldCatalog();
    if (longer)
        held.wait = std::min(held.wait * 2, longestHeldRetry);
    if (held.armed)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    held.armed = true;
    QTimer::singleShot(held.wait, app, [] { retryHeld(); });
}

// After saves were tried: the timer goes on while some wait for the other
// program; once none does, whoever showed the sentence hears that it is
// over, and so does whoever waited for the saves.
void settleHeld(bool refusedAgain) {
    HeldCatalog& held = heldCatalog();
    if (savesWaitForHolder()) {
        armHeldRetry(refusedAgain);
        return;
    }
    held.wait = firstHeldRetry;
    held.opening.reset();
    held.full = false;
    const std::optional<QString> sentence = std::exchange(held.sentence, std::nullopt);
    if (sentence && held.ended) {
        const HeldEndedHook ended = held.ended;
        ended(*sentence);
    }
    for (const std::function<void()>& done : std::exchange(held.whenSaved, {}))
        done();
}

// Another program kept the catalogue from opening: it is tried again on
// the timer, for as long as it takes, whether or not anything waits; the
// banner that said so goes once it opens.
void waitForOpening() {
    HeldCatalog& held = heldCatalog();
    held.holder = openError().value_or(QString());
    if (!held.sentence)
        held.sentence = openProblem();
    armHeldRetry(false);
}

void retryHeld() {
    heldCatalog().armed = false;
    // A catalogue that another program kept from opening is tried again.
    const bool wasOpen = catalog() != nullptr;
    const CorvelCore::Catalog* open = wasOpen ? catalog() : openAgainIfHeld();
    if (open == nullptr) {
        if (heldAtOpening())
            armHeldRetry(true);
        return;
    }
    // What was kept while the catalogue couldn't be read was made to it.
    if (!wasOpen)
        listWaiting();
    const bool wrote = retryWaiting(*open, true);
    // The catalogue takes writes again: the saves that failed otherwise
    // before are tried too, as after any save that goes in.
    if (wrote && !savesWaitForHolder() && !failedSaves().empty())
        retryWaiting(*open, false);
    listWaiting();
    settleHeld(savesWaitForHolder());
    if (wrote)
        notifyChanged();
    if (!wasOpen)
        if (const std::function<void()> opened = heldCatalog().openedLate)
            opened();
}

void saveAtQuit() {
    saveUnsaved();
    if (!savesWaitForHolder())
        return;
    const int count = waitingCount();
    const QString start = u"Orvane quit before "_s +
                          (count == 1 ? u"one change"_s : QString::number(count) + u" changes"_s) +
                          u" could be saved: "_s + waitingCause();
    const QString file = u"\u201C"_s + KeptChangesFile::path() + u"\u201D"_s;
    if (const std::optional<QString>& unkept = waiting().unkept)
        reportFailure(start + u", and "_s + (count == 1 ? u"it"_s : u"they"_s) + u" couldn't be kept in "_s + file +
                      u" ("_s + unkeptClause(*unkept) + u"), so "_s +
                      (count == 1 ? u"it is"_s : u"they are"_s) + u" lost."_s);
    else
        reportFailure(start + u". "_s + (count == 1 ? u"It's"_s : u"They're"_s) + u" kept in "_s + file +
                      u" and saved the next time Orvane opens."_s);
}

// Whatever waits when the application quits is tried once more, and what is
// still refused then is kept in the file for the next launch, and said.
void watchQuit() {
    static const bool watching = [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { saveAtQuit(); });
        return true;
    }();
    (void)watching;
}


// Gives the frame its catalogue id where it has none; the clause naming the
// program whose lock kept it out, if one did.
std::optional<QString> findID(Frame& frame) {
    if (frame.catalogID())
        return std::nullopt;
    // Another program holds the catalogue: the save waits by the file, and
    // trying would only hold the window.
    if (savesWaitForHolder())
        return heldCatalog().holder;
    const FileIdHook hook = waiting().fileIds;
    if (!hook) {
        askToAdopt(frame);
        return std::nullopt;
    }
    try {
        frame.setCatalogID(hook(frame.file()));
    } catch (const std::exception& error) {
        if (Trouble::catalogHeld(error))
            return ErrorText::clause(error);
        Timing::line(u"finding the catalog id of "_s + frame.fileName() + u" failed: "_s + describe(error));
    }
    return std::nullopt;
}

}  // namespace

void save(Frame& frame, bool writingMark) {
    watchQuit();
    const std::optional<QString> heldBy = catalog() != nullptr ? findID(frame) : std::nullopt;
    const CorvelCore::Catalog* open = catalog();
    if (open == nullptr && heldAtOpening()) {
        // Another program kept the catalogue from opening: the save waits,
        // by the frame's file, and goes in once the catalogue opens.
        const auto earlier = failedSaveWithKey(keyOf(changeOf(frame, false)));
        const bool mark = writingMark || (earlier != failedSaves().end() && earlier->writingMark);
        const KeptChange change = changeOf(frame, mark);
        frame.setUnsaved(true);
        reportHeld(change, openError().value_or(QString()));
        rememberFailed(&frame, change, mark, true);
        settleHeld(false);
        listWaiting();
        return;
    }
    if (open == nullptr) {
        frame.setUnsaved(true);
        reportFailure(u"The catalog isn't open ("_s + openError().value_or(u"unknown reason"_s) +
                      u"), so edits can't be kept."_s);
        return;
    }
    const std::optional<QString> id = frame.catalogID();
    if (!id && heldBy) {
        // The image gets its id, and the save goes in, once the other
        // program lets go.
        const auto earlier = failedSaveWithKey("\n" + frame.file().toStdString());
        const bool mark = writingMark || (earlier != failedSaves().end() && earlier->writingMark);
        const KeptChange change = changeOf(frame, mark);
        frame.setUnsaved(true);
        reportHeld(change, *heldBy);
        rememberFailed(&frame, change, mark, true);
        settleHeld(false);
        listWaiting();
        return;
    }
    if (!id) {
        frame.setUnsaved(true);
        reportFailure(u"Changes to \u201C"_s + frame.fileName() +
                      u"\u201D can't be saved: its roll couldn't be read from the catalog. "_s +
                      u"Quit and reopen Orvane; if it keeps happening, use Help \u203A Send Feedback."_s);
        return;
    }

    // An undo back to the unedited state whose save failed still owes the
    // catalogue its mark.
    auto earlier = failedSaveOf(*id);
    if (earlier == failedSaves().end())
        earlier = failedSaveWithKey("\n" + frame.file().toStdString());
    const bool mark = writingMark || (earlier != failedSaves().end() && earlier->writingMark);
    KeptChange change = changeOf(frame, mark);
    // Another program holds the catalogue: the change waits with the others
    // for the timer's next try, which would only hold the window now.
    if (savesWaitForHolder()) {
        frame.setUnsaved(true);
        rememberFailed(&frame, change, mark, true);
        listWaiting();
        return;
    }
    switch (write(*open, change)) {
        case SaveOutcome::saved:
            frame.setUnsaved(false);
            if (const auto done = failedSaveOf(*id); done != failedSaves().end())
                failedSaves().erase(done);
            if (const auto done = failedSaveWithKey("\n" + frame.file().toStdString()); done != failedSaves().end())
                failedSaves().erase(done);
            // The catalogue takes writes again: the saves that failed before.
            if (!failedSaves().empty()) {
                retryWaiting(*open, false);
                settleHeld(false);
            }
            break;
        case SaveOutcome::held:
        case SaveOutcome::full:
            frame.setUnsaved(true);
            rememberFailed(&frame, change, mark, true);
            settleHeld(false);
            break;
        case SaveOutcome::failed:
        case SaveOutcome::aside:
            frame.setUnsaved(true);
            rememberFailed(&frame, change, mark, false);
            break;
    }
    listWaiting();
    notifyChanged();
}

bool change(KeptChange change, bool failureSaid) {
    watchQuit();
    const CorvelCore::Catalog* open = catalog();
    if (open == nullptr && heldAtOpening()) {
        keep(std::move(change), openError().value_or(QString()));
        return true;
    }
    if (open == nullptr) {
        if (!failureSaid)
            detail::reportNotOpen(change.what);
        return false;
    }
    // Never ahead of the changes that wait for another program's lock.
    if (savesWaitForHolder()) {
        keepChange(std::move(change));
        listWaiting();
        return true;
    }
    switch (write(*open, change, false, failureSaid)) {
        case SaveOutcome::saved:
            if (!failedSaves().empty()) {
                retryWaiting(*open, false);
                settleHeld(false);
                listWaiting();
            }
            return true;
        case SaveOutcome::held:
        case SaveOutcome::full:
            keepChange(std::move(change));
            settleHeld(false);
            listWaiting();
            return true;
        case SaveOutcome::failed:
        case SaveOutcome::aside:
            break;
    }
    return false;
}

void keep(KeptChange change, const QString& holder) {
    watchQuit();
    reportHeld(change, holder);
    keepChange(std::move(change));
    settleHeld(false);
    listWaiting();
}

void saveUnsaved() {
    if (failedSaves().empty() && keptChanges().empty()) {
        listWaiting();
        return;
    }
    if (const CorvelCore::Catalog* open = catalog()) {
        retryWaiting(*open, false);
        settleHeld(false);
    }
    listWaiting();
}

namespace {

// The changes of the file that can't go into this catalogue, set aside and
// said once; false when they couldn't be set aside (the file then stays).
bool setAsideFromLastTime(const std::vector<QJsonObject>& entries, const QString& why, const QString& sentence) {
    std::vector<QJsonObject> aside;
    aside.reserve(entries.size());
    for (const QJsonObject& entry : entries)
        aside.push_back(asideEntry(entry, why));
    const QString file = KeptChangesFile::asidePath();
    if (const std::expected<void, QString> kept = KeptChangesFile::setAside(file, aside); !kept) {
        reportFailure(sentence + u" They stay in \u201C"_s + KeptChangesFile::path() + u"\u201D: "_s +
                      u"they couldn't be set aside ("_s + kept.error() + u")."_s);
        return false;
    }
    reportFailure(sentence + (entries.size() == 1 ? u" It's kept in \u201C"_s : u" They're kept in \u201C"_s) +
                  file + u"\u201D."_s);
    return true;
}

QString changesCount(std::size_t count) {
    return count == 1 ? u"One change"_s : QString::number(count) + u" changes"_s;
}

}  // namespace

int saveKeptFromLastTime() {
    // Another program kept the catalogue from opening: it is tried again on
    // the timer, and what waits goes in once it opens.
    if (catalog() == nullptr && heldAtOpening())
        waitForOpening();
    const QString file = KeptChangesFile::path();
    const std::expected<KeptChangesFile::Contents, QString> read = KeptChangesFile::read(file);
    if (!read) {
        reportFailure(u"The changes that waited to be saved when Orvane last quit couldn't be read from \u201C"_s +
                      file + u"\u201D: "_s + read.error());
        return 0;
    }
    if (read->changes.empty() && read->unread.empty())
        return 0;
    watchQuit();
    Waiting& state = waiting();
    // Made to another catalogue (this one replaced, or the file of
    // another's): none of them is written into this one. While this one
    // can't be read yet, each is looked at as it goes in.
    const std::string& here = thisCatalog();
    std::vector<KeptChange> ours;
    std::vector<QJsonObject> others;
    for (const KeptChange& change : read->changes) {
        if (!here.empty() && !change.catalog.empty() && change.catalog != here)
            others.push_back(toJson(change));
        else
            ours.push_back(change);
    }
    if (!others.empty() &&
        !setAsideFromLastTime(others, u"it was made to another catalog"_s,
                              changesCount(others.size()) + u" that waited to be saved when Orvane last quit "_s +
                                  (others.size() == 1 ? u"was"_s : u"were"_s) +
                                  u" made to another catalog, so Orvane didn't save "_s +
                                  (others.size() == 1 ? u"it"_s : u"them"_s) + u" in this one."_s))
        return 0;
    if (!read->unread.empty()) {
        // Kept as they stand; what this version can read goes in.
        if (!setAsideFromLastTime(read->unread, u"this version of Orvane can't read it"_s,
                                  changesCount(read->unread.size()) +
                                      u" that waited to be saved when Orvane last quit can't be read by this "_s
                                      u"version of Orvane, so "_s +
                                      (read->unread.size() == 1 ? u"it wasn't"_s : u"they weren't"_s) +
                                      u" saved."_s))
            return 0;
    }
    state.listed = true;
    for (KeptChange change : ours) {
        // A file an older build wrote has no ids: they are given now.
        identified(change);
        state.fromLastTime.insert(change.id);
        keepChange(std::move(change));
    }
    // Listed again before any goes in: what was set aside leaves the file,
    // and the changes of an older build's file get their ids, so that a
    // process ended from here on writes none twice.
    listWaiting();
    if (ours.empty())
        return 0;
    Timing::line(u"saving "_s + QString::number(ours.size()) + u" changes kept from the last run"_s);
    if (const CorvelCore::Catalog* open = catalog()) {
        const bool wrote = retryWaiting(*open, false);
        settleHeld(savesWaitForHolder());
        if (wrote)
            notifyChanged();
    }
    listWaiting();
    return static_cast<int>(ours.size());
}

int keptSavedFromLastTime() {
    return waiting().savedFromLastTime;
}

void setFileIds(FileIdHook hook) {
    waiting().fileIds = std::move(hook);
}

int unsavedCount() {
    return static_cast<int>(failedSaves().size());
}

int waitingCount() {
    const auto held = std::ranges::count_if(failedSaves(), [](const Failed& failed) { return failed.held; });
    return static_cast<int>(held) + static_cast<int>(keptChanges().size());
}

bool catalogHeld() {
    return savesWaitForHolder();
}

QString holder() {
    return savesWaitForHolder() ? waitingCause() : QString();
}

std::optional<QString> unkept() {
    if (!savesWaitForHolder() || !waiting().unkept)
        return std::nullopt;
    return unkeptClause(*waiting().unkept);
}

bool waitingForRoom() {
    return savesWaitForHolder() && heldCatalog().full;
}

void afterWaitingSaved(std::function<void()> done) {
    if (!savesWaitForHolder()) {
        done();
        return;
    }
    heldCatalog().whenSaved.push_back(std::move(done));
}

std::optional<KeptChange> waitingSave(const QString& id) {
    const auto found = failedSaveOf(id);
    if (found == failedSaves().end())
        return std::nullopt;
    return found->change;
}

std::optional<KeptChange> waitingSaveOfFile(const QString& file) {
    const auto found = failedSaveWithKey("\n" + file.toStdString());
    if (found == failedSaves().end())
        return std::nullopt;
    return found->change;
}

namespace {

// Whether the change is made to the image `id` (when it has one) or to the
// scan at `file`, by its path.
bool isMadeTo(const KeptChange& change, const std::optional<QString>& id, const QString& file) {
    if (id && std::ranges::find(change.ids, id->toStdString()) != change.ids.end())
        return true;
    return std::ranges::find(change.files, file.toStdString()) != change.files.end();
}

}  // namespace

std::optional<QString> waitingNotes(const std::optional<QString>& id, const QString& file) {
    for (auto kept = keptChanges().rbegin(); kept != keptChanges().rend(); ++kept)
        if (kept->kind == KeptChange::Kind::notes && isMadeTo(*kept, id, file))
            return QString::fromStdString(kept->text.value_or(std::string()));
    return std::nullopt;
}

QStringList withWaitingTags(const std::optional<QString>& id, const QString& file, QStringList tags) {
    const auto named = [](const std::string& name) { return QString::fromStdString(name); };
    for (const KeptChange& kept : keptChanges()) {
        const bool ofImage = isMadeTo(kept, id, file);
        switch (kept.kind) {
            case KeptChange::Kind::addTags:
                if (ofImage)
                    for (const std::string& name : kept.names)
                        if (!tags.contains(named(name), Qt::CaseInsensitive))
                            tags << named(name);
                break;
            case KeptChange::Kind::removeTags:
                if (ofImage)
                    for (const std::string& name : kept.names)
                        tags.removeIf([&](const QString& tag) { return tag.compare(named(name), Qt::CaseInsensitive) == 0; });
                break;
            case KeptChange::Kind::renameTag:
                if (kept.names.size() == 2)
                    for (QString& tag : tags)
                        if (tag.compare(named(kept.names[0]), Qt::CaseInsensitive) == 0)
                            tag = named(kept.names[1]);
                break;
            case KeptChange::Kind::deleteTag:
                if (!kept.names.empty())
                    tags.removeIf([&](const QString& tag) { return tag.compare(named(kept.names[0]), Qt::CaseInsensitive) == 0; });
                break;
            default:
                break;
        }
    }
    return tags;
}

void followMoves(const QString& folder, const std::vector<std::pair<QString, QString>>& names) {
    if (names.empty())
        return;
    // Frames name their files in their folders with links resolved.
    const QString resolved = FolderPaths::resolved(folder);
    std::vector<std::pair<std::string, std::string>> moves;
    moves.reserve(names.size());
    for (const auto& [from, to] : names)
        moves.emplace_back(FolderPaths::join(resolved, from).toStdString(), FolderPaths::join(resolved, to).toStdString());
    bool moved = false;
    const auto follow = [&](KeptChange& change) {
        for (std::string& file : change.files)
            for (const auto& [from, to] : moves)
                if (file == from) {
                    file = to;
                    moved = true;
                    break;
                }
    };
    for (Failed& failed : failedSaves())
        follow(failed.change);
    for (KeptChange& change : keptChanges())
        follow(change);
    if (moved)
        listWaiting();
}

void attachWaiting(Frame& frame) {
    const std::optional<QString> id = frame.catalogID();
    const auto found = id ? failedSaveOf(*id) : failedSaveWithKey("\n" + frame.file().toStdString());
    if (found != failedSaves().end())
        found->frame = &frame;
}

void setHeldEnded(HeldEndedHook hook) {
    heldCatalog().ended = std::move(hook);
}

void setOpenedLate(std::function<void()> hook) {
    heldCatalog().openedLate = std::move(hook);
}

}  // namespace Library
