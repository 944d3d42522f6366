/*
 * Decides, from a frame's conversion settings, what the inspector says about them and whether its
 * advanced values count as changed. The texts branch on film type and process version, and the
 * name, help and eyedropper texts for white balance share one version limit so that they agree on
 * when a slide or positive is treated as current. Nothing is stored or written back.
 */
#include "app/inspector/InspectorHelpers.h"

#include <QStringList>
#include <cmath>

#include "app/widgets/KeyTable.h"

using namespace Qt::StringLiterals;
using CorvelCore::BalanceMode;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace Inspector {

namespace {

// The process version from which the slide, positive and eyedropper texts
// speak of the current conversion.
constexpr std::uint32_t currentConversion = 3;

// The tolerance absorbs float rounding: a value 0.00005 away from the default counts as unchanged,
// one 0.0002 away as changed.
bool differs(float value, float standard) {
    return std::fabs(value - standard) > 0.0001F;
}

bool negativeLike(FilmType type) {
    return type == FilmType::colorNegative || type == FilmType::blackAndWhite;
}

}  // namespace

bool advancedChanged(const ConversionSettings& settings) {
    const ConversionSettings& standard = Frame::defaultSettings();
    // The balance counts for colour negatives alone; a slide or black-and-white frame with another
    // balance is not reported as changed because of it.
    if (settings.filmType == FilmType::colorNegative && settings.balance != standard.balance) return true;
    if (settings.autoExposure) return true;
    if (settings.filmType != FilmType::positive && differs(settings.analysisMargin, standard.analysisMargin))
        return true;
    return differs(settings.blackPercentile, standard.blackPercentile) ||
           differs(settings.whitePercentile, standard.whitePercentile);
}

QString frameList(std::span<const int> numbers) {
    if (numbers.empty()) return {};
    if (numbers.size() == 1) return u"Frame "_s + QString::number(numbers.front());
    QStringList leading;
    // Sizes 0 and 1 have returned above, so size() - 1 cannot wrap around and there is at least
    // one leading number. For 3, 5, 9 the leading part is "3, 5" and the last number follows
    // "and".
    for (const int number : numbers.first(numbers.size() - 1)) leading << QString::number(number);
    return u"Frames "_s + leading.join(u", "_s) + u" and "_s + QString::number(numbers.back());
}

// The version is only compared with 2, to add what changed for the oldest frames. Whether the
// frame is outdated at all is not checked here; a current one gets a text too, so the caller
// decides when the notice appears.
QString updateNote(const ConversionSettings& settings) {
    const QString opening = u"Made with an earlier conversion, so it keeps looking as it did."_s;
    const bool early = settings.processVersion < 2;
    const QString balances = early ? u" It also balances rolls and color more accurately."_s : QString();
    const QString closing = u" Updating may change this frame's look."_s;
    switch (settings.filmType) {
        case FilmType::colorNegative:
        case FilmType::blackAndWhite:
            return opening +
                   u" The current one crops to the picture inside the film border, removing the holder edge, and lets "
                   "blacks reach true black."_s +
                   balances + closing;
        case FilmType::slide:
            return opening + u" The current one keeps a slide's color as shot, with Auto balance as a choice."_s +
                   balances + closing;
        // Positives leave the switch for the two texts below, which differ by version: before 2
        // the look may change, from 2 on it is kept.
        case FilmType::positive:
            break;
    }
    if (early) return opening + u" The current one keeps colors more exactly."_s + closing;
    return opening + u" Updating keeps how it looks and lets the eyedropper balance it on a gray."_s;
}

QString whiteBalanceName(const ConversionSettings& settings) {
    // A picked neutral outranks film type and version, here and in whiteBalanceHelp.
    if (settings.neutralPoint) return u"Picked neutral"_s;
    switch (settings.filmType) {
        case FilmType::colorNegative:
        case FilmType::blackAndWhite:
            return u"Film border"_s;
        case FilmType::slide:
            // Before version 3 a slide reads "Auto balance" whatever its balance setting says;
            // from 3 on the setting decides.
            if (settings.balance == BalanceMode::autoLevels || settings.processVersion < currentConversion)
                return u"Auto balance"_s;
            return u"As shot"_s;
        case FilmType::positive:
            break;
    }
    return u"As scanned"_s;
}

QString whiteBalanceHelp(const ConversionSettings& settings) {
    if (settings.neutralPoint)
        return u"Balanced on the spot you picked with the eyedropper. Reset goes back to the automatic balance."_s;
    if (negativeLike(settings.filmType))
        return u"Balanced automatically from the film border. Use the eyedropper to balance on something that "
               "should be gray instead."_s;
    if (settings.filmType == FilmType::slide && settings.processVersion < currentConversion)
        return u"Each color is evened out, as the earlier conversion this frame was made with does. Update to the "
               "current conversion to keep the slide's own color (As shot) or to balance on a gray with the "
               "eyedropper."_s;
    return u"The picture's own color (Slide Color sets it for slides). Use the eyedropper to balance on something "
           "that should be gray instead."_s;
}

// Black and white is answered first, as no update would give it colour to balance. The version
// matters only for slides and positives; a colour negative gets the normal help at any version.
QString eyedropperHelp(const ConversionSettings& settings) {
    if (settings.filmType == FilmType::blackAndWhite) return u"Black and white has no color to balance."_s;
    if ((settings.filmType == FilmType::slide || settings.filmType == FilmType::positive) &&
        settings.processVersion < currentConversion)
        return u"On slides and positives the eyedropper needs the current conversion: click Update in Conversion "
               "first."_s;
    return u"Click this, then something in the photo that should be neutral gray (a gray card, a white wall, a "
           "road) to balance on it."_s;
}

QString undoesIt() {
    // The shortcut comes from the key table, so the help names the keys listed there.
    return KeyTable::text(u"undo") + u" undoes it."_s;
}

}  // namespace Inspector
