// Group 5 of the self check: new frames on the current conversion process,
// cropping to the picture inside the holder's edge, a slide's Auto balance,
// Apply Crop, Paste Settings… with only Tone, Sync Settings… without Color,
// and the Sync sheet's remembered choice. The holder-edge measurement it
// judges first is started at the end of the stepping checks. Frames 0 to 2
// and the remembered-choice keys are put back as the group found them.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "app/scripted/RunTask.h"
#include "app/selfcheck/SelfCheckRun.h"
#include "client/records/Settings.h"

class ImageEngine;
class Roll;

namespace ConversionDefaultChecks {

// A negative the measurement opens: its scan and a copy of its settings.
struct HolderEdgePick {
    QString file;
    CorvelCore::ConversionSettings settings{};
};

// At most this many negatives are opened.
inline constexpr std::size_t mostHolderEdgePicks = 4;

// The roll's first colour or black-and-white negatives, at most four.
std::vector<HolderEdgePick> holderEdgePicks(const Roll& roll);

// Each pick in turn, opened at half size: the crop its settings give at the
// current process and at process 2, from the picture area found inside the
// holder's edge. The first pick that gives both wins; a pick that can't be
// opened, has no picture area or gets no crop is passed over. Blocks; off
// the GUI thread.
std::optional<HolderEdgeMeasure::Crops> measureHolderEdge(const ImageEngine& engine,
                                                          const std::vector<HolderEdgePick>& picks);

// The measurement over the roll under test, on the store's viewer lane; the
// run waits for it without blocking.
RunTask<HolderEdgeMeasure> measureHolderEdges(SelfCheckRun& run);

// The current crop lies strictly inside the process-2 crop on one edge or
// more.
bool cropInside(const HolderEdgeMeasure::Crops& crops);

// "new frames are on process <n> and crop to the picture inside the rebate
// (<file>)", or "(no negative with a holder edge)" without a result.
QString processCheckName(const HolderEdgeMeasure& measure);

}  // namespace ConversionDefaultChecks

RunTask<> conversionDefaultChecks(SelfCheckRun& run);
