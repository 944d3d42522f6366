// The transient notice and the catalogue-problem banner.
#include <algorithm>

#include <QPointer>

#include "app/document/FrameSaver.h"
#include "app/document/RollStore.h"
#include "app/services/Delay.h"
#include "app/services/Library.h"
#include "client/Catalog.h"
#include "client/Engine.h"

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
    // A catalogue another program kept from opening opened (what waited for
    // it has gone in): the library is read from it, and a folder opened as
    // a roll meanwhile becomes the catalogue's roll, its frame kept.
    Library::setOpenedLate([store = QPointer<RollStore>(this)] {
        RollStore* open = store.data();
        if (open == nullptr)
            return;
        const CorvelCore::Catalog* catalog = Library::catalog();
        if (catalog == nullptr)
            return;
        try {
            open->setPresets(catalog->presets());
            std::vector<CorvelCore::SmartFolder> folders = CorvelCore::builtinSmartFolders();
            std::vector<CorvelCore::SmartFolder> own = catalog->smartFolders();
            folders.insert(folders.end(), own.begin(), own.end());
            open->setSmartFolders(std::move(folders));
        } catch (const std::exception&) {
            // The lists stay as they were.
        }
        open->reloadProjects();
        open->reloadFlatFields();
        RollList listed;
        for (const std::shared_ptr<Roll>& roll : open->rolls_)
            if (roll->catalogID())
                listed.push_back(roll);
        // The roll shown was opened as a roll (it is listed) while the
        // catalogue couldn't be read.
        const std::shared_ptr<Roll> shown = open->roll_;
        const bool wasListed =
            shown && !shown->catalogID() && std::ranges::find(open->rolls_, shown) != open->rolls_.end();
        open->setRolls(std::move(listed));
        open->restoreRolls();
        if (wasListed) {
            const int selected = open->selected();
            open->openAsRoll(shown->folder());
            if (open->roll_ && selected >= 0)
                open->select(std::clamp(selected, 0, std::max(static_cast<int>(open->roll_->frames().size()) - 1, 0)));
        } else {
            open->refreshTags();
        }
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
