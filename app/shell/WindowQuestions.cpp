/*
 * Turns the store's pending export report and its two confirmation flags into dialogs, one at a
 * time. A store signal queues a call, which picks the first pending question, builds its text
 * together with one action per button, shows it, clears the pending state and then runs the chosen
 * action. Two flags keep this from overlapping: one while a call is queued, the other while a
 * dialog is open. After each question the store is checked again, so those that came up in the
 * meantime get their turn.
 */
#include "app/shell/WindowQuestions.h"

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/services/Opener.h"
#include "app/widgets/KeyTable.h"

using namespace Qt::StringLiterals;

namespace {

// "You can undo it with Ctrl+Z." in the shortcut table's words.
QString undoSentence() {
    return u"You can undo it with "_s + KeyTable::text(u"undo") + u'.';
}

}  // namespace

WindowQuestions::WindowQuestions(RollStore& store, Dialogs& dialogs, QObject* parent)
    : QObject(parent), store_(store), dialogs_(dialogs) {
    for (auto changed :
         {&RollStore::exportReportChanged, &RollStore::confirmSyncRollChanged, &RollStore::confirmCropRollChanged})
        connect(&store_, changed, this, [this] { askSoon(); });
    // Covers a question that was already pending before the signals were connected.
    askSoon();
}

// Buttons and actions grow in step, because ask uses the answer's index to pick the action; add to
// both or neither. With a retry and an existing folder but no unreadable scans, the buttons are
// Choose Another Folder, Show in File Manager and OK, at 0, 1 and 2.
WindowQuestions::Asked WindowQuestions::exportReport(RollStore& store, Dialogs& dialogs) {
    Asked asked;
    asked.question.message = u"Export didn't finish"_s;
    asked.question.informative = store.exportReport().value_or(QString());
    QStringList& buttons = asked.question.buttons;

    if (store.exportRetry()) {
        buttons << u"Choose Another Folder…"_s;
        // The folder panel comes after the question has closed, from the
        // event loop.
        asked.actions.push_back([&store, &dialogs] {
            // The store may go away while the folder panel is open, so the guard is tested again
            // before the export starts. The dialogs object is captured by plain reference and has
            // to outlive the queued call.
            QPointer<RollStore> alive(&store);
            QMetaObject::invokeMethod(
                &store,
                [alive, &dialogs] {
                    if (!alive)
                        return;
                    FolderPanel panel;
                    panel.message = u"Choose a folder for the frames that weren't exported"_s;
                    const std::optional<QString> folder = dialogs.chooseFolder(panel);
                    if (alive && folder && !folder->isEmpty())
                        alive->exportAgain(*folder);
                },
                Qt::QueuedConnection);
        });
    }
    const QStringList unreadable = store.exportUnreadable();
    if (!unreadable.isEmpty()) {
        buttons << (unreadable.size() == 1 ? u"Show Scan in File Manager"_s : u"Show Scans in File Manager"_s);
        // The list is captured by value, since the report is cleared before the action runs. The
        // folder path below is copied for the same reason.
        asked.actions.push_back([&store, unreadable] { store.services().opener.reveal(unreadable); });
    }
    const std::optional<QString> folder = store.exportReportFolder();
    // A folder that has been removed or never got created offers no button.
    if (folder && !folder->isEmpty() && QFileInfo::exists(*folder)) {
        buttons << (unreadable.isEmpty() ? u"Show in File Manager"_s : u"Show Exports in File Manager"_s);
        asked.actions.push_back([&store, path = *folder] { store.services().opener.open(QUrl::fromLocalFile(path)); });
    }
    buttons << u"OK"_s;
    asked.actions.push_back([] {});
    // OK was added last, so its index is the size less one: 2 with three buttons, 0 when it stands
    // alone. Both Enter and Escape thus lead to the action that does nothing.
    asked.question.cancelButton = int(buttons.size()) - 1;
    asked.question.defaultButton = int(buttons.size()) - 1;
    return asked;
}

WindowQuestions::Asked WindowQuestions::syncRoll(RollStore& store) {
    // The count only feeds the button: 12 targets read "Sync 12 Other Frames", one reads "Sync 1
    // Other Frame".
    const std::size_t targets = store.syncTargets(true).size();
    Asked asked;
    asked.question.message = u"Sync this frame's settings to every frame of the roll?"_s;
    asked.question.informative =
        u"Every frame gets this frame's look; each keeps its own film base, crop, dust spots and eyedropper gray "
        u"(a white balance picked on one frame stays on it). "_s +
        undoSentence();
    asked.question.buttons = {
        u"Sync "_s + QString::number(targets) + u" Other "_s + (targets == 1 ? u"Frame"_s : u"Frames"_s), u"Cancel"_s};
    asked.question.defaultButton = 0;
    asked.question.cancelButton = 1;
    // In button order: index 0 syncs, index 1 is Cancel and does nothing.
    asked.actions = {[&store] { store.syncSettings(true); }, [] {}};
    return asked;
}

WindowQuestions::Asked WindowQuestions::cropRoll(RollStore& store) {
    // Counts the whole roll, including the current frame, so 36 frames read "Crop All 36 Frames";
    // without a roll it is 0.
    const std::size_t frames = store.roll() ? store.roll()->frames().size() : 0;
    Asked asked;
    asked.question.message = u"Apply this frame's crop to every frame of the roll?"_s;
    asked.question.informative =
        u"Every frame gets this frame's crop and straighten; nothing else changes. "_s + undoSentence();
    asked.question.buttons = {u"Crop All "_s + QString::number(frames) + u" Frames"_s, u"Cancel"_s};
    asked.question.defaultButton = 0;
    asked.question.cancelButton = 1;
    asked.actions = {[&store] { store.applyCrop(); }, [] {}};
    return asked;
}

// Asked from the event loop, never from inside the store's own change.
void WindowQuestions::askSoon() {
    const bool waiting = store_.exportReport() || store_.confirmSyncRoll() || store_.confirmCropRoll();
    // Several signals before the event loop runs lead to a single call. While a dialog is open
    // nothing is queued, because ask checks again once it has closed.
    if (!waiting || asking_ || queued_)
        return;
    queued_ = true;
    QMetaObject::invokeMethod(
        this, [this] { ask(); }, Qt::QueuedConnection);
}

void WindowQuestions::ask() {
    // Reset before anything can return, or later signals could never queue another call.
    queued_ = false;
    if (asking_)
        return;
    Asked asked;
    // Writes the property back; false when the store withdrew the question
    // while it was open, so that its buttons do nothing.
    std::function<bool()> close;
    // With several questions pending, the report comes first, then the sync, then the crop.
    if (const std::optional<QString> report = store_.exportReport()) {
        asked = exportReport(store_, dialogs_);
        // A newer report that arrived while this one was open is asked next
        // rather than closed unseen.
        close = [this, report] {
            // If report A is open when B arrives, B stays in the store, A's button still works
            // because something is pending, and the final askSoon brings up B.
            const std::optional<QString> now = store_.exportReport();
            if (now == report)
                store_.setExportReport(std::nullopt);
            return now.has_value();
        };
    } else if (store_.confirmSyncRoll()) {
        asked = syncRoll(store_);
        close = [this] { return closeFlag(&RollStore::confirmSyncRoll, &RollStore::setConfirmSyncRoll); };
    } else if (store_.confirmCropRoll()) {
        asked = cropRoll(store_);
        close = [this] { return closeFlag(&RollStore::confirmCropRoll, &RollStore::setConfirmCropRoll); };
    } else {
        // The store may have withdrawn the question between queueing and this call.
        return;
    }
    asking_ = true;
    const std::optional<int> answer = dialogs_.ask(asked.question);
    asking_ = false;
    // Closing comes before the action, so that a question raised by the action itself isn't wiped
    // out afterwards.
    const bool pending = close();
    // No answer, or an index outside the actions, does nothing beyond the closing above.
    if (pending && answer && *answer >= 0 && std::size_t(*answer) < asked.actions.size())
        asked.actions[std::size_t(*answer)]();
    askSoon();
}

bool WindowQuestions::closeFlag(const bool& (RollStore::*flag)() const, void (RollStore::*setFlag)(bool)) {
    // The getter returns a reference, so the value is copied before the flag is cleared; a
    // reference kept here could read false afterwards.
    const bool pending = (store_.*flag)();
    (store_.*setFlag)(false);
    return pending;
}
