// The tethered-capture and watch-folder controller: finds the first suitable
// USB camera, opens its session, follows its removal, refuses phones, keeps
// where captures go, and holds the PTP link of a Nikon camera. The document
// store makes one and keeps it for life.
//
// Everything here lives on the GUI thread. The camera itself is only ever
// touched on the camera worker (see CameraWorker): browsing, opening the
// session and every PTP transaction run there one at a time, and their results
// come back as queued calls. A result of a session that has since ended (the
// camera left, access was refused, the session was opened again) is dropped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "app/capture/CameraBackend.h"
#include "app/capture/CameraWorker.h"
#include "app/capture/FolderWatch.h"
#include "client/records/Basics.h"

class CaptureClock;
class PTPLink;
class QTimer;

class CaptureManager : public QObject {
    Q_OBJECT

  public:
    // The camera connection: a camera (its name, and whether the computer can
    // fire it), none found yet, or access to cameras refused.
    struct CameraState {
        enum class Kind { connected, searching, notAuthorized };
        Kind kind = Kind::searching;
        QString name;
        bool canTrigger = false;
        friend bool operator==(const CameraState&, const CameraState&) = default;
    };

    // Where a tethered capture is stored first; kept under "capture.saveTo".
    enum class SaveTo { computer, card };

    // What the manager works with; the defaults are libgphoto2 on a thread of
    // its own and the real clock. Tests hand in fakes.
    struct Parts {
        std::unique_ptr<CameraBackend> backend;
        std::unique_ptr<CaptureClock> clock;
        CameraWorker::Mode worker = CameraWorker::Mode::thread;
    };

    // No camera, no watched folder; starts no session and no watch.
    explicit CaptureManager(QObject* parent = nullptr);
    explicit CaptureManager(Parts parts, QObject* parent = nullptr);
    ~CaptureManager() override;

    // Starts browsing for cameras: one pass now, then one every second.
    // A second call does nothing.
    void start();
    // One browsing pass (the timer's work).
    void pollDevices();
    // Opens the held camera again after access to it was refused; does
    // nothing in any other state.
    void tryAgain();
    // At quit: ends live view at the camera when it is running, waiting at
    // most 0.6 s for each command. The session stays open.
    void shutDown();

    const CameraState& state() const { return state_; }
    void setState(const CameraState& state);

    // The one-line capture status; a different text clears `statusItem`.
    const QString& status() const { return status_; }
    void setStatus(const QString& status);
    // The file or folder the status refers to; empty for none.
    const QString& statusItem() const { return statusItem_; }
    void setStatusItem(const QString& path);

    // Reading "capture.saveTo" gives `card` only for exactly "card"; every
    // write stores the value, also an unchanged one.
    SaveTo saveTo() const { return saveTo_; }
    void setSaveTo(SaveTo saveTo);

    // The held camera's name, upper-cased without spaces, ends in "Z9".
    bool isZ9() const { return isZ9_; }
    // The held camera takes no PTP commands: captures come only through its card.
    bool cardOnly() const { return cardOnly_; }
    // Live view is running.
    bool liveViewOn() const { return liveViewOn_; }
    void setLiveViewOn(bool on);
    // Progress (0–99) of reading the card after a session opens; none when
    // not reading.
    std::optional<int> readingCard() const { return readingCard_; }
    // A PTP link to the held camera exists (a Nikon camera that accepts PTP
    // commands).
    bool hasLink() const { return hasLink_; }

    // The held camera, if any.
    const std::optional<CameraDevice>& camera() const { return camera_; }
    // Names of the files known on the held camera's card.
    const QSet<QString>& knownItems() const { return knownItems_; }
    // Browsing has started.
    bool browsing() const { return side_ != nullptr; }

    // Runs a job with the link on the camera worker, after the jobs before
    // it; false (and nothing runs) when there is no link. The job hands its
    // results back to the GUI thread itself.
    bool runOnLink(std::function<void(PTPLink&)> job);

    // The camera can be fired now.
    bool canCapture() const;

    // Fires the connected camera; the picture arrives later.
    void capture();

    // A phone or tablet presenting itself as a camera: Apple's USB vendor
    // id, or with no vendor id a name naming one.
    static bool isAppleDevice(const CameraDevice& device);
    static bool isZ9Name(const QString& name);

    // ---- The watched folder and where new files go ----------------------------
    // The watch itself is a FolderWatch; the manager gives it its status line
    // and hands each accepted file to `onNewFile`. The watch operations do
    // nothing until the document store has given the watch its services.
    void setWatchServices(FolderWatch::Services services);
    // Starts watching `folder` (see FolderWatch::watch).
    void watch(const QString& folder, bool remember, bool resume);
    void stopWatching();
    // The answer about the files that arrived while the application was
    // closed: import them, or take them as seen.
    void takeArrived(bool take);
    // Files the batch rename gave new names inside `folder`.
    void markSeen(const QStringList& names, const QString& folder);
    // At launch: watches again the folder kept with "watchOnLaunch", setting
    // apart what arrived since it was last seen; otherwise only shows the
    // folder last chosen.
    void resumeWatching();
    std::optional<QString> watchFolder() const;
    bool watching() const;
    QStringList arrivedWhileClosed() const;

    // Where a capture goes: the roll folder and the file's base name (handed
    // out and reserved by the store).
    struct Destination {
        QString folder;
        QString name;
    };
    std::function<std::optional<Destination>()> destination;
    std::function<bool()> hasDestination;
    // Takes every new file (a capture, a download, a settled watched file);
    // calls its second argument when it has been taken.
    FolderWatch::Receiver onNewFile;
    // The film type live view inverts for.
    std::function<CorvelCore::FilmType()> liveFilm;

  signals:
    void stateChanged();
    void statusChanged();
    void statusItemChanged();
    void saveToChanged();
    void isZ9Changed();
    void cardOnlyChanged();
    void liveViewOnChanged();
    void readingCardChanged();
    void linkChanged();
    void watchFolderChanged();
    void watchingChanged();
    void arrivedWhileClosedChanged();

  private:
    struct CameraSide;

    void devicesChanged(const std::vector<QString>& removed, const std::vector<CameraDevice>& added);
    void deviceAdded(const CameraDevice& device);
    void deviceRemoved(const QString& port);
    void cameraGone(const QString& port);
    void openSession(const CameraDevice& device);
    void sessionFailed(std::uint64_t session, const CameraFailure& failure);
    // The failures a session and a device report alike: access refused, the
    // camera gone, a cancelled call. True when the failure was one of them.
    bool tookFailure(const CameraFailure& failure);
    void sessionOpened(std::uint64_t session, bool linked);
    void cameraReady(std::uint64_t session, const QStringList& names, bool canTrigger);
    void deviceError(std::uint64_t session, const CameraFailure& failure);
    void accessDenied();
    void endSession();
    bool sendNow(std::uint16_t code, const std::vector<std::uint32_t>& params, const std::optional<QByteArray>& data,
                 double timeout);
    void setIsZ9(bool on);
    void setCardOnly(bool on);
    void setReadingCard(std::optional<int> percent);
    void setHasLink(bool on);
    QString cameraName() const;

    Parts parts_;
    CameraState state_;
    QString status_;
    QString statusItem_;
    SaveTo saveTo_ = SaveTo::computer;
    bool isZ9_ = false;
    bool cardOnly_ = false;
    bool liveViewOn_ = false;
    std::optional<int> readingCard_;
    bool hasLink_ = false;
    std::optional<CameraDevice> camera_;
    QSet<QString> knownItems_;
    std::uint64_t session_ = 0;  // the current session's number; older results are dropped
    bool pollPending_ = false;
    QTimer* pollTimer_ = nullptr;
    std::unique_ptr<CameraWorker> worker_;
    std::shared_ptr<CameraSide> side_;
    std::unique_ptr<FolderWatch> folderWatch_;
};
