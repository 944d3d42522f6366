// A small copy of one frame (about 400 pixels on its long edge), made by
// `Scan::clipProbe` for given settings, for measuring how much of the frame
// a change of settings clips without keeping the scan open. It does not
// depend on the scan it came from.
#pragma once

#include "client/EngineObject.h"
#include "client/records/Settings.h"

namespace CorvelCore {

class ClipProbe : public EngineObject<ObjectKind::ClipProbe> {
  public:
    using EngineObject::EngineObject;

    // The share, 0 to 1, of the probe's pixels with some channel at white
    // when converted with these settings; a few milliseconds.
    float whiteShare(const ConversionSettings& settings) const;
};

}  // namespace CorvelCore
