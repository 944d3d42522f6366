#include "app/document/FrameSaver.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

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
    std::optional<QString> unkept;
};

// `full`: a change that waited already was refused for a full disk; it
// waits on, for room.
enum class SaveOutcome { saved, held, full, failed };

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

const std::string& imageID(const KeptChange& change) {
    static const std::string none;
    return change.ids.empty() ? none : change.ids.front();
}

std::vector<Failed>::iterator failedSaveOf(const QString& id) {
    const std::string wanted = id.toStdString();
    return std::ranges::find_if(failedSaves(), [&](const Failed& failed) { return imageID(failed.change) == wanted; });
}

bool savesWaitForHolder() {
    return !keptChanges().empty() ||
           std::ranges::any_of(failedSaves(), [](const Failed& failed) { return failed.held; });
}

KeptChange changeOf(const Frame& frame, const QString& id, bool writingMark) {
    KeptChange change;
    change.kind = KeptChange::Kind::image;
    change.what = u"save your change to \u201C"_s + frame.fileName() + u"\u201D"_s;
    change.fileName = frame.fileName();
    change.ids = {id.toStdString()};
    // Settings never confirmed (or unreadable by this version) go back as
    // they were read.
    change.text = frame.settingsConfirmed() ? std::optional(CorvelCore::settingsToJson(frame.settings()))
                                            : frame.unreadSettingsJson();
    change.rating = frame.rating();
    if (frame.label())
        change.other = colorLabelName(*frame.label()).toStdString();
    change.mark = frame.userEdited() ? EditMark::edited : writingMark ? EditMark::unedited : EditMark::keep;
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
        const QString id = QString::fromStdString(imageID(failed.change));
        all.push_back(frame != nullptr && frame->catalogID() == id ? changeOf(*frame, id, failed.writingMark)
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
    const std::vector<KeptChange> all = everythingWaiting();
    if (all.empty() && !state.listed) {
        state.unkept.reset();
        return;
    }
    const QString file = KeptChangesFile::path();
    if (const std::expected<void, QString> written = KeptChangesFile::write(file, all); !written) {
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

// `waited`: the change waits for another program's lock already; the full
// disk that refuses it then is said by the waiting sentence, and it waits on.
SaveOutcome write(const CorvelCore::Catalog& catalog, const KeptChange& change, bool waited = false) {
    const bool image = change.kind == KeptChange::Kind::image;
    try {
        apply(catalog, change);
        Timing::line(image ? QString(u"saved "_s + change.fileName) : QString(u"wrote: "_s + change.what));
        return SaveOutcome::saved;
    } catch (const std::exception& error) {
        Timing::line(image ? QString(u"save failed: "_s + describe(error))
                           : QString(change.what + u" failed: "_s + describe(error)));
        if (Trouble::catalogInUse(ErrorText::plain(error))) {
            reportHeld(change, ErrorText::clause(error));
            return SaveOutcome::held;
        }
        if (waited && Trouble::diskFull(error)) {
            HeldCatalog& held = heldCatalog();
            held.full = true;
            if (!held.opening)
                held.opening = waitingOpening(change);
            return SaveOutcome::full;
        }
        if (image)
            reportFailure(u"Your change to \u201C"_s + change.fileName + u"\u201D couldn't be saved in the catalog: "_s +
                          ErrorText::plain(error) + u' ' + writeAdvice(error));
        else
            reportFailure(u"Couldn't "_s + change.what + u": "_s + ErrorText::plain(error) + u' ' +
                          writeAdvice(error));
        return SaveOutcome::failed;
    }
}

void rememberFailed(Frame* frame, const KeptChange& change, bool writingMark, bool held) {
    const auto earlier = failedSaveOf(QString::fromStdString(imageID(change)));
    if (earlier != failedSaves().end())
        *earlier = {frame, change, writingMark, held || earlier->held};
    else
        failedSaves().push_back({frame, change, writingMark, held});
}

// A change that waits for another program's lock, in place of the earlier
// ones it makes needless.
void keepChange(KeptChange change) {
    if (change.kind == KeptChange::Kind::image) {
        rememberFailed(nullptr, change, change.mark == EditMark::unedited, true);
        return;
    }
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
        if (failedSaveOf(QString::fromStdString(imageID(failed.change))) == failedSaves().end())
            failedSaves().push_back(failed);
    };
    for (Failed& failed : saves) {
        if (refused || (heldOnly && !failed.held)) {
            keepWaiting(failed);
            continue;
        }
        Frame* frame = failed.frame.data();
        const QString id = QString::fromStdString(imageID(failed.change));
        if (frame != nullptr && frame->catalogID() == id)
            failed.change = changeOf(*frame, id, failed.writingMark);
        switch (write(catalog, failed.change, failed.held)) {
            case SaveOutcome::saved:
                if (frame != nullptr)
                    frame->setUnsaved(false);
                wrote = true;
                break;
            case SaveOutcome::held:
            case SaveOutcome::full:
                failed.held = true;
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
                // Said; a change the catalogue refuses for a cause of its
                // own would be refused at every try.
                break;
        }
    }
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

void retryHeld() {
    heldCatalog().armed = false;
    const CorvelCore::Catalog* open = catalog();
    if (open == nullptr)
        return;
    const bool wrote = retryWaiting(*open, true);
    // The catalogue takes writes again: the saves that failed otherwise
    // before are tried too, as after any save that goes in.
    if (wrote && !savesWaitForHolder() && !failedSaves().empty())
        retryWaiting(*open, false);
    listWaiting();
    settleHeld(savesWaitForHolder());
    if (wrote)
        notifyChanged();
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

}  // namespace

void save(Frame& frame, bool writingMark) {
    watchQuit();
    if (!frame.catalogID())
        askToAdopt(frame);
    const CorvelCore::Catalog* open = catalog();
    if (open == nullptr) {
        frame.setUnsaved(true);
        reportFailure(u"The catalog isn't open ("_s + openError().value_or(u"unknown reason"_s) +
                      u"), so edits can't be kept."_s);
        return;
    }
    const std::optional<QString> id = frame.catalogID();
    if (!id) {
        frame.setUnsaved(true);
        reportFailure(u"Changes to \u201C"_s + frame.fileName() +
                      u"\u201D can't be saved: its roll couldn't be read from the catalog. "_s +
                      u"Quit and reopen Orvane; if it keeps happening, use Help \u203A Send Feedback."_s);
        return;
    }

    // An undo back to the unedited state whose save failed still owes the
    // catalogue its mark.
    const auto earlier = failedSaveOf(*id);
    const bool mark = writingMark || (earlier != failedSaves().end() && earlier->writingMark);
    const KeptChange change = changeOf(frame, *id, mark);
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
            // The catalogue takes writes again: the saves that failed before.
            if (!failedSaves().empty()) {
                retryWaiting(*open, false);
                settleHeld(false);
            }
            break;
        case SaveOutcome::held:
            frame.setUnsaved(true);
            rememberFailed(&frame, change, mark, true);
            settleHeld(false);
            break;
        case SaveOutcome::failed:
            frame.setUnsaved(true);
            rememberFailed(&frame, change, mark, false);
            break;
    }
    listWaiting();
    notifyChanged();
}

bool change(KeptChange change) {
    watchQuit();
    const CorvelCore::Catalog* open = catalog();
    if (open == nullptr) {
        detail::reportNotOpen(change.what);
        return false;
    }
    // Never ahead of the changes that wait for another program's lock.
    if (savesWaitForHolder()) {
        keepChange(std::move(change));
        listWaiting();
        return true;
    }
    switch (write(*open, change)) {
        case SaveOutcome::saved:
            if (!failedSaves().empty()) {
                retryWaiting(*open, false);
                settleHeld(false);
                listWaiting();
            }
            return true;
        case SaveOutcome::held:
            keepChange(std::move(change));
            settleHeld(false);
            listWaiting();
            return true;
        case SaveOutcome::failed:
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

int saveKeptFromLastTime() {
    const QString file = KeptChangesFile::path();
    const std::expected<std::vector<KeptChange>, QString> read = KeptChangesFile::read(file);
    if (!read) {
        reportFailure(u"The changes that waited to be saved when Orvane last quit couldn't be read from \u201C"_s +
                      file + u"\u201D: "_s + read.error());
        return 0;
    }
    if (read->empty())
        return 0;
    watchQuit();
    waiting().listed = true;
    for (const KeptChange& change : *read)
        keepChange(change);
    Timing::line(u"saving "_s + QString::number(read->size()) + u" changes kept from the last run"_s);
    if (const CorvelCore::Catalog* open = catalog()) {
        const bool wrote = retryWaiting(*open, false);
        settleHeld(savesWaitForHolder());
        if (wrote)
            notifyChanged();
    }
    listWaiting();
    return static_cast<int>(read->size());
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

std::optional<QString> waitingNotes(const QString& id) {
    const std::string wanted = id.toStdString();
    for (auto kept = keptChanges().rbegin(); kept != keptChanges().rend(); ++kept)
        if (kept->kind == KeptChange::Kind::notes && imageID(*kept) == wanted)
            return QString::fromStdString(kept->text.value_or(std::string()));
    return std::nullopt;
}

QStringList withWaitingTags(const QString& id, QStringList tags) {
    const std::string wanted = id.toStdString();
    const auto named = [](const std::string& name) { return QString::fromStdString(name); };
    for (const KeptChange& kept : keptChanges()) {
        const bool ofImage = std::ranges::find(kept.ids, wanted) != kept.ids.end();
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

void attachWaiting(Frame& frame) {
    const std::optional<QString> id = frame.catalogID();
    if (!id)
        return;
    const auto found = failedSaveOf(*id);
    if (found != failedSaves().end())
        found->frame = &frame;
}

void setHeldEnded(HeldEndedHook hook) {
    heldCatalog().ended = std::move(hook);
}

}  // namespace Library
