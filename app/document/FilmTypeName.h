// The name a film type is shown by in lists, headers and subtitles.
#pragma once

#include <QString>

#include "client/records/Basics.h"

// "Color negative", "B&W negative", "Slide" or "Positive".
QString filmTypeName(CorvelCore::FilmType type);
