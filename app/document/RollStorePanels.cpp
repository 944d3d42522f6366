// The store's settings update for the adjustment panels' named actions.
#include "app/document/RollStore.h"

bool RollStore::updateAsOwnStep(const SettingsChange& change, const QString& name) {
    endUndoBurst();
    if (!update(change))
        return false;
    nameUndoStep(name);
    return true;
}
