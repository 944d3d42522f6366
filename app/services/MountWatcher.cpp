/*
 * Signals mount changes from two sources that share one sorted list of root paths: a notifier on
 * the kernel's mount table, which signals on every activation, and a five-second timer, which
 * signals only when the list has changed.
 */
#include "app/services/MountWatcher.h"

#include <chrono>

#include <QSocketNotifier>
#include <QStorageInfo>
#include <QTimer>

SystemMountWatcher::SystemMountWatcher(QObject* parent)
    : MountWatcher(parent), mounts_(QStringLiteral("/proc/self/mounts")), roots_(mountedRoots()) {
    if (mounts_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        notifier_ = new QSocketNotifier(mounts_.handle(), QSocketNotifier::Exception, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] {
            // Refreshing the list here keeps the next poll from reporting the same change again.
            roots_ = mountedRoots();
            emit mountsChanged();
        });
    }
    timer_ = new QTimer(this);
    timer_->setInterval(std::chrono::seconds(5));
    connect(timer_, &QTimer::timeout, this, &SystemMountWatcher::poll);
    timer_->start();
}

SystemMountWatcher::~SystemMountWatcher() {
    // The file member closes before the QObject base deletes its children, so the notifier must
    // stop watching the descriptor first.
    if (notifier_ != nullptr)
        notifier_->setEnabled(false);
}

void SystemMountWatcher::poll() {
    QStringList roots = mountedRoots();
    if (roots == roots_)
        return;
    roots_ = std::move(roots);
    emit mountsChanged();
}

QStringList SystemMountWatcher::mountedRoots() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        roots << volume.rootPath();
    // poll compares the lists in order, so a mere reordering of the volumes must not count as a
    // change.
    roots.sort();
    return roots;
}
