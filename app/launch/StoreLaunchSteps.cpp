#include "app/launch/StoreLaunchSteps.h"

#include "app/document/RollStore.h"
#include "app/services/Backups.h"
#include "app/services/Library.h"

StoreLaunchSteps::StoreLaunchSteps(RollStore& store, AppDelegate& delegate, Hooks hooks)
    : store_(store), delegate_(delegate), hooks_(std::move(hooks)) {}

void StoreLaunchSteps::reportCatalogFailures() {
    store_.reportCatalogFailures();
}

void StoreLaunchSteps::setShowWelcome(bool show) {
    store_.setShowWelcome(show);
}

void StoreLaunchSteps::hookSelectAll() {
    delegate_.setSelectAllFrames(hooks_.selectAll);
}

void StoreLaunchSteps::hookOpenFolder() {
    delegate_.setOpenFolder(hooks_.openFolder);
}

void StoreLaunchSteps::restoreRolls(std::function<void()> done) {
    store_.restoreRolls(std::move(done));
}

void StoreLaunchSteps::setUpCapture() {
    store_.setUpCapture();
}

void StoreLaunchSteps::fingerprintInBackground() {
    store_.fingerprintInBackground();
}

void StoreLaunchSteps::refreshFolderIndex() {
    store_.indexInBackground(hooks_.folderLocations ? hooks_.folderLocations() : QStringList());
}

void StoreLaunchSteps::backUpIfDue() {
    Library::backUpIfDue();
}

void StoreLaunchSteps::backUpWhileOpen() {
    Library::backUpWhileOpen();
}

std::optional<QString> StoreLaunchSteps::openProblem() {
    return Library::openProblem();
}

std::optional<QString> StoreLaunchSteps::copyProblem() {
    return Library::copyProblem();
}

void StoreLaunchSteps::setCatalogProblem(const QString& problem) {
    store_.setCatalogProblem(problem);
}

void StoreLaunchSteps::runScripted(std::function<void()> done) {
    if (!hooks_.runScripted) {
        done();
        return;
    }
    hooks_.runScripted(std::move(done));
}
