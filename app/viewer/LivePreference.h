// Switches in the application's defaults store that views follow live:
// every write through `write` is announced, so a view reading the same key
// (the viewer's "cropGrid" and "navigator") changes at once.
#pragma once

#include <QObject>
#include <QString>

class LivePreference : public QObject {
    Q_OBJECT

  public:
    // The one announcer of the process, made on first use.
    static LivePreference& shared();

    // The stored switch, or `fallback` when it was never written.
    static bool read(const QString& key, bool fallback);
    // Stores the switch and announces it.
    static void write(const QString& key, bool value);

  signals:
    void changed(const QString& key);
};
