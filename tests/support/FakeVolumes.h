// Drives for tests, which may run as root and have nothing to unplug: a
// mount watcher whose events the test sends, and volume answers the test
// sets.
#pragma once

#include <optional>

#include "app/services/MountWatcher.h"
#include "app/services/VolumeInfo.h"

class FakeMountWatcher final : public MountWatcher {
  public:
    // As if a drive had been connected.
    void mount() { emit mountsChanged(); }
};

class FakeVolumeInfo final : public VolumeInfo {
  public:
    std::optional<bool> isRemovable;
    std::optional<bool> isReadOnly = false;
    bool isWritable = true;

    std::optional<bool> removable(const QString&) const override { return isRemovable; }
    std::optional<bool> readOnly(const QString&) const override { return isReadOnly; }
    bool writable(const QString&) const override { return isWritable; }
};
