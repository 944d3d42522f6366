// A small copy of one frame, made by a scan, for measuring clipping.
#pragma once

#include "client/EngineObject.h"

namespace CorvelCore {

class ClipProbe : public EngineObject<ObjectKind::ClipProbe> {
  public:
    using EngineObject::EngineObject;
};

}  // namespace CorvelCore
