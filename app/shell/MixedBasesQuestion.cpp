#include "app/shell/MixedBasesQuestion.h"

#include <QStringList>

#include "app/document/RollStore.h"

using namespace Qt::StringLiterals;

MixedBasesQuestion::MixedBasesQuestion(RollStore& store, Dialogs& dialogs, QObject* parent)
    : QObject(parent), store_(store), dialogs_(dialogs) {
    connect(&store_, &RollStore::mixedBasesChanged, this, [this] { askSoon(); });
    askSoon();
}

Question MixedBasesQuestion::question(const MixedBases& pending) {
    QStringList numbers;
    for (const int number : pending.differing)
        numbers << QString::number(number);
    const QString frames = pending.differing.size() == 1 ? u"Frame "_s + numbers.first()
                                                         : u"Frames "_s + numbers.join(u", "_s);
    Question asked;
    asked.message = u"The film bases in this roll don't match"_s;
    asked.informative = frames + u" of \u201C"_s + (pending.roll ? pending.roll->name() : QString()) +
                        u"\u201D differ from the rest. Lock gives the roll's film base to the frames that share it "
                        u"and to those without a clear border; Don't Lock leaves every frame as it is."_s;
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
    if (pending.finish)
        pending.finish(answer == 0);
    askSoon();
}
