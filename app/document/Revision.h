// One version of a frame as the History panel lists it, and how the list is
// made from the catalogue's raw history: saves that changed nothing are left
// out, quick bursts of the same kind of edit become one version, and the
// versions are numbered from the oldest.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "client/records/Catalog.h"

struct Revision {
    // The catalogue history entry the version ends with.
    std::string entryID;
    // The user's name for it; merged versions are never named.
    std::optional<QString> name;
    // 1 for the oldest version, counting up.
    int number = 0;
    // When its (last) state was saved.
    QDateTime at;
    // The settings JSON, rating and label in force before the version and
    // after it; no JSON before the first save (the automatic settings).
    std::optional<std::string> beforeJson;
    std::optional<std::string> json;
    int beforeRating = 0;
    int rating = 0;
    std::optional<QString> beforeLabel;
    std::optional<QString> label;
    // The controls that differ between the two settings, in inspector order.
    std::vector<CorvelCore::SettingsChange> changes;

    // What changed, one line each: "{label}: {before} → {after}" per change
    // (the label alone when both texts are empty), then the rating
    // ("Rating: ★★★" or "Rating cleared") and the colour label ("Label:
    // {name}" or "Label cleared") when they changed.
    QStringList lines() const;
    // The same kind of edit: the same change labels in order, and the rating
    // and the colour label each changed by both or by neither.
    bool sameKind(const Revision& other) const;
};

// Versions within this time of the previous one merge when they are of the
// same kind and unnamed.
inline constexpr qint64 revisionMergeMilliseconds = 60'000;

// The versions of a history given newest first (as the catalogue returns
// it), newest first.
std::vector<Revision> revisionsOf(const std::vector<CorvelCore::HistoryEntry>& history);
