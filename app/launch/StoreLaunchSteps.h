// The launch task's steps as the application makes them: on the document
// store, the delegate, the catalogue's owner and its backups. Steps whose
// work comes with components not made yet (restoring the rolls, capture
// set-up, fingerprinting, the folder index) do nothing and end at once.
//
// The store's members that the delegate's hooks call are handed in by the
// application entry, the one place where the window is assembled.
#pragma once

#include <functional>

#include <QStringList>

#include "app/launch/LaunchSteps.h"
#include "app/shell/AppDelegate.h"

class RollStore;

class StoreLaunchSteps final : public LaunchSteps {
public:
    struct Hooks {
        AppDelegate::OpenFolder openFolder;   // opens a folder as a roll
        std::function<void()> selectAll;      // selects every frame of the open roll
        std::function<QStringList()> folderLocations;  // the sidebar's Folders locations
        // Starts the scripted run and calls its argument when the run is over;
        // empty: there is no run.
        std::function<void(std::function<void()>)> runScripted;
    };

    StoreLaunchSteps(RollStore& store, AppDelegate& delegate, Hooks hooks);

    void reportCatalogFailures() override;
    void setShowWelcome(bool show) override;
    void hookSelectAll() override;
    void hookOpenFolder() override;
    void restoreRolls(std::function<void()> done) override;
    void setUpCapture() override;
    void fingerprintInBackground() override;
    void refreshFolderIndex() override;
    void backUpIfDue() override;
    void backUpWhileOpen() override;
    std::optional<QString> openProblem() override;
    std::optional<QString> copyProblem() override;
    void setCatalogProblem(const QString& problem) override;
    void runScripted(std::function<void()> done) override;

private:
    RollStore& store_;
    AppDelegate& delegate_;
    Hooks hooks_;
};
