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
    Library::setFailed([store = QPointer<RollStore>(this)](const QString& sentence) {
        RollStore* open = store.data();
        if (open == nullptr || open->catalogProblem().has_value())
            return;
        open->setCatalogProblem(sentence);
    });
    // Once the saves that waited for another program's lock have gone in, the
    // banner that said they wait goes.
    Library::setHeldEnded([store = QPointer<RollStore>(this)](const QString& sentence) {
        RollStore* open = store.data();
        if (open != nullptr && open->catalogProblem() == sentence)
            open->setCatalogProblem(std::nullopt);
    });
}

void RollStore::setCatalogProblem(std::optional<QString> problem) {
    if (Observed::assign(catalogProblem_, std::move(problem)))
        emit catalogProblemChanged();
    if (!catalogProblem_)
        setProblemItem(std::nullopt);
}
