// The transient notice and the catalogue-problem banner.
#include <QPointer>

#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/Delay.h"
#include "app/services/Library.h"

void RollStore::announce(const QString& text) {
    showNotice(text, false);
}

void RollStore::announceFailure(const QString& text) {
    showNotice(text, true);
}

void RollStore::showNotice(const QString& text, bool failed) {
    // The kind is set before the text, whose change is what is observed; the
    // same text of the other kind is a change too.
    const bool otherKind = noticeFailed_ != failed && notice_ == text;
    setNoticeFailed(failed);
    setNotice(text);
    if (otherKind)
        emit noticeChanged();
    // Restarting drops the wait of an earlier notice: the text stays 3.5 s
    // after the last announcement, whatever it is by then.
    noticeTask_->start();
}

void RollStore::reportCatalogFailures() {
    // The banner shows the newest problem: an older one may be over, and the
    // newest is the one the user's last action met.
    Library::setFailed([store = QPointer<RollStore>(this)](const QString& sentence) {
        if (RollStore* open = store.data())
            open->setCatalogProblem(sentence);
    });
    // Once the saves that waited for another program's lock have gone in, the
    // banner that said they wait goes.
    // The lists read from the catalogue meanwhile are read again with the
    // changes in.
    Library::setHeldEnded([store = QPointer<RollStore>(this)](const QString& sentence) {
        RollStore* open = store.data();
        if (open == nullptr)
            return;
        if (open->catalogProblem() == sentence)
            open->setCatalogProblem(std::nullopt);
        open->reloadProjects();
        open->reloadFlatFields();
        open->refreshTags();
    });
    // What the last run could not save goes in now, or once the catalogue
    // is free, and the user hears of it.
    // Only what went in is counted: what couldn't was said on its own. A
    // change to a scan that had no catalogue id yet finds it through the
    // store.
    hookLibrary();
    if (Library::saveKeptFromLastTime() > 0)
        Library::afterWaitingSaved([store = QPointer<RollStore>(this)] {
            const int saved = Library::keptSavedFromLastTime();
            if (RollStore* open = store.data(); open != nullptr && saved > 0)
                open->announce(keptSavedSentence(saved));
        });
}

QString RollStore::keptSavedSentence(int count) {
    using namespace Qt::StringLiterals;
    return count == 1 ? u"Orvane saved the change that waited to be saved when it last quit."_s
                      : u"Orvane saved the "_s + QString::number(count) +
                            u" changes that waited to be saved when it last quit."_s;
}

void RollStore::setCatalogProblem(std::optional<QString> problem) {
    if (Observed::assign(catalogProblem_, std::move(problem)))
        emit catalogProblemChanged();
    if (!catalogProblem_)
        setProblemItem(std::nullopt);
}
