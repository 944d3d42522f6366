/*
 * Holds the value definitions for Looks, presets and smart folders with rules.
 */
#include "client/records/Looks.h"

#include "client/ValueImpl.h"

namespace CorvelCore {

CORVEL_CORE_DEFINE_VALUE(Look)
CORVEL_CORE_DEFINE_VALUE(Preset)
CORVEL_CORE_DEFINE_VALUE(SmartRule)
CORVEL_CORE_DEFINE_VALUE(SmartFolder)

}  // namespace CorvelCore
