/*
 * Maps a section's key to a function that copies that section's defaults into a frame's settings,
 * and to the matching help text. Nothing changes until the caller applies the returned function.
 */
#include "app/inspector/SectionReset.h"

#include "app/document/Frame.h"
#include "app/inspector/InspectorHelpers.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;

namespace Inspector {

std::optional<RollStore::SettingsChange> sectionReset(const QString& key) {
    const ConversionSettings& standard = Frame::defaultSettings();
    // Each returned function holds a reference to the defaults and reads them when applied, so
    // that object must outlive the function.
    if (key == u"levels")
        return [&standard](ConversionSettings& s) { s.adjustments.levels = standard.adjustments.levels; };
    if (key == u"curves")
        return [&standard](ConversionSettings& s) { s.adjustments.curves = standard.adjustments.curves; };
    if (key == u"hsl") return [&standard](ConversionSettings& s) { s.adjustments.hsl = standard.adjustments.hsl; };
    if (key == u"grading")
        return [&standard](ConversionSettings& s) { s.adjustments.grading = standard.adjustments.grading; };
    if (key == u"lens")
        return [&standard](ConversionSettings& s) {
            // The whole lens block is overwritten, so the flat field is moved out first and put
            // back afterwards; otherwise the default one would replace it.
            auto flatField = std::move(s.lens.flatField);
            s.lens = standard.lens;
            s.lens.flatField = std::move(flatField);
        };
    if (key == u"effects")
        return [&standard](ConversionSettings& s) {
            s.vignette = standard.vignette;
            s.grain = standard.grain;
        };
    return std::nullopt;
}

QString sectionResetHelp(const QString& key) {
    if (key == u"lens") return u"Puts this section back to its defaults; the roll's flat field stays. "_s + undoesIt();
    return u"Puts this section back to its defaults. "_s + undoesIt();
}

}  // namespace Inspector
