// What the application asks of the drive a folder lives on: whether it is
// removable (a card or a stick), whether it is mounted read-only, and
// whether the user may change the folder. `VolumeInfo::system()` answers
// from the running system; tests hand the store a fake.
#pragma once

#include <optional>

#include <QString>

class VolumeInfo {
  public:
    virtual ~VolumeInfo() = default;

    // Whether the folder's drive reports itself removable; absent when that
    // can't be read (nothing there, or no block device behind it).
    virtual std::optional<bool> removable(const QString& folder) const = 0;
    // Whether the folder's file system is mounted read-only; absent when the
    // volume can't be asked.
    virtual std::optional<bool> readOnly(const QString& folder) const = 0;
    // Whether the user may change the folder's entries.
    virtual bool writable(const QString& folder) const = 0;

    // The answers of the running system.
    static const VolumeInfo& system();
};

// Read-only from the mount (QStorageInfo), removable from the block
// device's "removable" attribute in /sys (the partition's disk when the
// partition has none), writable by access(2).
class SystemVolumeInfo final : public VolumeInfo {
  public:
    std::optional<bool> removable(const QString& folder) const override;
    std::optional<bool> readOnly(const QString& folder) const override;
    bool writable(const QString& folder) const override;
};
