// A capture manager on a scripted camera layer (inline worker, virtual
// clocks for the worker and the GUI waits, a fixed wall clock), with a roll
// folder that hands out names like the document store's, a folder for kept
// captures, and the history of its status line and of the files it handed on.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include "app/camera/CaptureManager.h"
#include "app/camera/FakeCameraBackend.h"
#include "app/camera/FakeClock.h"
#include "app/camera/FakeNikon.h"
#include "support/ManualClock.h"

namespace rig {

// Delivers the worker's queued results.
inline void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::sendPostedEvents();
}

inline const CameraDevice z9{QStringLiteral("usb:001,005"), QStringLiteral("Nikon Z 9"), 0x04B0};
inline const CameraDevice z8{QStringLiteral("usb:001,007"), QStringLiteral("Nikon Z 8"), 0x04B0};
inline const CameraDevice canon{QStringLiteral("usb:001,006"), QStringLiteral("Canon EOS R5"), 0x04A9};

struct Rig {
    FakeNikon nikon;  // outlives the manager that talks to it
    FakeCameraBackend* backend = nullptr;
    FakeClock* workerClock = nullptr;
    ManualClock timers;
    QDateTime wallNow = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9), QTimeZone::utc());
    QTemporaryDir home;
    std::unique_ptr<CaptureManager> manager;
    QStringList statuses;
    std::vector<std::optional<int>> readings;
    // The capture roll: on while `rollOpen`; names "Roll_001", "Roll_002", …
    bool rollOpen = true;
    int nextNumber = 1;
    QStringList added;  // files handed to onNewFile

    Rig() {
        auto fake = std::make_unique<FakeCameraBackend>();
        backend = fake.get();
        backend->ptp = &nikon;
        auto clock = std::make_unique<FakeClock>();
        workerClock = clock.get();
        CaptureManager::Parts parts;
        parts.backend = std::move(fake);
        parts.clock = std::move(clock);
        parts.worker = CameraWorker::Mode::inline_;
        parts.timers = &timers;
        parts.wallClock = [this] { return wallNow; };
        parts.unsavedFolder = home.filePath(QStringLiteral("Pictures/Orvane/Unsaved Captures"));
        QDir(home.path()).mkpath(QStringLiteral("roll/Roll"));
        manager = std::make_unique<CaptureManager>(std::move(parts));
        QObject::connect(manager.get(), &CaptureManager::statusChanged, [this] { statuses << manager->status(); });
        QObject::connect(manager.get(), &CaptureManager::readingCardChanged,
                         [this] { readings.push_back(manager->readingCard()); });
        manager->hasDestination = [this] { return rollOpen; };
        manager->destination = [this]() -> std::optional<CaptureManager::Destination> {
            if (!rollOpen)
                return std::nullopt;
            return CaptureManager::Destination{rollFolder(),
                                               QStringLiteral("Roll_%1").arg(nextNumber++, 3, 10, QChar(u'0'))};
        };
        manager->onNewFile = [this](const QString& file, std::function<void()> done) {
            added << QFileInfo(file).fileName();
            if (done)
                done();
        };
        manager->start();
        settle();
    }

    QString rollFolder() const { return home.filePath(QStringLiteral("roll/Roll")); }
    QString unsaved() const { return home.filePath(QStringLiteral("Pictures/Orvane/Unsaved Captures")); }

    void poll() {
        manager->pollDevices();
        settle();
    }
    void plug(const CameraDevice& device, SessionAbilities abilities = {true, false}) {
        {
            std::lock_guard lock(backend->mutex);
            backend->abilities[device.port] = abilities;
            backend->attached.push_back(device);
        }
        poll();
    }
    // Lets `ms` pass on the GUI clock, delivering results as they come.
    void pass(int ms, int step = 10) {
        for (int t = 0; t < ms; t += step) {
            timers.advance(std::min(step, ms - t));
            settle();
        }
    }
};

}  // namespace rig
