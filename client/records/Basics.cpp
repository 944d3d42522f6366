/*
 * Holds the value definitions of the point and channel records.
 */
#include "client/records/Basics.h"

#include "client/ValueImpl.h"

namespace CorvelCore {

CORVEL_CORE_DEFINE_VALUE(Point)
CORVEL_CORE_DEFINE_VALUE(Rgb)

}  // namespace CorvelCore
