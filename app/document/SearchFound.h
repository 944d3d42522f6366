// What one catalogue search finds, read on a worker thread: the images and,
// beside each, its stored conversion settings (none for an image without);
// and how long a search waits after the last keystroke before it runs.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "client/records/Catalog.h"
#include "client/records/Settings.h"

struct SearchFound {
    std::vector<CorvelCore::FoundImage> images;
    std::vector<std::optional<CorvelCore::ConversionSettings>> settings;
};

constexpr std::chrono::milliseconds searchTypingWait{200};
