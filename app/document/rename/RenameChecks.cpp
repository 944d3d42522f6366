/*
 * Decides whether a rename plan may go ahead: the checks run in a fixed order and the first that
 * fails gives the sentence for the user, while no value means no objection. The state of the roll
 * and folder comes first, then the names themselves, then clashes among the planned names, the
 * file moves and the folder's entries.
 */
#include "app/document/rename/RenameChecks.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Rename {

namespace {

QString quoted(const QString& name) {
    return u"\u201C"_s + name + u"\u201D"_s;
}

// What names are compared by: letter case and Unicode form ignored, as a
// volume that ignores them would.
QString keyOf(const QString& name) {
    // "Scan.TIF" and "scan.tif" share the key "scan.tif", and an accented letter matches its form
    // as letter plus combining accent.
    return name.normalized(QString::NormalizationForm_C).toLower();
}

bool cannotBeFileName(const QString& name) {
    return name.contains(u'/') || name.contains(u':') || name.startsWith(u'.');
}

}  // namespace

std::optional<QString> problem(const RenamePlan& plan, bool rollOpen, const RenameFolderFacts& folder,
                               const std::optional<QString>& catalogProblem) {
    if (!rollOpen || plan.empty()) return u"No frames to rename."_s;
    if (folder.onCard)
        return u"These scans are on a camera card or removable drive. Copy them to this computer first, then rename "
               u"the copies."_s;
    if (folder.readOnly) return folder.readOnly;
    if (catalogProblem) return catalogProblem;
    // front() needs the check for an empty plan above to stay ahead of it.
    if (plan.front().name.startsWith(u'_')) return u"Type a name."_s;
    for (const RenamePlanItem& item : plan)
        if (cannotBeFileName(item.name))
            return quoted(item.name) + u" can't be a file name (no / or : and no leading dot)."_s;

    // Compared exactly, not by key, so changing only the letter case counts as a change.
    const bool unchanged = std::all_of(plan.begin(), plan.end(),
                                       [](const RenamePlanItem& item) { return item.frame->fileName() == item.name; });
    if (unchanged) return u"The names are already like this."_s;

    QSet<QString> planned;
    for (const RenamePlanItem& item : plan) {
        const QString key = keyOf(item.name);
        if (planned.contains(key)) return u"Two frames would both be named "_s + quoted(item.name) + u'.';
        planned.insert(key);
    }

    // Clashes are checked again on the moves, since these are worked out from the folder's names
    // as well as the plan.
    const FileMoves moves = withCompanions(changes(plan), QSet<QString>(folder.names.begin(), folder.names.end()));
    QSet<QString> sources;
    QSet<QString> destinations;
    for (const FileMove& move : moves) {
        const QString key = keyOf(move.to);
        if (destinations.contains(key)) return u"Two files would both be named "_s + quoted(move.to) + u'.';
        destinations.insert(key);
        sources.insert(keyOf(move.from));
    }
    for (const QString& entry : folder.names) {
        const QString key = keyOf(entry);
        // A taken name is fine when its holder moves too. With 1.tif to 2.tif and 2.tif to 3.tif,
        // the existing 2.tif is also a source and passes, but an existing 3.tif is refused. A
        // change of case alone passes likewise, its key being in both sets.
        if (destinations.contains(key) && !sources.contains(key))
            return quoted(entry) + u" is already in the folder."_s;
    }
    return std::nullopt;
}

}  // namespace Rename
