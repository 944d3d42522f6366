// The report lines of the roll-list, level and dust steps of a scripted run,
// and the small value rules those steps apply to their options. Each reads
// what it is given and nothing else; texts that come from disk or from the
// user (titles, places, subtitles, notices) are made fit for one line.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "client/records/Spots.h"

class Roll;
struct RollDate;

namespace ViewerStepLines {

// "ADDED 2 rolls; rolls 5; notice: Added 2 rolls." ("none" without notice).
QString addedLine(int added, std::size_t rolls, const std::optional<QString>& notice);

// The roll's title in the roll list: its own title, else its folder's name.
QString rollTitle(const Roll& roll);

// The date's label as the ROLL line prints it: "Jul 2025" in English
// whatever the machine's language, or the year alone without a month.
QString dateLabel(const RollDate& date);

// "ROLL <title> | <place or -> | <subtitle> | date <xmp or none> (<label or
// none>)"; `places` is keyed by roll folder.
QString rollLine(const Roll& roll, const QHash<QString, QString>& places);

// "ROLL LIST 3 rolls, a redraw: rolls shown + places <a>; every row's two
// lines <b>; 50 runs".
QString rollListLine(std::size_t rolls, const QString& shownAndPlaces, const QString& rowLines);

// "LEVEL straighten = -2.5", or "... = nan" without a frame.
QString levelLine(std::optional<float> straighten);

// "DUST 7 marked".
QString marksLine(std::size_t marks);
// "DUST Sensitivity 35.0: Find Again offered" (or "not offered").
QString sensitivityLine(float sensitivity, bool offered);
// "DUST healed 5: 5 filled, 0 with outlines": all spots, the filled ones and
// those with an outline.
QString healedLine(const std::vector<CorvelCore::Spot>& spots);

// The four numbers of a level line when all of them are finite.
bool levelUsable(const std::vector<double>& numbers);

// The store's index of the spot a scripted run names counting from 1;
// nothing when n - 1 is not an index the store can hold.
std::optional<int> spotIndex(std::int64_t n);

// A zoom factor the viewer can show: zero, negative and non-finite factors
// give nothing, the rest is kept within the viewer's magnifications.
std::optional<double> zoomFactor(double factor);

}  // namespace ViewerStepLines
