/*
 * Turns frames, roll measures, folder contents and export choices into text for the run's report.
 * Lines are assembled from smaller pieces: frame tags, quoted names, clip texts, and slope and
 * range texts in which "-" stands for a missing value. The folder listing reads the disk at each
 * call, so the same path can give another text after a rename or its undo.
 */
#include "app/scripted/ExportStepLines.h"

#include <algorithm>
#include <string>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/scripted/CNumbers.h"
#include "app/scripted/ReportLines.h"
#include "app/scripted/ReportPieces.h"

using namespace Qt::StringLiterals;

namespace {

QString truth(bool value) { return value ? u"true"_s : u"false"_s; }

// One character of a quoted name, escaped where it would end or break the
// quotes or the line.
void appendQuoted(QString& out, QChar c) {
    switch (c.unicode()) {
    case u'"': out += u"\\\""_s; return;
    case u'\\': out += u"\\\\"_s; return;
    case u'\n': out += u"\\n"_s; return;
    case u'\r': out += u"\\r"_s; return;
    case u'\t': out += u"\\t"_s; return;
    default: break;
    }
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
        out += QString::asprintf("\\u{%X}", unsigned(u));
    else
        out += c;
}

}  // namespace

namespace ExportStepLines {

ExportOptions exportRequest(const QString& folder) {
    return ExportOptions{.format = CorvelCore::ExportFormat{CorvelCore::ExportFormat::Jpeg{92}},
                         .space = CorvelCore::OutputSpace::srgb,
                         .longEdge = 2048,
                         .folder = folder,
                         .frames = ExportFrames::roll,
                         .only = std::nullopt,
                         .naming = ExportNaming::rollFrame,
                         .openFolder = false};
}

QString orientationTag(const Frame& frame) {
    const CorvelCore::Orientation& o = frame.settings().orientation;
    QString tag = frame.fileName() + u'=' + QString::number(o.quarterTurns);
    if (o.flipHorizontal)
        tag += u'h';
    if (!frame.settingsConfirmed())
        tag += u'?';
    return tag;
}

QString orientationsLine(const Roll* roll) {
    QStringList tags;
    if (roll)
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            tags << orientationTag(*frame);
    // The tags carry file names as they are, so the finished line is escaped once here.
    return ReportLines::oneLine(u"EXPORT orientations: "_s + tags.join(u' '));
}

QString quotedNames(const QStringList& files) {
    QString out = u"["_s;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0)
            out += u", "_s;
        out += u'"';
        // Only the last path component is quoted: /scans/b"c.tif gives "b\"c.tif".
        for (const QChar c : QFileInfo(files[i]).fileName())
            appendQuoted(out, c);
        out += u'"';
    }
    return out + u']';
}

QString buttonsLine(bool retry, const QStringList& unreadable) {
    QString line = u"EXPORT buttons: "_s;
    if (retry)
        line += u"Choose Another Folder\u2026 "_s;
    if (!unreadable.isEmpty())
        line += u"Show Scan in File Manager ("_s + quotedNames(unreadable) + u") "_s;
    // Each optional button brings its own trailing blank, so "OK" is set off properly after none,
    // one or both.
    return line + u"OK"_s;
}

QString folderEntries(const QString& folder) {
    // `Hidden` and `System` bring in dot files and special entries such as broken links, which
    // would otherwise be missing. The order is left open because the sort below sets it,
    // independent of the locale.
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // UTF-8 bytes sort as the code points do.
    std::vector<std::pair<std::string, QString>> keyed;
    keyed.reserve(names.size());
    for (const QString& name : names)
        keyed.emplace_back(name.toStdString(), name);
    // Comparing the QStrings themselves would go by UTF-16 units and put U+1F600, stored as 0xD83D
    // 0xDE00, before U+FF01. In UTF-8 they begin with 0xF0 and 0xEF, which gives code point order.
    std::ranges::sort(keyed);
    QStringList sorted;
    for (auto& [key, name] : keyed)
        sorted << std::move(name);
    // The names are not escaped here; `renameTo` passes the whole line through
    // `ReportLines::oneLine` when it prints it.
    return sorted.join(u' ');
}

QString frameKeys(const Roll& roll) {
    QStringList keys;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        keys << ReportPieces::frameKey(*frame);
    return keys.join(u' ');
}

QString colorLockLine(bool asked, bool locked) {
    return u"ROLL color lock set "_s + truth(asked) + u": color locked "_s + truth(locked);
}

QString mixedBasesLine(std::span<const int> differing) {
    // The closing word fits the caller, which answers the question with true right after printing
    // this line.
    return u"ROLL mixed bases: "_s + Inspector::frameList(differing) + u" differ; locking"_s;
}

QString clipsLine(const std::vector<RollReport::ContrastClip>& clips, double seconds) {
    QStringList texts;
    for (const RollReport::ContrastClip& clip : clips)
        texts << ReportPieces::clipText(clip);
    // Without clips the brackets stay empty, as in "ROLL contrast clips []; analyzed in 2.5
    // seconds".
    return u"ROLL contrast clips ["_s + texts.join(u", "_s) + u"]; analyzed in "_s + CNumbers::shortest(seconds) +
           u" seconds"_s;
}

QString slopesText(const std::optional<CorvelCore::Rgb>& slopes) {
    if (!slopes)
        return u"-"_s;
    return CNumbers::format("%.3f %.3f %.3f", double(slopes->r), double(slopes->g), double(slopes->b));
}

QString rangeText(const std::optional<float>& range) {
    // The test is for presence, not for the value: a range of zero prints as "0.000" and only a
    // missing one as "-".
    return range ? CNumbers::format("%.3f", double(*range)) : u"-"_s;
}

QString slopesLine(const std::optional<CorvelCore::Rgb>& slopes, const std::optional<float>& range, bool colorLocked,
                   bool contrastLocked) {
    return u"ROLL slopes "_s + slopesText(slopes) + u" range "_s + rangeText(range) + u" color locked "_s +
           truth(colorLocked) + u" contrast locked "_s + truth(contrastLocked);
}

QString measuresLine(const std::optional<CorvelCore::Rgb>& slopes, const std::optional<float>& range,
                     bool colorLocked, bool contrastLocked) {
    return u"ROLL measures slopes "_s + slopesText(slopes) + u" range "_s + rangeText(range) + u"; color locked "_s +
           truth(colorLocked) + u", contrast locked "_s + truth(contrastLocked);
}

}  // namespace ExportStepLines
