// What the window showed at the end of a screenshot run, from the files the
// run leaves beside its picture ("shot.viewer.png", "shot.thumbnail.png",
// "shot.screen.json"), judged against the truth of the made roll:
// - the viewer's after image is sharp for its picture area: its long edge is
//   the area's longer side in pixels, or the picture's own when that is
//   smaller, within the viewer's dead band of `edgeSlack` pixels (a render
//   for a collapsed area, or one at about half the area, is not);
// - it shows the current frame's photo (not a stale or another frame's);
// - the current frame's thumbnail is of thumbnail size and shows that photo;
// - with an exported file, the viewer's picture follows the export.
#pragma once

#include <QString>
#include <QStringList>

namespace ScreenCheck {

inline constexpr double edgeSlack = 64;
// The least long edge of a thumbnail made from a scan of the made rolls.
inline constexpr int leastThumbnailEdge = 180;

// Why the screen at the end of the run that wrote `screenshot` is wrong for
// the roll made in `roll`; empty when it is right. `exported`, when given,
// is the current frame's exported file.
QStringList problems(const QString& screenshot, const QString& roll, const QString& exported = {});

}  // namespace ScreenCheck
