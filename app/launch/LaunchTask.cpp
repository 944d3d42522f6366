#include "app/launch/LaunchTask.h"

#include <chrono>

#include <QPointer>

#include "app/launch/LaunchSteps.h"
#include "app/services/Clock.h"

using namespace Qt::StringLiterals;

LaunchTask::LaunchTask(LaunchSteps& steps, Clock& clock, Launch launch, QObject* parent)
    : QObject(parent), steps_(steps), clock_(clock), launch_(std::move(launch)) {}

bool LaunchTask::showsWelcome(const Launch& launch) {
    const LaunchOptions& o = launch.options;
    if (o.showWelcome)
        return true;
    return !launch.didWelcome && !o.open && !o.browse && !o.showFeedback;
}

bool LaunchTask::ordinary(const LaunchOptions& options) {
    return !options.open && !options.showWelcome && !options.showFeedback;
}

void LaunchTask::start() {
    if (started_)
        return;
    started_ = true;
    steps_.reportCatalogFailures();
    steps_.setShowWelcome(showsWelcome(launch_));
    steps_.hookSelectAll();
    if (!ordinary(launch_.options)) {
        afterRestore();
        return;
    }
    steps_.hookOpenFolder();
    QPointer<LaunchTask> self(this);
    steps_.restoreRolls([self] {
        if (self)
            self->afterRestore();
    });
}

void LaunchTask::afterRestore() {
    steps_.setUpCapture();
    LaunchSteps& steps = steps_;
    clock_.schedule(std::chrono::seconds(15), [&steps] { steps.fingerprintInBackground(); });
    if (!launch_.arguments.contains(u"--screenshot"_s))
        steps_.refreshFolderIndex();
    steps_.backUpIfDue();
    steps_.backUpWhileOpen();
    if (const std::optional<QString> open = steps_.openProblem())
        steps_.setCatalogProblem(*open);
    else if (const std::optional<QString> copy = steps_.copyProblem())
        steps_.setCatalogProblem(*copy);
    QPointer<LaunchTask> self(this);
    steps_.runScripted([self] {
        if (self)
            self->finish();
    });
}

void LaunchTask::finish() {
    if (finished_)
        return;
    finished_ = true;
    emit done();
}
