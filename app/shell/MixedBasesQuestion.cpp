#include "app/shell/MixedBasesQuestion.h"

#include <QApplication>
#include <QMessageBox>

#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/widgets/KeyTable.h"

using namespace Qt::StringLiterals;

MixedBasesQuestion::MixedBasesQuestion(RollStore& store, Dialogs& dialogs, QObject* parent)
    : QObject(parent), store_(store), dialogs_(dialogs) {
    connect(&store_, &RollStore::mixedBasesChanged, this, [this] {
        // Answered elsewhere (a scripted run answers through the store): the
        // alert still open goes away; its answer then finds nothing to settle.
        if (asking_ && !store_.mixedBases())
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(window);
                    box && box->isVisible() && box->text() == question({}).message)
                    box->reject();
        askSoon();
    });
    askSoon();
}

Question MixedBasesQuestion::question(const MixedBases& pending) {
    const QString frames = Inspector::frameList(pending.differing);
    Question asked;
    asked.message = u"The film bases in this roll don't match"_s;
    asked.informative = frames + u' ' + (pending.differing.size() == 1 ? u"has"_s : u"have"_s) +
                        u" a different film base from the rest: "_s +
                        u"mixed film, or scanned at a different exposure.\n\nLock gives the roll's base to frames "
                        u"without a clear border "_s +
                        u"(frames with one keep their own), with the roll's color balance and contrast. "_s +
                        KeyTable::text(u"undo") + u" undoes it. "_s + u"Don't Lock leaves every frame as it is."_s;
    asked.buttons = {u"Lock"_s, u"Don't Lock"_s};
    asked.defaultButton = 0;
    asked.cancelButton = 1;
    return asked;
}

// Asked from the event loop, never from inside the store's own change.
void MixedBasesQuestion::askSoon() {
    if (!store_.mixedBases() || asking_ || queued_)
        return;
    queued_ = true;
    QMetaObject::invokeMethod(this, [this] { ask(); }, Qt::QueuedConnection);
}

void MixedBasesQuestion::ask() {
    queued_ = false;
    if (!store_.mixedBases() || asking_)
        return;
    // The answer belongs to the question asked, even when another roll's
    // question took its place while the alert was open.
    const MixedBases pending = *store_.mixedBases();
    asking_ = true;
    const std::optional<int> answer = dialogs_.ask(question(pending));
    asking_ = false;
    // A question the store has already settled takes no answer.
    if (pending.finish && store_.mixedBases())
        pending.finish(answer == 0);
    askSoon();
}
