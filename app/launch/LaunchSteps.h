// What the launch task does, one call a step, in the order the task makes
// them. The application entry implements them on the document store and the
// services; tests record them.
#pragma once

#include <functional>
#include <optional>

#include <QString>

class LaunchSteps {
public:
    virtual ~LaunchSteps() = default;

    // Catalogue failures from now on go to the window's problem banner.
    virtual void reportCatalogFailures() = 0;
    // Whether the first-run sheet shows.
    virtual void setShowWelcome(bool show) = 0;
    // Select All reaches the open roll's frames.
    virtual void hookSelectAll() = 0;
    // Folders from the desktop open as rolls; the queued ones now.
    virtual void hookOpenFolder() = 0;
    // Fills the known rolls and shows the last one; calls `done` when over.
    virtual void restoreRolls(std::function<void()> done) = 0;
    // Capture wiring, the remaining catalogue hooks, saving at quit.
    virtual void setUpCapture() = 0;
    // Content fingerprints of the catalogue's files, in the background.
    virtual void fingerprintInBackground() = 0;
    // The folder index of the sidebar's locations, in the background.
    virtual void refreshFolderIndex() = 0;
    // A backup when the newest is older than a day, then the hourly loop.
    virtual void backUpIfDue() = 0;
    virtual void backUpWhileOpen() = 0;
    // Why the catalogue did not open, and why an earlier one was not copied.
    virtual std::optional<QString> openProblem() = 0;
    virtual std::optional<QString> copyProblem() = 0;
    virtual void setCatalogProblem(const QString& problem) = 0;
    // The developer-mode scripted run; calls `done` when over.
    virtual void runScripted(std::function<void()> done) = 0;
};
