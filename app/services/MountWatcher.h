// Tells when a volume was mounted (or any mount changed), so that rolls on
// a drive that was unplugged come back by themselves.
//
// `MountWatcher` itself only carries the signal; tests emit it. The system
// one watches /proc/self/mounts, which the kernel flags on every change of
// the process's mount table, and as a fallback polls the mounted volumes
// every 5 s. GUI thread only.
#pragma once

#include <QFile>
#include <QObject>
#include <QStringList>

class QSocketNotifier;
class QTimer;

class MountWatcher : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

  signals:
    // Something was mounted or unmounted; several changes may come as one.
    void mountsChanged();
};

class SystemMountWatcher final : public MountWatcher {
    Q_OBJECT

  public:
    explicit SystemMountWatcher(QObject* parent = nullptr);
    ~SystemMountWatcher() override;

  private:
    void poll();
    static QStringList mountedRoots();

    QFile mounts_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
    QStringList roots_;
};
