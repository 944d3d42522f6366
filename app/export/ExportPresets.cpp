/*
 * Keeps the export choices in QSettings and turns them into an ExportOptions request. Presets are
 * rows spread across parallel tables; applying one stores its name, format and size, while
 * spaceRaw works out the colour space on reading. Choosing a format, size or space by itself goes
 * through makeCustom, which copies the space in effect into Custom's own key before it switches
 * the preset. requestFor then gathers the values through the getters, which supply defaults for
 * unusable ones.
 */
#include "app/export/ExportPresets.h"

#include <limits>

#include <QSettings>
#include <QVariant>

#include "app/services/AppDefaults.h"

using namespace Qt::StringLiterals;

namespace {

// The order of allExportPresets must match the enum, because place() uses the enumerator's value
// as the index. A table with too few entries still compiles and fills up with 0 or empty text, and
// 0 is the TIFF code, so a new preset needs its entry in each table.
constexpr std::size_t presetCount = allExportPresets.size();

// One table per field, indexed by the preset's place; Custom sets nothing.
constexpr std::array<std::int64_t, presetCount> presetFormats{ExportFormats::jpeg, ExportFormats::tiff,
                                                              ExportFormats::tiff, ExportFormats::jpeg,
                                                              ExportFormats::jpeg, ExportFormats::jpeg};
// An empty key means the preset names no space and the default applies. Custom's entry is not
// read, since presetOptions returns before the lookup.
constexpr std::array<QStringView, presetCount> presetSpaces{u"", u"adobeRgb", u"proPhoto", u"srgb", u"srgb", u""};
constexpr std::array<std::int64_t, presetCount> presetEdges{0, 0, 0, 2048, 1350, 0};
constexpr std::array<QStringView, presetCount> presetDescriptions{
    u"High-quality JPEG at full resolution, in your default color space (Settings \u203A Export; sRGB unless you "
    u"changed it): small files for sharing and lab prints. Choose a TIFF to keep editing elsewhere.",
    u"16-bit TIFF in Adobe RGB (1998) at full resolution, for printing and editing.",
    u"16-bit TIFF in ProPhoto RGB at full resolution: the most color kept.",
    u"High-quality JPEG in sRGB, 2048 px long edge, for sharing and the web.",
    u"JPEG in sRGB, 1350 px long edge, sized for social feeds.",
    u"Your own combination.",
};

// Indexed by format code, as is formatExtensions. Its length is also the upper bound in
// knownFormat, so the two tables must grow together.
constexpr std::array<QStringView, 3> formatLabels{u"TIFF (16-bit)", u"JPEG", u"PNG (16-bit)"};
constexpr std::array<QStringView, 3> formatExtensions{u"tif", u"jpg", u"png"};

// namingLabel indexes this by the value of ExportNaming, so the order has to follow that enum.
constexpr std::array<QStringView, 3> namingLabels{u"Original name-positive", u"Original name",
                                                  u"Roll name_frame number"};

constexpr std::int64_t defaultFormat = ExportFormats::jpeg;
const QString defaultSpaceKey = u"srgb"_s;

bool knownFormat(std::int64_t code) {
    // The lower bound is needed too: -1 cast to std::size_t would be huge and make at() throw.
    return code >= 0 && code < std::int64_t(formatLabels.size());
}

std::size_t place(ExportPreset preset) {
    return static_cast<std::size_t>(preset);
}

// A whole number stored under `key`; nothing when absent or not a number.
std::optional<std::int64_t> storedInteger(const QSettings& defaults, QStringView key) {
    const QVariant value = defaults.value(key.toString());
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    // Going through text accepts a value stored as a number or as a string: " 2048 " gives 2048,
    // while "2048 px" fails and counts as absent.
    const qlonglong number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

template <class E>
E storedEnum(const QSettings& defaults, QStringView key, E fallback) {
    const QVariant value = defaults.value(key.toString());
    if (!value.isValid())
        return fallback;
    return fromStoredName<E>(value.toString()).value_or(fallback);
}

}  // namespace

std::optional<ExportPresetOptions> presetOptions(ExportPreset preset) {
    if (preset == ExportPreset::custom)
        return std::nullopt;
    const std::size_t at = place(preset);
    ExportPresetOptions options;
    options.format = presetFormats.at(at);
    if (!presetSpaces.at(at).isEmpty())
        options.space = presetSpaces.at(at).toString();
    options.longEdge = presetEdges.at(at);
    return options;
}

QString presetDescription(ExportPreset preset) {
    return presetDescriptions.at(place(preset)).toString();
}

namespace ExportFormats {

QString label(std::int64_t code) {
    return knownFormat(code) ? formatLabels.at(std::size_t(code)).toString() : QString();
}

QString extension(std::int64_t code) {
    return knownFormat(code) ? formatExtensions.at(std::size_t(code)).toString() : QString();
}

CorvelCore::ExportFormat requestFormat(std::int64_t code) {
    if (code == tiff)
        return CorvelCore::ExportFormat{CorvelCore::ExportFormat::Tiff16{}};
    if (code == png)
        return CorvelCore::ExportFormat{CorvelCore::ExportFormat::Png16{}};
    return CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{jpegQuality}};
}

}  // namespace ExportFormats

namespace ExportSizes {

QString label(std::int64_t size) {
    return size == 0 ? u"Original"_s : u"Long edge %1 px"_s.arg(size);
}

QString title(std::int64_t size) {
    return size == 0 ? u"Original size"_s : u"Long edge %1 px"_s.arg(size);
}

}  // namespace ExportSizes

namespace ExportSpaces {

QString name(QStringView key) {
    for (const Space& space : all)
        if (space.key == key)
            return space.name.toString();
    return {};
}

std::optional<CorvelCore::OutputSpace> output(QStringView key) {
    // Keys match exactly, including case: "srgb" is found, while "sRGB" is a display name and
    // gives nothing.
    for (const Space& space : all)
        if (space.key == key)
            return space.output;
    return std::nullopt;
}

}  // namespace ExportSpaces

QString namingLabel(ExportNaming naming) {
    return namingLabels.at(static_cast<std::size_t>(naming)).toString();
}

ExportPreset ExportChoices::preset() const {
    return storedEnum(defaults_, ExportKeys::preset, ExportPreset::full);
}

std::int64_t ExportChoices::format() const {
    const std::optional<std::int64_t> code = storedInteger(defaults_, ExportKeys::format);
    return code && knownFormat(*code) ? *code : defaultFormat;
}

QString ExportChoices::defaultSpace() const {
    const QVariant value = defaults_.value(ExportKeys::defaultSpace.toString());
    // The stored key is returned unchecked; space() deals with an unknown one.
    return value.isValid() ? value.toString() : defaultSpaceKey;
}

QString ExportChoices::customSpace() const {
    return defaults_.value(ExportKeys::customSpace.toString()).toString();
}

std::int64_t ExportChoices::size() const {
    const std::optional<std::int64_t> size = storedInteger(defaults_, ExportKeys::size);
    // The upper bound lets requestFor narrow to std::uint32_t without loss: 4294967296 would wrap
    // to 0.
    if (!size || *size < 0 || *size > std::int64_t(std::numeric_limits<std::uint32_t>::max()))
        return 0;
    return *size;
}

ExportNaming ExportChoices::naming() const {
    return storedEnum(defaults_, ExportKeys::naming, ExportNaming::positive);
}

bool ExportChoices::openFolder() const {
    return AppDefaults::boolValue(defaults_, ExportKeys::openFolder.toString(), true);
}

ExportFrames ExportChoices::lastFrames() const {
    return storedEnum(defaults_, ExportKeys::lastFrames, ExportFrames::current);
}

QString ExportChoices::spaceRaw() const {
    const ExportPreset current = preset();
    if (current == ExportPreset::custom) {
        const QString own = customSpace();
        return own.isEmpty() ? defaultSpace() : own;
    }
    // With "adobeRgb" as the default, Web still gives "srgb" from its table entry, while Full Size
    // gives "adobeRgb".
    const std::optional<ExportPresetOptions> options = presetOptions(current);
    return options && options->space ? *options->space : defaultSpace();
}

CorvelCore::OutputSpace ExportChoices::space() const {
    return ExportSpaces::output(spaceRaw()).value_or(CorvelCore::OutputSpace::srgb);
}

void ExportChoices::apply(ExportPreset chosen) {
    if (chosen == ExportPreset::custom) {
        // spaceRaw depends on the stored preset, so it is read before Custom is stored; coming
        // from Print this keeps "adobeRgb". When Custom is already active the copy is skipped, as
        // it would turn a default that merely applies into Custom's fixed choice.
        if (preset() != ExportPreset::custom)
            setCustomSpace(spaceRaw());
        defaults_.setValue(ExportKeys::preset.toString(), storedName(ExportPreset::custom));
        return;
    }
    // Dereferenced without a test because custom, the one preset without options, has returned
    // above. options.space is not stored: spaceRaw looks it up from the preset, whereas format()
    // and size() read the keys written here.
    const ExportPresetOptions options = *presetOptions(chosen);
    defaults_.setValue(ExportKeys::preset.toString(), storedName(chosen));
    setFormat(options.format);
    setSize(options.longEdge);
}

void ExportChoices::makeCustom() {
    if (preset() == ExportPreset::custom)
        return;
    // Must come before the preset changes, for once Custom is stored spaceRaw would return
    // Custom's older key.
    setCustomSpace(spaceRaw());
    defaults_.setValue(ExportKeys::preset.toString(), storedName(ExportPreset::custom));
}

void ExportChoices::setFormat(std::int64_t code) {
    defaults_.setValue(ExportKeys::format.toString(), qlonglong(code));
}

void ExportChoices::setSize(std::int64_t size) {
    defaults_.setValue(ExportKeys::size.toString(), qlonglong(size));
}

void ExportChoices::setCustomSpace(const QString& key) {
    defaults_.setValue(ExportKeys::customSpace.toString(), key);
}

void ExportChoices::setNaming(ExportNaming naming) {
    defaults_.setValue(ExportKeys::naming.toString(), storedName(naming));
}

void ExportChoices::setOpenFolder(bool open) {
    defaults_.setValue(ExportKeys::openFolder.toString(), open);
}

void ExportChoices::setLastFrames(ExportFrames frames) {
    defaults_.setValue(ExportKeys::lastFrames.toString(), storedName(frames));
}

void ExportChoices::chooseFormat(std::int64_t code) {
    // From Web, choosing PNG stores code 2, copies "srgb" to Custom's space and switches to
    // Custom; the size stays at the 2048 stored with Web.
    custom([&] { setFormat(code); });
}

void ExportChoices::chooseSize(std::int64_t size) {
    custom([&] { setSize(size); });
}

void ExportChoices::chooseSpace(const QString& key) {
    // The reverse of the order in `custom`: makeCustom writes the space in effect to the same key,
    // so coming from another preset it would overwrite the chosen key if it ran second.
    makeCustom();
    setCustomSpace(key);
}

ExportOptions ExportChoices::request(const QString& folder, ExportFrames frames) {
    setLastFrames(frames);
    return requestFor(folder, frames);
}

ExportOptions ExportChoices::requestFor(const QString& folder, ExportFrames frames) const {
    ExportOptions options;
    options.format = ExportFormats::requestFormat(format());
    options.space = space();
    // A size of 0 stands for the original, so longEdge then keeps the value ExportOptions starts
    // with.
    const std::int64_t edge = size();
    if (edge > 0)
        options.longEdge = static_cast<std::uint32_t>(edge);
    options.folder = folder;
    options.frames = frames;
    options.only = std::nullopt;
    options.naming = naming();
    options.openFolder = openFolder();
    return options;
}
