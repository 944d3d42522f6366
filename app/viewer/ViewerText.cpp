/*
 * Builds the viewer's wording from the values handed in and keeps no state. The result of
 * foldersWithScans() is what emptyRollSubtitle() takes, and warningsLine() joins what
 * warningText() gives for each warning. In the counts an empty optional means that counting is
 * still running.
 */
#include "app/viewer/ViewerText.h"

#include <QDir>
#include <QFileInfo>

#include "app/document/FolderPaths.h"
#include "app/document/FilmTypeName.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace ViewerText {

namespace {


QString quoted(const QString& name) {
    return u"\u201c"_s + name + u"\u201d"_s;
}

}  // namespace

QString frameDetails(const Frame& frame, const Roll& roll) {
    QStringList parts;
    parts << u"Frame %1 of %2"_s.arg(frame.number()).arg(roll.frames().size());
    if (roll.projectID() || roll.isResults())
        parts << u"from "_s + QFileInfo(frame.file()).dir().dirName();
    // A stock set on the roll wins; the folder's last path part is tried only without one, and
    // when that names no stock the part is left out together with its separator.
    if (roll.customStock()) {
        parts << *roll.customStock();
    } else if (const std::optional<std::string> stock =
                   CorvelCore::filmStockName(FolderPaths::lastComponent(roll.folder()).toStdString())) {
        parts << QString::fromStdString(*stock);
    }
    parts << (frame.unreadable() ? u"Can't be opened"_s : filmTypeName(roll.frameFilmType(frame)));
    return parts.join(u" \u00b7 "_s);
}

std::optional<int> foldersWithScans(const Roll& roll, std::optional<int> rollsInside,
                                    const std::vector<std::shared_ptr<Roll>>& rolls) {
    if (!rollsInside)
        return std::nullopt;
    // The closing slash limits the match to folders below this one: "/scans/a/" matches
    // "/scans/a/b" but neither "/scans/a" itself nor "/scans/ab".
    const QString prefix = FolderPaths::cleaned(roll.folder()) + u'/';
    int known = 0;
    for (const std::shared_ptr<Roll>& other : rolls)
        if (other && FolderPaths::cleaned(other->folder()).startsWith(prefix))
            ++known;
    return *rollsInside + known;
}

QString emptyRollSubtitle(std::optional<int> foldersWithScans) {
    if (!foldersWithScans)
        return {};
    const int n = *foldersWithScans;
    if (n <= 0)
        return u"No scans yet"_s;
    return QString::number(n) + (n == 1 ? u" roll"_s : u" rolls"_s) + u" inside"_s;
}

QString warningText(CorvelCore::AnalysisWarning warning) {
    // With no default case, a compiler that checks enum switches can point out a new warning that
    // has no text. A value outside the cases gets the empty string below.
    switch (warning) {
        case CorvelCore::AnalysisWarning::baseNearClipping:
            return u"Film border is near clipping \u2014 use a little less scan exposure"_s;
        case CorvelCore::AnalysisWarning::noFilmBorder:
            return u"No film border found \u2014 Analyze Roll to use the roll's border"_s;
        case CorvelCore::AnalysisWarning::bareLightDominant:
            return u"Bare light around the film may throw off the film base \u2014 mask the light, or Analyze Roll "
                   u"to use other frames' border"_s;
    }
    return {};
}

QString warningsLine(const std::vector<CorvelCore::AnalysisWarning>& warnings) {
    QStringList texts;
    for (CorvelCore::AnalysisWarning warning : warnings)
        texts << warningText(warning);
    return texts.join(u"  \u00b7  "_s);
}

QString emptyRollHeading(const QString& title, std::optional<int> n) {
    // A running count and a count of 0 both read "yet"; the heading changes to "itself" once at
    // least one folder is counted.
    if (n && *n >= 1)
        return u"No scans in "_s + quoted(title) + u" itself"_s;
    return u"No scans in "_s + quoted(title) + u" yet"_s;
}

QString emptyRollExplanation(int n) {
    // 1 gives "1 folder inside it holds scans. Add it as a roll to see the scans."; 3 gives "3
    // folders inside it hold scans. Add them as rolls to see the scans."
    const bool one = n == 1;
    return QString::number(n) + (one ? u" folder"_s : u" folders"_s) + u" inside it "_s +
           (one ? u"holds"_s : u"hold"_s) + u" scans. Add "_s + (one ? u"it"_s : u"them"_s) + u" as "_s +
           (one ? u"a roll"_s : u"rolls"_s) + u" to see the scans."_s;
}

QString addRollsTitle(int n) {
    return u"Add "_s + QString::number(n) + (n == 1 ? u" Roll"_s : u" Rolls"_s) + u" Inside"_s;
}

QString unreadableHeading(const Frame& frame) {
    return quoted(frame.fileName()) + u" can't be opened"_s;
}

}  // namespace ViewerText
