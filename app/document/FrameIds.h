// Which catalogue image each frame of a roll is, by file name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "app/document/Roll.h"
#include "client/records/Catalog.h"

namespace FrameIds {

// Each frame's image id, in frame order: the image of exactly the frame's
// file name first; else, for a name stored in another Unicode form, an
// image of the same composed (NFC) name that no other frame has. No id goes
// to two frames: a folder may hold two names that differ only in their
// Unicode form, and they are two files.
// The catalogue ids of the frames that have one, in frame order.
std::vector<std::string> catalogIds(const FrameList& frames);
// The files of the frames that have no catalogue id (yet), in frame order.
std::vector<std::string> filesWithoutIds(const FrameList& frames);

std::vector<std::optional<QString>> match(const FrameList& frames, const std::vector<CorvelCore::ImageRecord>& images);

}  // namespace FrameIds
