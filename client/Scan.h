// One opened scan file as the application holds it.
#pragma once

#include "client/EngineObject.h"

namespace CorvelCore {

class Scan : public EngineObject<ObjectKind::Scan> {
  public:
    using EngineObject::EngineObject;
};

}  // namespace CorvelCore
