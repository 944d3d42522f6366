// The Heal tab's numbers and texts that depend only on values: the spot
// units (sizes in scan pixels, stored as fractions of the scan's long edge;
// feather and opacity on 0–100 scales, stored as fractions, a feather of
// exactly 50 stored as none) and the counted phrases of the likely-dust
// section and the spot list.
#pragma once

#include <QString>
#include <optional>

#include "client/records/Analysis.h"
#include "client/records/Spots.h"

namespace HealText {

// The larger of the scan's pixel width and height; 1 while it isn't known.
float longEdge(const std::optional<CorvelCore::ScanInfo>& info);

// A spot's feather as shown (none: 50) and as stored from a shown value.
float shownFeather(const std::optional<float>& feather);
std::optional<float> storedFeather(float shown);

// A count rounded to the nearest whole number, halves away from zero.
long long whole(double value);

// "{n} likely speck(s) marked".
QString marksHeader(int marks);
// "Heal {n} Marked Spot(s)".
QString healMarksTitle(int marks);
// The note shown when the search stopped at its cap.
QString capNote(int cap);
// "Marked at Sensitivity {a}. Find Again marks at {b} instead."
QString markedAtNote(float markedAt, float sensitivity);

// "Spots ({s})", or "Spots ({s} healed, {m} marked)" with marks.
QString spotsTitle(int spots, int marks);
// "{n} more marked on the photo."
QString moreMarked(int more);
// "Heal · 24 px", "Clone stroke · 9 px": the kind, the stroke mark and the
// radius in scan pixels.
QString spotDetail(const CorvelCore::Spot& spot, float longEdge);
// The spot editor's hint.
QString spotHint(bool fill);
// The spot editor's Radius help: a stroke's half width, else a radius.
QString spotRadiusHelp(const CorvelCore::Spot& spot);

}  // namespace HealText
