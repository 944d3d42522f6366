// Edits a frame takes before its file's own orientation and film type are
// known.
//
// A frame whose settings were never confirmed takes the file's orientation
// and the engine's film-type guess when its thumbnail or its scan first
// gives them. An edit made before that confirms the settings as they stand
// (unturned, the default film type), which would shut the file's own values
// out for good. Instead the frame remembers what it held when first edited
// (`base`); once the own values arrive, the edited settings are read again on
// top of them: the turns and flips the user gave are made from the file's
// orientation, and a film type the user left alone becomes the guessed one.
#pragma once

#include <optional>

#include "client/records/Settings.h"

struct EarlyEdits {
    // The settings the frame held when its first early edit was made.
    CorvelCore::ConversionSettings base;
    // The file's own orientation and the guessed film type, once known.
    std::optional<CorvelCore::Orientation> orientation;
    std::optional<CorvelCore::FilmType> filmType;

    bool known() const { return orientation.has_value() && filmType.has_value(); }
    bool operator==(const EarlyEdits&) const = default;
};

// `orientation` as the picture it shows turns `turns` quarter turns clockwise
// and is then mirrored.
CorvelCore::Orientation turnedBy(CorvelCore::Orientation orientation, int turns, bool flipHorizontal,
                                 bool flipVertical);

// `state`, recorded against `early.base`, read again on top of the file's own
// values; `state` unchanged while those are not known.
CorvelCore::ConversionSettings rebased(const CorvelCore::ConversionSettings& state, const EarlyEdits& early);
