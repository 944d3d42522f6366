// Device browsing by polling: each pass compares the attached cameras with
// the last pass. A camera is announced once, when its port path first shows;
// it is removed when the path is gone (a replugged camera comes back under a
// new device number) or when a call reported it missing.
#pragma once

#include <set>
#include <vector>

#include "app/camera/CameraBackend.h"

class DeviceBrowser {
  public:
    struct Changes {
        std::vector<QString> removed;  // port paths, in the order they were announced
        std::vector<CameraDevice> added;  // in the order listed
    };

    // One pass over the cameras attached now.
    Changes update(const std::vector<CameraDevice>& attached);

    // A call found the device at `port` missing: it counts as removed now and
    // is not announced again while the same path stays listed. True when it
    // was known.
    bool forget(const QString& port);

  private:
    std::vector<CameraDevice> known_;
    std::set<QString> gone_;
};
