// The vocabulary of the export sheet and the rules that tie its choices
// together: the five presets and Custom, the format codes, the size and
// colour-space choices, the file naming, the keys the choices are kept under
// in the defaults store, and how the choices become one export request.
//
// Nothing here draws: `ExportChoices` reads and writes the defaults store it
// is given on every access, so the sheet, first-run setup and the settings
// window agree, and tests hand it a temporary store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

#include "app/document/StoreTypes.h"
#include "app/document/StoredName.h"
#include "client/records/Metadata.h"

class QSettings;

// A starting point for format, colour space and size; `custom` is the
// user's own combination. The stored names are the names shown.
enum class ExportPreset { full, print, archive, web, social, custom };
ORVANE_STORED_NAMES(ExportPreset, u"Full Size (JPEG)", u"High Resolution (Print)", u"Archive (ProPhoto TIFF)",
                    u"Web (JPEG 2048 px)", u"Social (JPEG 1350 px)", u"Custom")

// Every preset, in the order of the Preset control.
inline constexpr std::array allExportPresets{ExportPreset::full,  ExportPreset::print,  ExportPreset::archive,
                                             ExportPreset::web,   ExportPreset::social, ExportPreset::custom};

// What a preset sets. `space` absent: the default colour space
// ("exportSpace") applies. `longEdge` 0: the original size.
struct ExportPresetOptions {
    std::int64_t format = 1;
    std::optional<QString> space;
    std::int64_t longEdge = 0;
    friend bool operator==(const ExportPresetOptions&, const ExportPresetOptions&) = default;
};

// The preset's format, colour space and size; nothing for `custom`.
std::optional<ExportPresetOptions> presetOptions(ExportPreset preset);
// The line shown under the Preset control.
QString presetDescription(ExportPreset preset);

// The file format, kept as a code: 0 TIFF (16-bit), 1 JPEG, 2 PNG (16-bit).
namespace ExportFormats {
inline constexpr std::int64_t tiff = 0;
inline constexpr std::int64_t jpeg = 1;
inline constexpr std::int64_t png = 2;
inline constexpr std::array codes{tiff, jpeg, png};
inline constexpr std::uint8_t jpegQuality = 92;
// "TIFF (16-bit)", "JPEG", "PNG (16-bit)"; empty for another code.
QString label(std::int64_t code);
// "tif", "jpg", "png"; empty for another code.
QString extension(std::int64_t code);
// TIFF and PNG at 16 bits, JPEG at quality 92; another code gives JPEG.
CorvelCore::ExportFormat requestFormat(std::int64_t code);
}  // namespace ExportFormats

// The long edge, kept in pixels; 0 is the original size.
namespace ExportSizes {
inline constexpr std::array choices{std::int64_t{0}, std::int64_t{4000}, std::int64_t{2048}, std::int64_t{1350}};
// The Size control's label: "Original", "Long edge 4000 px", …
QString label(std::int64_t size);
// The summary's title: "Original size" for 0, else "Long edge <n> px".
QString title(std::int64_t size);
}  // namespace ExportSizes

// The colour spaces an export can be written in; the settings window and
// first-run setup offer the same list for the default.
namespace ExportSpaces {
struct Space {
    QStringView key;
    QStringView name;
    CorvelCore::OutputSpace output;
};
// In the order of every control that offers them.
inline constexpr std::array<Space, 4> all{{
    {u"srgb", u"sRGB", CorvelCore::OutputSpace::srgb},
    {u"displayP3", u"Display P3", CorvelCore::OutputSpace::displayP3},
    {u"adobeRgb", u"Adobe RGB (1998)", CorvelCore::OutputSpace::adobeRgb},
    {u"proPhoto", u"ProPhoto RGB", CorvelCore::OutputSpace::proPhoto},
}};
// The name of the space with this key; empty for an unknown key.
QString name(QStringView key);
// The output space of the key; nothing for an unknown key.
std::optional<CorvelCore::OutputSpace> output(QStringView key);
}  // namespace ExportSpaces

// The file-naming control's label of a scheme (the stored name differs).
QString namingLabel(ExportNaming naming);
// Every naming scheme, in the control's order.
inline constexpr std::array allExportNamings{ExportNaming::positive, ExportNaming::original, ExportNaming::rollFrame};

// The keys of the defaults store.
namespace ExportKeys {
inline constexpr QStringView preset = u"exportPreset";
inline constexpr QStringView format = u"exportFormat";
inline constexpr QStringView defaultSpace = u"exportSpace";
inline constexpr QStringView customSpace = u"exportSheetSpace";
inline constexpr QStringView size = u"exportSize";
inline constexpr QStringView naming = u"exportNaming";
inline constexpr QStringView openFolder = u"exportOpenFolder";
// The frames choice of the last export; read only by the export sheet.
inline constexpr QStringView lastFrames = u"exportLastFrames";
}  // namespace ExportKeys

// The export sheet's remembered choices over a defaults store, read afresh on
// every call. A stored value that is not one of its kind reads as the
// default: preset Full Size, format 1 (also for a code outside 0–2), size 0
// (also for a negative size or one above 4294967295), naming positive, last
// frames current; "exportSpace" unset reads "srgb".
class ExportChoices {
  public:
    explicit ExportChoices(QSettings& defaults) : defaults_(defaults) {}

    ExportPreset preset() const;
    std::int64_t format() const;
    QString defaultSpace() const;
    QString customSpace() const;  // empty: none
    std::int64_t size() const;
    ExportNaming naming() const;
    bool openFolder() const;
    ExportFrames lastFrames() const;

    // The colour-space key in effect: Custom's own key (else the default),
    // Full Size the default, every other preset its own key.
    QString spaceRaw() const;
    // The output space of `spaceRaw`; sRGB for an unknown key.
    CorvelCore::OutputSpace space() const;

    // The Preset control's write. Custom first keeps the space in effect as
    // Custom's own (unless already Custom); another preset stores its format
    // and size. The default space is never written.
    void apply(ExportPreset preset);
    // Turns the choices into Custom keeping the space in effect; nothing when
    // they already are.
    void makeCustom();
    // A write of a control that makes the choices Custom: stores the value
    // through `write`, then `makeCustom()`.
    template <class Write>
    void custom(Write&& write) {
        write();
        makeCustom();
    }

    // Plain writes. The format and size controls go through `custom`
    // (`chooseFormat`, `chooseSize`); `chooseSpace` is the Color Space
    // control's write.
    void setFormat(std::int64_t code);
    void setSize(std::int64_t size);
    void setCustomSpace(const QString& key);
    void setNaming(ExportNaming naming);
    void setOpenFolder(bool open);
    void setLastFrames(ExportFrames frames);
    void chooseFormat(std::int64_t code);
    void chooseSize(std::int64_t size);
    void chooseSpace(const QString& key);

    // The request for an export of `frames` into `folder`, as the Export
    // button starts it: the frames choice is first kept as the last one.
    ExportOptions request(const QString& folder, ExportFrames frames);
    // The request the choices stand for, storing nothing.
    ExportOptions requestFor(const QString& folder, ExportFrames frames) const;

  private:
    QSettings& defaults_;
};
