// The watched folder as the user chose it, kept in the defaults store: its
// path under "watchFolder" with the access that reopens it, and whether
// watching starts when the application opens ("watchOnLaunch").
//
// The Settings window, the capture panel and the watch read and write these
// keys here and nowhere else. Every write is announced to every reader of
// the same store, so a folder chosen in one place shows in the others at
// once, and the watch follows it.
//
// Main thread only.
#pragma once

#include <optional>

#include <QObject>
#include <QString>

class QSettings;

class WatchSetting : public QObject {
    Q_OBJECT

  public:
    explicit WatchSetting(QSettings& defaults, QObject* parent = nullptr);
    ~WatchSetting() override;

    // The stored path; empty when no folder was chosen.
    QString folder() const;
    // The folder through the access kept for it; none when none was kept or
    // it isn't there now.
    std::optional<QString> reopened() const;
    bool onLaunch() const;

    // Stores the folder's path and the access that reopens it.
    void setFolder(const QString& folder);
    void setOnLaunch(bool on);

  signals:
    // The folder or the launch switch was written, here or by another reader
    // of the same store.
    void changed();

  private:
    void announce();

    QSettings& defaults_;
};
