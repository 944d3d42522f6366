/*
 * Walks the catalogue's saved states from oldest to newest, handing each state on as the next
 * one's starting point, and turns them into versions. A version thus holds both ends of its edit,
 * from which lines() words the difference and sameKind() decides whether two neighbours may merge.
 * Dropping and merging come first, then numbering, then the turn to newest first.
 */
#include "app/document/Revision.h"

#include <algorithm>
#include <ranges>

#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> text(const std::optional<std::string>& value) {
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

QStringList changeLabels(const Revision& revision) {
    QStringList labels;
    for (const CorvelCore::SettingsChange& change : revision.changes)
        labels << QString::fromStdString(change.label);
    return labels;
}

bool ratingChanged(const Revision& revision) {
    return revision.rating != revision.beforeRating;
}

bool labelChanged(const Revision& revision) {
    return revision.label != revision.beforeLabel;
}

}  // namespace

QStringList Revision::lines() const {
    QStringList result;
    for (const CorvelCore::SettingsChange& change : changes) {
        const QString control = QString::fromStdString(change.label);
        if (change.before.empty() && change.after.empty())
            result << control;
        else
            result << control + u": "_s + QString::fromStdString(change.before) + u" \u2192 "_s +
                          QString::fromStdString(change.after);
    }
    // A negative rating gives no stars, since the count is held at 0 or above.
    if (rating != beforeRating)
        result << (rating == 0 ? u"Rating cleared"_s : u"Rating: "_s + QString(std::max(rating, 0), QChar(0x2605)));
    if (label && label != beforeLabel)
        result << u"Label: "_s + *label;
    else if (!label && beforeLabel)
        result << u"Label cleared"_s;
    return result;
}

bool Revision::sameKind(const Revision& other) const {
    // Only the labels are compared, not the values: exposure 0 to 1 and exposure 1 to 2 are the
    // same kind.
    return changeLabels(*this) == changeLabels(other) && ratingChanged(*this) == ratingChanged(other) &&
           labelChanged(*this) == labelChanged(other);
}

std::vector<Revision> revisionsOf(const std::vector<CorvelCore::HistoryEntry>& history) {
    std::vector<Revision> versions;
    // What was in force before the oldest entry: the automatic settings.
    std::optional<std::string> previousJson;
    int previousRating = 0;
    std::optional<QString> previousLabel;
    for (const CorvelCore::HistoryEntry& entry : history | std::views::reverse) {
        Revision version;
        version.entryID = entry.id;
        version.name = text(entry.name);
        version.at = QDateTime::fromMSecsSinceEpoch(entry.at, Qt::UTC);
        version.beforeJson = previousJson;
        version.beforeRating = previousRating;
        version.beforeLabel = previousLabel;
        version.json = entry.settingsJson;
        version.rating = entry.rating;
        version.label = text(entry.label);
        version.changes = CorvelCore::settingsChanges(version.beforeJson, version.json);

        // Carried on before the entry can be dropped or merged, so the next one is compared with
        // the save directly before it.
        previousJson = entry.settingsJson;
        previousRating = entry.rating;
        previousLabel = version.label;

        // A name alone keeps an entry, even when nothing else changed.
        const bool kept = !version.changes.empty() || ratingChanged(version) || labelChanged(version) ||
                          version.name.has_value();
        if (!kept)
            continue;
        if (!versions.empty()) {
            Revision& last = versions.back();
            // The gap runs from the last merged save, so saves at 0, 50 and 100 seconds become one
            // version. A gap of exactly 60 seconds starts a new one.
            if (!version.name && !last.name && last.at.msecsTo(version.at) < revisionMergeMilliseconds &&
                version.sameKind(last)) {
                // The before fields stay as they are and the changes are worked out again across
                // the whole burst: 0 to 1 and then 1 to 2 reads as 0 to 2.
                last.entryID = version.entryID;
                last.at = version.at;
                last.json = version.json;
                last.rating = version.rating;
                last.label = version.label;
                last.changes = CorvelCore::settingsChanges(last.beforeJson, last.json);
                continue;
            }
        }
        versions.push_back(std::move(version));
    }
    // Numbered after merging so that no number is missing, and before the reversal so that the
    // oldest gets 1.
    for (std::size_t i = 0; i < versions.size(); ++i)
        versions[i].number = static_cast<int>(i) + 1;
    std::ranges::reverse(versions);
    return versions;
}
