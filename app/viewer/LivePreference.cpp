/*
 * Reads and writes boolean defaults and signals each write.
 */
#include "app/viewer/LivePreference.h"

#include <QSettings>

#include "app/services/AppDefaults.h"

LivePreference& LivePreference::shared() {
    static LivePreference announcer;
    return announcer;
}

bool LivePreference::read(const QString& key, bool fallback) {
    return AppDefaults::boolValue(AppDefaults::store(), key, fallback);
}

void LivePreference::write(const QString& key, bool value) {
    // Stored before the signal, so a listener that reads the key in its slot gets the new value.
    AppDefaults::store().setValue(key, value);
    emit shared().changed(key);
}
