/*
 * Converts a contact sheet's choices between the Options struct, the JSON text kept for them and
 * the form the maker takes. Reading goes through parse, which returns a complete set or nothing,
 * and decode turns nothing into the defaults. Paper and format travel as names from two tables
 * indexed by enum value, so the tables must keep the order of the enums.
 */
#include "app/export/ContactSheetOptions.h"

#include <algorithm>

#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace ContactSheet {

namespace {

// These strings are also what gets stored: once one is changed, a text saved with the old name no
// longer parses and decode gives all defaults.
constexpr std::array<QStringView, 4> paperNames{u"US Letter", u"A4", u"Tabloid", u"A3"};
constexpr std::array<QStringView, 2> formatNames{u"PDF", u"JPEG"};

// The value under `key` when it has the JSON type `type`.
const nlohmann::json* member(const nlohmann::json& object, const char* key, nlohmann::json::value_t type) {
    const auto found = object.find(key);
    // The type must match exactly, with no conversion: 1 under "dark" counts as missing, just like
    // an absent key.
    if (found == object.end() || found->type() != type)
        return nullptr;
    // Points into the caller's JSON object, so it is valid only while that object lives; parse
    // keeps its own until it returns.
    return &*found;
}

std::optional<Options> parse(const QString& text) {
    // The last argument turns off exceptions: malformed text comes back as a discarded value,
    // tested next.
    const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    using Type = nlohmann::json::value_t;
    const nlohmann::json* paper = member(json, "paper", Type::string);
    const nlohmann::json* landscape = member(json, "landscape", Type::boolean);
    // Looked up without member because the library has two integer types and its parser stores 6
    // as unsigned but -1 as signed. is_number_integer accepts both, while 6.0 is a float and is
    // refused.
    const auto columnsAt = json.find("columns");
    const nlohmann::json* dark = member(json, "dark", Type::boolean);
    const nlohmann::json* header = member(json, "showHeader", Type::boolean);
    const nlohmann::json* ratings = member(json, "showRatings", Type::boolean);
    const nlohmann::json* names = member(json, "showFileNames", Type::boolean);
    const nlohmann::json* format = member(json, "format", Type::string);
    if (!paper || !landscape || columnsAt == json.end() || !columnsAt->is_number_integer() || !dark || !header ||
        !ratings || !names || !format)
        return std::nullopt;
    // Names are matched exactly, letter case included, so "a4" is unknown and the whole text is
    // refused.
    const std::optional<Paper> knownPaper = paperNamed(QString::fromStdString(paper->get<std::string>()));
    const std::optional<Format> knownFormat = formatNamed(QString::fromStdString(format->get<std::string>()));
    if (!knownPaper || !knownFormat)
        return std::nullopt;
    return Options{
        .paper = *knownPaper,
        .landscape = landscape->get<bool>(),
        .columns = columnsAt->get<std::int64_t>(),
        .dark = dark->get<bool>(),
        .showHeader = header->get<bool>(),
        .showRatings = ratings->get<bool>(),
        .showFileNames = names->get<bool>(),
        .format = *knownFormat,
    };
}

}  // namespace

QString paperName(Paper paper) {
    return paperNames[static_cast<std::size_t>(paper)].toString();
}

std::optional<Paper> paperNamed(QStringView name) {
    for (Paper paper : allPapers)
        if (paperNames[static_cast<std::size_t>(paper)] == name)
            return paper;
    return std::nullopt;
}

QString formatName(Format format) {
    return formatNames[static_cast<std::size_t>(format)].toString();
}

std::optional<Format> formatNamed(QStringView name) {
    for (Format format : allFormats)
        if (formatNames[static_cast<std::size_t>(format)] == name)
            return format;
    return std::nullopt;
}

QString encode(const Options& options) {
    // The list becomes a JSON object because its elements are pairs that start with a string. The
    // keys must match those parse asks for, since parse refuses a text that lacks even one. Their
    // order here doesn't matter: the library sorts them.
    const nlohmann::json json = {
        {"paper", paperName(options.paper).toStdString()},
        {"landscape", options.landscape},
        {"columns", options.columns},
        {"dark", options.dark},
        {"showHeader", options.showHeader},
        {"showRatings", options.showRatings},
        {"showFileNames", options.showFileNames},
        {"format", formatName(options.format).toStdString()},
    };
    return QString::fromStdString(json.dump());
}

Options decode(const std::optional<QString>& stored) {
    if (!stored)
        return {};
    return parse(*stored).value_or(Options{});
}

ContactSheetOptions toMaker(const Options& options) {
    ContactSheetOptions made;
    made.paper = paperName(options.paper);
    made.landscape = options.landscape;
    // Limited before the cast because a stored 64-bit count may not fit an int. The bounds lie far
    // outside the layout's 2 to 8, so the page comes out the same: 3000000000 becomes 1000000, and
    // Layout makes 8 of either.
    made.columns = static_cast<int>(std::clamp<std::int64_t>(options.columns, -1000000, 1000000));
    made.dark = options.dark;
    made.header = options.showHeader;
    made.ratings = options.showRatings;
    made.fileNames = options.showFileNames;
    made.format = options.format == Format::jpeg ? ContactSheetOptions::Format::jpeg : ContactSheetOptions::Format::pdf;
    return made;
}

Options fromMaker(const ContactSheetOptions& options) {
    // Unlike decode, an unknown paper name here replaces the paper alone; the other choices are
    // kept.
    return Options{
        .paper = paperNamed(options.paper).value_or(Paper::letter),
        .landscape = options.landscape,
        .columns = options.columns,
        .dark = options.dark,
        .showHeader = options.header,
        .showRatings = options.ratings,
        .showFileNames = options.fileNames,
        .format = options.format == ContactSheetOptions::Format::jpeg ? Format::jpeg : Format::pdf,
    };
}

}  // namespace ContactSheet
