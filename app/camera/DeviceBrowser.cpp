/*
 * Compares the cameras attached now with those of the last pass by port path, while ports reported
 * missing are held back until a pass no longer lists them.
 */
#include "app/camera/DeviceBrowser.h"

#include <algorithm>

namespace {

bool listed(const std::vector<CameraDevice>& devices, const QString& port) {
    return std::ranges::any_of(devices, [&](const CameraDevice& device) { return device.port == port; });
}

}  // namespace

DeviceBrowser::Changes DeviceBrowser::update(const std::vector<CameraDevice>& attached) {
    Changes changes;
    for (const CameraDevice& device : known_) {
        if (!listed(attached, device.port))
            changes.removed.push_back(device.port);
    }
    std::erase_if(gone_, [&](const QString& port) { return !listed(attached, port); });
    std::vector<CameraDevice> known;
    for (const CameraDevice& device : attached) {
        // A port held back by forget() is skipped, and so is a second entry with the same port,
        // which would otherwise be announced twice.
        if (gone_.contains(device.port) || listed(known, device.port))
            continue;
        if (!listed(known_, device.port))
            changes.added.push_back(device);
        known.push_back(device);
    }
    known_ = std::move(known);
    return changes;
}

bool DeviceBrowser::forget(const QString& port) {
    gone_.insert(port);
    return std::erase_if(known_, [&](const CameraDevice& device) { return device.port == port; }) > 0;
}
