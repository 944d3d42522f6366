/*
 * Holds the value definitions for metadata and export records; `OutputSpace` needs only
 * `enumInfo`.
 */
#include "client/records/Metadata.h"

#include "client/ValueImpl.h"

namespace CorvelCore {

CORVEL_CORE_DEFINE_VALUE(MetadataField)
CORVEL_CORE_DEFINE_VALUE(PhotoMetadata)
CORVEL_CORE_DEFINE_VALUE(ExportFormat)
CORVEL_CORE_DEFINE_VALUE(ExportMetadata)

}  // namespace CorvelCore
