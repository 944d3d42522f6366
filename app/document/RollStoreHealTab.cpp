#include "app/document/RollStore.h"

void RollStore::clearMarks() {
    clearDustCandidates();
}
