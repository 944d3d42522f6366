// Group 4 of the self check: fast stepping, the Before image after the After
// view, the view kept from frame to frame, the split's divider, undo after
// Rename and a failed catalogue write, and Auto Convert; ends waiting for the
// holder-edge measurement the next group judges first. Frame 0 is put back
// as the group found it, in the store and in the catalogue.
#pragma once

#include <functional>
#include <optional>

#include <QRectF>
#include <QString>

#include "app/scripted/RunTask.h"

class RollStore;
class SelfCheckRun;

namespace SteppingChecks {

// How the viewer puts the split's divider over the fitted photo, and which
// split a drag to a point gives.
struct DividerMapping {
    // The divider's x for a split fraction.
    std::function<double(double split, const QRectF& photo)> lineAt;
    // The split fraction of a drag to x.
    std::function<double(double x, const QRectF& photo)> splitAt;
};

// The viewer's own mapping.
DividerMapping viewerDivider();

// The photo as the viewer fits an image of the store's After size (3:2 when
// there is none) into a window's picture area.
QRectF shownPhoto(const RollStore& store);

// At split 0 and 1 the divider stands on the photo's left and right edges,
// and drags to those edges give 0 and 1.
bool dividerReachesEdges(const DividerMapping& mapping, const QRectF& photo);

// The catalogue write that fails as on a full disk, and the banner's words
// that must show.
inline constexpr char16_t failedWriteName[] = u"save a self-test change";
inline constexpr char16_t failedWriteStart[] = u"Couldn't save a self-test change";
inline constexpr char16_t diskFullAdvice[] = u"Free some space";

// Empties the banner, runs a catalogue write that fails with "no space left
// on device" and gives what the banner then shows; the banner (and the item
// it reveals) is put back afterwards.
std::optional<QString> failedWriteBanner(RollStore& store);
// The banner begins with the failed change and gives the disk-full advice.
bool tellsDiskFull(const std::optional<QString>& banner);

}  // namespace SteppingChecks

RunTask<> steppingChecks(SelfCheckRun& run);
