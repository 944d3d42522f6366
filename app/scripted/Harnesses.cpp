/*
 * Supplies one shared, constant empty table, built on the first call.
 */
#include "app/scripted/Harnesses.h"

const Harnesses& Harnesses::none() {
    static const Harnesses empty;
    return empty;
}
