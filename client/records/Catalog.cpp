/*
 * Holds the value definitions of the catalogue, folder index and history records.
 */
#include "client/records/Catalog.h"

#include "client/ValueImpl.h"

namespace CorvelCore {

// A record needs both its line here and its `CORVEL_CORE_VALUE` line; `EditMark`, an enumeration,
// has neither.
CORVEL_CORE_DEFINE_VALUE(RollRecord)
CORVEL_CORE_DEFINE_VALUE(ImageRecord)
CORVEL_CORE_DEFINE_VALUE(FoundImage)
CORVEL_CORE_DEFINE_VALUE(HistoryEntry)
CORVEL_CORE_DEFINE_VALUE(ProjectRecord)
CORVEL_CORE_DEFINE_VALUE(TagCount)
CORVEL_CORE_DEFINE_VALUE(ImageTags)
CORVEL_CORE_DEFINE_VALUE(ImageRename)
CORVEL_CORE_DEFINE_VALUE(ImportedEdits)
CORVEL_CORE_DEFINE_VALUE(IndexRefresh)
CORVEL_CORE_DEFINE_VALUE(Calibration)
CORVEL_CORE_DEFINE_VALUE(SettingsChange)

}  // namespace CorvelCore
