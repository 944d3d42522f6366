// The watched folder: a folder another program (a flatbed's software, a
// tethering program) saves scans into. New and rewritten scan files are
// queued, left until they stop changing for a second, a camera JPEG with a
// RAW file of the same name beside it is left out, each file is proven to
// decode, and then it is handed on, one at a time, in file-name order. Files
// added while the application was closed are set apart until the user
// answers about them.
//
// Everything runs on the GUI thread; only the decode test runs on a lane.
// The pump's waits go through the given clock, so tests drive it by hand.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/camera/WatchSetting.h"
#include "app/services/Clock.h"

class FolderEvents;
class ImageEngine;
class Jobs;
class QSettings;

class FolderWatch : public QObject {
    Q_OBJECT

  public:
    // Hands an accepted file on; calls `done` when it is taken (the next
    // file waits for it).
    using Receiver = std::function<void(const QString& file, std::function<void()> done)>;
    // When a file was added to its folder; absent when it can't be told.
    using AddedDate = std::function<std::optional<QDateTime>(const QString& file)>;

    struct Services {
        Clock& clock;
        Jobs& jobs;
        ImageEngine& engine;  // the decode test
        QSettings& defaults;
    };

    // `status` receives every message of the watch.
    FolderWatch(Services services, std::function<void(const QString&)> status, QObject* parent = nullptr);
    ~FolderWatch() override;

    // Starts watching `folder`, replacing any earlier watch. `remember` keeps
    // the choice for the next launch (after a successful start only);
    // `resume` sets apart the files added since the folder was last seen.
    void watch(const QString& folder, bool remember, bool resume);
    // Stops the events and the pump and forgets the queued files.
    void stopWatching();
    // The answer about `arrivedWhileClosed`: import them, or take them as seen.
    void takeArrived(bool take);
    // Files of `folder` renamed by the application: not new arrivals.
    void markSeen(const QStringList& names, const QString& folder);
    // At launch: watches again the folder kept with "watchOnLaunch", setting
    // apart what arrived since it was last seen; otherwise only shows the
    // folder last chosen.
    void resume();

    // The chosen folder as stored. The watch follows it: a folder chosen
    // elsewhere (the Settings window) is shown at once and, while a watch
    // runs, watched instead of the old one.
    WatchSetting& setting() { return setting_; }

    // The folder shown as watched (kept after a stop or a failed start).
    const std::optional<QString>& watchFolder() const { return watchFolder_; }
    void setWatchFolder(const std::optional<QString>& folder);
    bool watching() const { return watching_; }
    const QStringList& arrivedWhileClosed() const { return arrived_; }

    void setReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    // Tests: file systems without a usable added date get one from here.
    void setAddedDate(AddedDate added) { addedDate_ = std::move(added); }

    // The scan files directly in the folder (links resolved), in listing
    // order; hidden names and subfolders left out.
    static QStringList scans(const QString& folder);
    // A RAW file with the same base name as `name` (any letter case) is
    // among `names`.
    static bool hasRawTwin(const QString& name, const QStringList& names);
    // "{size}|{modification time in seconds}"; empty with size -1 when the
    // file can't be read.
    static std::pair<QString, qint64> signatureAndSize(const QString& file);
    // The folder's added date of the file: its status-change time, else its
    // birth time, else its modification time.
    static std::optional<QDateTime> addedDate(const QString& file);
    // Sorts paths by file name as people read numbers (2 before 10).
    static void sortByName(QStringList& files);

    // Seconds a file must stay unchanged before it is tested, the pump's
    // interval, and how long a file may keep failing the test.
    static constexpr Clock::Duration settleTime{1000};
    static constexpr Clock::Duration pumpInterval{500};
    static constexpr Clock::Duration giveUpAfter{10000};
    static constexpr Clock::Duration recheckAfter{1000};

  signals:
    void watchFolderChanged();
    void watchingChanged();
    void arrivedWhileClosedChanged();

  private:
    struct Pending {
        QString signature;
        qint64 size = 0;
        std::optional<Clock::Duration> since;  // none: the distant past
    };
    struct Pass;

    bool attach(const QString& folder);
    void folderChanged();
    void folderMoved();
    // A second after the folder moved: watch it again if it is back.
    void recheck(const QString& folder);
    void pumpPending();
    void runPass(int pump);
    void nextDue(const std::shared_ptr<Pass>& pass);
    void tested(const std::shared_ptr<Pass>& pass, const QString& file, const Pending& entry,
                const std::optional<QString>& failure);
    void passEnded(int pump);
    // "watchLastSeen" = now, unless files still wait to be taken.
    void noteSeen();
    void setWatching(bool on);
    void setArrived(QStringList arrived);
    void followSetting();
    // Stops the watch and drops what it queued.
    void endWatch();
    std::optional<QDateTime> added(const QString& file) const;

    Services services_;
    std::function<void(const QString&)> status_;
    WatchSetting setting_;
    std::optional<QString> watchFolder_;
    bool watching_ = false;
    QStringList arrived_;
    Receiver receiver_;
    AddedDate addedDate_;
    std::unique_ptr<FolderEvents> events_;
    QHash<QString, QString> seen_;        // file name -> signature
    std::map<QString, Pending> pending_;  // file path -> entry
    // The running pump's number; a pump whose number is no longer current
    // has been stopped. Zero: no pump.
    int pump_ = 0;
    int pumps_ = 0;
    std::optional<Clock::WaitId> pumpWait_;
    std::optional<Clock::WaitId> recheckWait_;
};
