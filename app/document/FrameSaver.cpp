#include "app/document/FrameSaver.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "app/document/Frame.h"
#include "app/services/ErrorText.h"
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

// What one save writes.
struct Change {
    QString id;
    QString fileName;
    std::optional<std::string> settingsJson;
    int rating = 0;
    std::optional<QString> label;
    EditMark mark = EditMark::keep;
};

// A save that failed, with the frame when it is still there. `held`: it
// waits for another program to let go of the catalogue.
struct Failed {
    QPointer<Frame> frame;
    Change change;
    bool writingMark = false;
    bool held = false;
};

// While another program holds the catalogue: the sentence that said so, who
// it is (a clause), and the timer's next wait.
struct HeldCatalog {
    std::optional<QString> sentence;
    QString holder;
    std::chrono::milliseconds wait = firstHeldRetry;
    bool armed = false;
    HeldEndedHook ended;
};

enum class SaveOutcome { saved, held, failed };

std::vector<Failed>& failedSaves() {
    static std::vector<Failed> saves;
    return saves;
}

HeldCatalog& heldCatalog() {
    static HeldCatalog held;
    return held;
}

std::vector<Failed>::iterator failedSaveOf(const QString& id) {
    return std::ranges::find_if(failedSaves(), [&](const Failed& failed) { return failed.change.id == id; });
}

bool savesWaitForHolder() {
    return std::ranges::any_of(failedSaves(), [](const Failed& failed) { return failed.held; });
}

Change changeOf(const Frame& frame, const QString& id, bool writingMark) {
    Change change;
    change.id = id;
    change.fileName = frame.fileName();
    // Settings never confirmed (or unreadable by this version) go back as
    // they were read.
    change.settingsJson = frame.settingsConfirmed() ? std::optional(CorvelCore::settingsToJson(frame.settings()))
                                                    : frame.unreadSettingsJson();
    change.rating = frame.rating();
    if (frame.label())
        change.label = colorLabelName(*frame.label());
    change.mark = frame.userEdited() ? EditMark::edited : writingMark ? EditMark::unedited : EditMark::keep;
    return change;
}

// Another program's lock is reported once, when saves start to wait for it.
void reportHeld(const Change& change, const std::exception& error) {
    HeldCatalog& held = heldCatalog();
    if (held.sentence)
        return;
    held.holder = ErrorText::clause(error);
    held.sentence = u"Your change to \u201C"_s + change.fileName + u"\u201D isn't saved yet: "_s + held.holder +
                    u". Quit that program: Orvane keeps your changes meanwhile and saves them as soon as the catalog "
                    u"is free."_s;
    reportFailure(*held.sentence);
}

SaveOutcome write(const CorvelCore::Catalog& catalog, const Change& change) {
    try {
        catalog.saveImage(change.id.toStdString(), change.settingsJson, change.rating,
                          change.label ? std::optional(change.label->toStdString()) : std::nullopt, change.mark);
        Timing::line(QString(u"saved "_s + change.fileName));
        return SaveOutcome::saved;
    } catch (const std::exception& error) {
        Timing::line(QString(u"save failed: "_s + describe(error)));
        if (Trouble::catalogInUse(ErrorText::plain(error))) {
            reportHeld(change, error);
            return SaveOutcome::held;
        }
        reportFailure(u"Your change to \u201C"_s + change.fileName + u"\u201D couldn't be saved in the catalog: "_s +
                      ErrorText::plain(error) + u' ' + writeAdvice(error));
        return SaveOutcome::failed;
    }
}

void rememberFailed(Frame& frame, const Change& change, bool writingMark, bool held) {
    const auto earlier = failedSaveOf(change.id);
    if (earlier != failedSaves().end())
        *earlier = {&frame, change, writingMark, held || earlier->held};
    else
        failedSaves().push_back({&frame, change, writingMark, held});
}

// Writes the waiting saves again (only those that wait for another program
// when `heldOnly`), oldest first, each frame with its state of now. A save
// that the other program's lock refuses ends the round: each further try
// would hold the window as long, and the saves not tried wait on. True when
// a save went in.
bool retryWaiting(const CorvelCore::Catalog& catalog, bool heldOnly) {
    std::vector<Failed> waiting = std::exchange(failedSaves(), {});
    bool wrote = false;
    bool refused = false;
    const auto keepWaiting = [](const Failed& failed) {
        if (failedSaveOf(failed.change.id) == failedSaves().end())
            failedSaves().push_back(failed);
    };
    for (Failed& failed : waiting) {
        if (refused || (heldOnly && !failed.held)) {
            keepWaiting(failed);
            continue;
        }
        Frame* frame = failed.frame.data();
        if (frame != nullptr && frame->catalogID() == failed.change.id)
            failed.change = changeOf(*frame, failed.change.id, failed.writingMark);
        switch (write(catalog, failed.change)) {
            case SaveOutcome::saved:
                if (frame != nullptr)
                    frame->setUnsaved(false);
                wrote = true;
                break;
            case SaveOutcome::held:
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
// program; once none does, whoever showed the sentence hears that it is over.
void settleHeld(bool refusedAgain) {
    HeldCatalog& held = heldCatalog();
    if (savesWaitForHolder()) {
        armHeldRetry(refusedAgain);
        return;
    }
    held.wait = firstHeldRetry;
    const std::optional<QString> sentence = std::exchange(held.sentence, std::nullopt);
    if (sentence && held.ended) {
        const HeldEndedHook ended = held.ended;
        ended(*sentence);
    }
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
    settleHeld(savesWaitForHolder());
    if (wrote)
        notifyChanged();
}

void saveAtQuit() {
    saveUnsaved();
    if (!savesWaitForHolder())
        return;
    QStringList names;
    for (const Failed& failed : failedSaves())
        if (failed.held)
            names << u"\u201C"_s + failed.change.fileName + u"\u201D"_s;
    const QString which = names.size() == 1 ? u"your change to "_s + names.front()
                                            : u"your changes to "_s + names.join(u", "_s);
    reportFailure(u"Orvane quit before "_s + which + u" could be saved: "_s + heldCatalog().holder +
                  u", so "_s + (names.size() == 1 ? u"that change is"_s : u"those changes are"_s) + u" lost."_s);
}

// Whatever waits when the application quits is tried once more, and what is
// still refused then is said.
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
    const Change change = changeOf(frame, *id, mark);
    // Another program holds the catalogue: the change waits with the others
    // for the timer's next try, which would only hold the window now.
    if (savesWaitForHolder()) {
        frame.setUnsaved(true);
        rememberFailed(frame, change, mark, true);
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
            rememberFailed(frame, change, mark, true);
            settleHeld(false);
            break;
        case SaveOutcome::failed:
            frame.setUnsaved(true);
            rememberFailed(frame, change, mark, false);
            break;
    }
    notifyChanged();
}

void saveUnsaved() {
    if (failedSaves().empty())
        return;
    if (const CorvelCore::Catalog* open = catalog()) {
        retryWaiting(*open, false);
        settleHeld(false);
    }
}

int unsavedCount() {
    return static_cast<int>(failedSaves().size());
}

bool catalogHeld() {
    return savesWaitForHolder();
}

void setHeldEnded(HeldEndedHook hook) {
    heldCatalog().ended = std::move(hook);
}

}  // namespace Library
