/*
 * Puts together the texts of the grid's cells, empty views and label controls from plain values,
 * without reading the store or keeping state.
 */
#include "app/browser/GridTexts.h"

#include "app/viewer/ViewerText.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace GridTexts {

// Two digits at least, not at most: 7 gives "07", 120 stays "120".
QString number(int number) {
    return QString::asprintf("%02d", number);
}

QString rollCellHelp(const QString& fileName, const std::optional<QString>& from) {
    QString help = fileName;
    if (from) help += u"\nFrom the roll \u201C"_s + *from + u"\u201D"_s;
    return help + u"\nDouble-click to edit it. Right-click for rating, label, tags, rotation and more."_s;
}

// The cases go by rank: an offline hit shows its problem alone, or nothing if there is none, even
// when it is in the library.
QString hitCellHelp(bool offline, const std::optional<QString>& problem, bool inLibrary, const QString& fileName,
                    const QString& folderPath) {
    if (offline) return problem.value_or(QString());
    if (inLibrary) return fileName + u"\n"_s + folderPath;
    return folderPath + u"\nNot in your library yet. Rating, tagging or editing it adds its folder as a roll."_s;
}

QString warningsHelp(const std::vector<CorvelCore::AnalysisWarning>& warnings) {
    QStringList lines;
    for (CorvelCore::AnalysisWarning warning : warnings) lines << ViewerText::warningText(warning);
    return lines.join(u'\n');
}

// The roll's title comes first, then the path below the searched folder, then the folder's own
// name. With "/scans" searched, "/scans/2024/May" gives "2024 › May".
QString place(const std::optional<QString>& rollTitle, const QString& folderPath,
              const std::optional<QString>& searchedFolder) {
    if (rollTitle) return *rollTitle;
    const QString own = QFileInfo(folderPath).fileName();
    if (!searchedFolder) return own;
    const QString root = QDir::cleanPath(*searchedFolder);
    // The closing slash keeps "/scans2" from counting as inside "/scans"; the root "/" already has
    // one. The searched folder itself doesn't match either and shows its own name.
    const QString prefix = root.endsWith(u'/') ? root : root + u'/';
    if (!folderPath.startsWith(prefix)) return own;
    return folderPath.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts).join(u" \u203A "_s);
}

QString addInside(int count) {
    return u"Add %1 %2 Inside"_s.arg(count).arg(count == 1 ? u"Roll"_s : u"Rolls"_s);
}

QString foldersInside(int count, const QString& name) {
    if (count == 1)
        return u"1 folder inside \u201C%1\u201D holds scans. Add it as a roll to see the scans."_s.arg(name);
    // The name is filled in last, so a "%1" within a folder's name isn't taken for a place to
    // fill.
    return u"%1 folders inside \u201C%2\u201D hold scans. Add them as rolls to see the scans."_s.arg(count).arg(name);
}

QString noneMatches(int frames) {
    if (frames == 1) return u"None of the 1 frame here has the rating or label the filter asks for."_s;
    return u"None of the %1 frames here have the rating or label the filter asks for."_s.arg(frames);
}

QString labelTitle(const QString& labelName) {
    QString title = labelName;
    // The check before it matters: an empty name has no first character to change and is returned
    // empty.
    if (!title.isEmpty()) title[0] = title[0].toUpper();
    return title;
}

QString labelHelp(const std::optional<QString>& labelName) {
    if (!labelName) return u"Set a color label (or press 6\u20139)"_s;
    return labelTitle(*labelName) + u" label: click to change or remove it"_s;
}

QString labelAccessibleName(const std::optional<QString>& labelName) {
    if (!labelName) return u"Color label: none"_s;
    return labelTitle(*labelName) + u" label"_s;
}

}  // namespace GridTexts
