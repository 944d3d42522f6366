// A contact sheet's choices: paper, orientation, columns, page colour,
// header, captions and output format. They are kept between launches as one
// JSON text under "contactSheet.options"; a text that does not read back in
// full gives every default, never a mix.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

#include "app/document/ContactSheetMaker.h"

namespace ContactSheet {

// In picker order; the names are both the picker's labels and the JSON values.
enum class Paper { letter, a4, tabloid, a3 };
enum class Format { pdf, jpeg };

inline constexpr std::array allPapers{Paper::letter, Paper::a4, Paper::tabloid, Paper::a3};
inline constexpr std::array allFormats{Format::pdf, Format::jpeg};

QString paperName(Paper paper);
std::optional<Paper> paperNamed(QStringView name);
QString formatName(Format format);
std::optional<Format> formatNamed(QStringView name);

// Portrait size in points, indexed by the paper's position.
inline constexpr std::array<double, 4> paperWidths{612, 595, 792, 842};
inline constexpr std::array<double, 4> paperHeights{792, 842, 1224, 1191};

struct Options {
    Paper paper = Paper::letter;
    bool landscape = false;
    std::int64_t columns = 6;  // as chosen or stored; the layout clamps it
    bool dark = false;
    bool showHeader = true;
    bool showRatings = true;
    bool showFileNames = false;
    Format format = Format::pdf;
    friend bool operator==(const Options&, const Options&) = default;
};

// The preference key the options are stored under.
inline constexpr QStringView storageKey = u"contactSheet.options";

// The JSON text of all eight keys.
QString encode(const Options& options);
// The options a stored text gives: the defaults when there is none or when
// it lacks a key, holds a value of the wrong type or an unknown name.
Options decode(const std::optional<QString>& stored);

// The same choices in the form the document store hands to its maker, and
// back (an unknown paper name reads as US Letter).
ContactSheetOptions toMaker(const Options& options);
Options fromMaker(const ContactSheetOptions& options);

}  // namespace ContactSheet
