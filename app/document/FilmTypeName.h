// The name a film type is shown by in lists, headers and subtitles.
#pragma once

#include <optional>

#include <QString>

#include "client/records/Basics.h"

// "Color negative", "B&W negative", "Slide" or "Positive".
QString filmTypeName(CorvelCore::FilmType type);
// Its name, or "Film type not known yet" before it is known (its guess to
// come), as the library's smart folders count such a photo in none of theirs.
QString filmTypeName(const std::optional<CorvelCore::FilmType>& type);
