/*
 * Applies the value-defining macro to each record declared in Spots.h.
 */
#include "client/records/Spots.h"

#include "client/ValueImpl.h"

namespace CorvelCore {

CORVEL_CORE_DEFINE_VALUE(SpotMask)
CORVEL_CORE_DEFINE_VALUE(Spot)
CORVEL_CORE_DEFINE_VALUE(DustCandidate)

}  // namespace CorvelCore
