// The change handlers of the open roll, the inspector tab and the search
// fields.
#include "app/document/RollStore.h"

void RollStore::setRoll(std::shared_ptr<Roll> roll) {
    Observed::assertGuiThread();
    const bool other = roll != roll_;
    roll_ = std::move(roll);
    emit rollChanged();
    if (other)
        openRollChanged();
}

// Undo never reaches the frames of a roll that is no longer open, and the
// thumbnails of the roll left stop opening their scans: its run starts no
// more of them. The roll opened follows its folder.
void RollStore::openRollChanged() {
    cancelTask(undoTimer_);
    undoBurst_.clear();
    dropUndoSteps();
    if (thumbnailRun_)
        thumbnailRun_->cancel();
    rollStop_.raise();
    rollStop_ = StopFlag();
    exportWhenFilmTypesKnown();
    followOpenRoll();
}

void RollStore::setInspectorTab(int tab) {
    if (Observed::assign(inspectorTab_, tab))
        emit inspectorTabChanged();
    inspectorTabWritten();
}

// Runs after every write, also of the same tab: crop mode exactly while the
// Crop tab is open, dust mode while the Heal tab is.
void RollStore::inspectorTabWritten() {
    enterCropMode(inspectorTab_ == 2);
    if (inspectorTab_ != 2)
        setLevelTool(false);
    setDustMode(inspectorTab_ == 3);
    if (!dustMode_) {
        clearDustCandidates();
        setSelectedSpot(std::nullopt);
    }
    refreshDustView();
    if (dustMode_)
        setEyedropper(false);
}

void RollStore::setSearch(QString text) {
    if (Observed::assign(search_, std::move(text))) {
        emit searchChanged();
        searchTextChanged();
    }
}

// A tag chosen in the sidebar survives only while the search text is that
// tag.
void RollStore::searchTextChanged() {
    if (tagFilter_ && *tagFilter_ != search_)
        setTagFilter(std::nullopt);
    runSearch();
}

void RollStore::setSearchScope(SearchScope scope) {
    if (Observed::assign(searchScope_, scope)) {
        emit searchScopeChanged();
        searchScopeWritten();
    }
}

void RollStore::searchScopeWritten() {
    if (!search_.isEmpty())
        runSearch();
}
