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
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include "app/camera/CameraBackend.h"
#include "app/camera/CameraWorker.h"
#include "app/camera/FileCopy.h"
#include "app/camera/FolderWatch.h"
#include "app/camera/LivePositive.h"
#include "app/camera/PtpLink.h"
#include "app/services/Clock.h"
#include "client/records/Basics.h"

#include <QDateTime>
#include <QImage>
#include <QPointF>
#include <QRectF>

class CaptureClock;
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
        // The waits of the GUI thread (the card-capture watchdog, the JPEG
        // hold, live view's pauses); none: Qt timers. Not owned.
        Clock* timers = nullptr;
        // The date and time now; none: the system's.
        std::function<QDateTime()> wallClock;
        // The folder of captures that cannot go into a roll; empty:
        // "Unsaved Captures" in the default library folder.
        QString unsavedFolder;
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

    // ---- The shutter -----------------------------------------------------------
    // The camera can be fired now: not while a capture to the computer runs;
    // with "computer" and a link whenever a camera is connected; otherwise
    // only when it can be triggered and its card is not being read.
    bool canCapture() const;

    // Fires one capture: to the computer over the link, or else to the
    // camera's card (its file arrives as a new card file); does nothing when
    // the camera cannot be fired now.
    void capture();

    // A capture to the computer is running.
    bool capturingToComputer() const { return directCapture_; }

    // Writes `data` into `folder` as "capture <UTC time stamp>.<ext>", or with
    // " 2", " 3", … before the dot when that name is taken; the extension
    // comes from `cameraName`. Makes the folder with its parents. Blocking.
    static std::expected<QString, FileCopy::Failure> keepUnsaved(const QByteArray& data, const QString& cameraName,
                                                                 const QString& folder, const QDateTime& now);
    // The extension of a camera's file name: the last path component's, when
    // it is one to eight letters and digits; else "NEF".
    static QString cameraExtension(const QString& name);
    // The folder of captures kept outside a roll.
    QString unsavedFolder() const;

    // ---- The camera's card ------------------------------------------------------
    // Handles files the camera reported as added to its card: old files are
    // only remembered; new shots are downloaded into the capture roll (a
    // JPEG waits 2 s for its RAW twin).
    void cardFilesAdded(const std::vector<CardFile>& files);
    // When the last capture to the card was fired (on the timers' clock).
    std::optional<Clock::Duration> captureRequested() const { return captureRequested_; }
    void setCaptureRequested(std::optional<Clock::Duration> at) { captureRequested_ = at; }
    // One look for new card files (the idle poll's work); skipped while the
    // card is read, a capture to the computer runs or live view streams.
    void pollCardEvents();

    // ---- Live view (a Nikon Z 9 over the link) -----------------------------------
    bool wantsLiveView() const { return wantsLiveView_; }
    // Every assignment starts (true) or stops (false) live view.
    void setWantsLiveView(bool wants);
    void startLiveView();
    void stopLiveView();
    // The latest frame as shown (positive or not, cropped when zoomed in software).
    const QImage& liveFrame() const { return liveFrame_; }
    bool liveShowsNegative() const { return liveShowsNegative_; }
    void setLiveShowsNegative(bool negative);
    // The focus area over `liveFrame`, in unit coordinates (origin top left).
    const std::optional<QRectF>& liveFocus() const { return liveFocus_; }
    // The magnification chosen: 1, 2, 4 or 8; a change is sent to the camera.
    int liveZoom() const { return liveZoom_; }
    void setLiveZoom(int zoom);
    // The camera itself delivers a magnified part of its sensor.
    bool cameraMagnifies() const { return cameraMagnifies_; }
    // Moves the camera's focus area to a point of the shown frame (unit
    // coordinates, origin top left).
    void moveFocus(QPointF point);
    // The software zoom: the window of `factor` around `center` (the middle
    // when none), pushed inside the frame, and the image cropped to it.
    static std::pair<QImage, QRectF> zoomed(const QImage& image, std::optional<QPointF> center, int factor);
    // The tables of the last positive of a whole (unmagnified) frame.
    const std::optional<LivePositive::Tables>& liveTables() const { return liveTables_; }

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
    // The chosen folder as stored; none until the watch has its services.
    WatchSetting* watchSetting();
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
    void wantsLiveViewChanged();
    void liveFrameChanged();
    void liveShowsNegativeChanged();
    void liveFocusChanged();
    void liveZoomChanged();
    void cameraMagnifiesChanged();

  private:
    // The developers' stand-in camera sets the observed state directly.
    friend class FakeCamera;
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

    // The shutter.
    struct Shot;
    void captureToCard();
    void captureToComputer();
    void storeNext(const std::shared_ptr<Shot>& shot);
    void keepShotFile(const std::shared_ptr<Shot>& shot, const QByteArray& data, const QString& name,
                      const std::optional<QString>& rollFailure);
    void shotEnded(const std::shared_ptr<Shot>& shot);
    static QString captureFailedText(const QString& error);
    QDateTime wallNow() const;
    Clock& timers();

    // The card.
    void cardProgress(std::uint64_t session, int percent);
    void download(const CardFile& file);
    void downloaded(const QString& name, const QString& path, const std::optional<CameraFailure>& failure);
    void releaseHeldJpegs();
    void scheduleCardPoll();

    // Live view.
    struct LiveRun;
    void liveAttempt(const std::shared_ptr<LiveRun>& run);
    void liveStarted(const std::shared_ptr<LiveRun>& run);
    void liveNext(const std::shared_ptr<LiveRun>& run);
    void livePause(const std::shared_ptr<LiveRun>& run, Clock::Duration pause, void (CaptureManager::*next)(const std::shared_ptr<LiveRun>&));
    void liveStopped(const std::shared_ptr<LiveRun>& run, const PTPLink::PTPError& error);
    void liveEnded(const std::shared_ptr<LiveRun>& run);
    void endLiveRun();
    void applyZoom();
    void setLiveFrame(const QImage& frame);
    void setLiveFocus(const std::optional<QRectF>& focus);
    void setCameraMagnifies(bool on);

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

    std::unique_ptr<Clock> ownTimers_;
    // The shutter.
    bool directCapture_ = false;
    bool awaitingCapture_ = false;
    std::optional<Clock::Duration> captureRequested_;
    // The card.
    std::vector<CardFile> heldJpegs_;
    bool cardPollPending_ = false;
    bool cardPollScheduled_ = false;
    // Live view.
    bool wantsLiveView_ = false;
    QImage liveFrame_;
    bool liveShowsNegative_ = false;
    std::optional<QRectF> liveFocus_;
    int liveZoom_ = 1;
    bool cameraMagnifies_ = false;
    std::optional<QRectF> focusInFrame_;
    std::optional<LivePositive::Tables> liveTables_;
    std::optional<QRectF> shownOnSensor_;
    std::shared_ptr<LiveRun> liveRun_;
    int liveSession_ = 0;
};
