// The capture manager's camera side: what the camera worker holds (the
// backend, the browser's memory, the link). Only jobs on the worker touch
// it, apart from `receiver`, which the manager clears when it goes. Shared
// by the manager's own source files only.
#pragma once

#include <memory>
#include <mutex>

#include <QMetaObject>

#include "app/camera/CameraBackend.h"
#include "app/camera/CaptureClock.h"
#include "app/camera/CaptureManager.h"
#include "app/camera/DeviceBrowser.h"
#include "app/camera/PtpLink.h"

struct CaptureManager::CameraSide {
    std::unique_ptr<CameraBackend> backend;
    std::unique_ptr<CaptureClock> clock;
    DeviceBrowser browser;
    std::unique_ptr<PTPLink> link;

    std::mutex receiverMutex;
    CaptureManager* receiver = nullptr;

    // Hands a result to the manager on its own thread.
    template <class Call>
    void deliver(Call call) {
        std::lock_guard lock(receiverMutex);
        if (!receiver)
            return;
        QMetaObject::invokeMethod(
            receiver, [manager = receiver, call = std::move(call)]() mutable { call(*manager); },
            Qt::QueuedConnection);
    }
};

