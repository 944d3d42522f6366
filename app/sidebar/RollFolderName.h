// Roll folder names made readable.
//
// Folder names are written for the file system: "25-028_cayman_mp_portra400".
// A name that follows the convention code_place…_camera_stock splits into
// its roll code and a readable place; `readable` turns words joined by
// spaces, hyphens, underscores or camel case into a title.
#pragma once

#include <functional>
#include <optional>

#include <QString>

struct RollFolderName {
    QString code;   // the first part, unchanged ("25-028")
    QString place;  // the middle parts, readable; never empty

    friend bool operator==(const RollFolderName&, const RollFolderName&) = default;

    // Whether a text names a film stock the engine knows.
    using StockTest = std::function<bool(const QString&)>;
    static bool knownStock(const QString& text);

    // The parts of a name of at least four "_"-separated parts (empty ones
    // dropped) whose first part is a code of two digits, a hyphen and two to
    // four digits and whose last part is a stock; nothing for any other
    // name, or when the place comes out empty. The part before the stock
    // (the camera) is not used.
    static std::optional<RollFolderName> parse(const QString& name, const StockTest& isStock = knownStock);

    // Words split at spaces, "-" and "_" and where a capital follows a
    // small letter (user-perceived characters, Unicode letter case), then
    // written as a title: small words after the first stay lower case,
    // known abbreviations are capitals, a word with a capital stays as it
    // is, any other word gets its first character upper-cased. Joined by
    // single spaces.
    static QString readable(const QString& text);
};
