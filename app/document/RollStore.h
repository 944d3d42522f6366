// The application's one document store: everything the main window shows
// and edits — the known rolls and the open roll, the selection, the current
// frame's decoded scan and rendered images, the viewer's mode and zoom, the
// crop and heal tools, the library's searches, collections and filters,
// export and contact-sheet progress, the capture controller, the flags that
// present sheets and the handles of its own background work.
//
// The application entry makes exactly one, on the GUI thread, and hands it
// to every view; views read its fields and connect to their `…Changed`
// signals and never call the engine or the catalogue themselves. Every
// field lives on the GUI thread; a write notifies only when the value
// differs, except for references to rolls, frames and scans, lists of them
// and progress pairs, whose every write notifies. Plain fields (task
// handles, caches, bookkeeping) never notify. An image field holds a null
// QImage for "no image".
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QImage>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include "app/document/ColorLabel.h"
#include "app/document/ContactSheetMaker.h"
#include "app/document/Frame.h"
#include "app/document/Observed.h"
#include "app/document/Progress.h"
#include "app/document/Revision.h"
#include "app/document/Roll.h"
#include "app/document/RollAnalysis.h"
#include "app/document/SearchHit.h"
#include "app/document/StoreServices.h"
#include "app/document/StoreTypes.h"
#include "app/document/TaskHandle.h"
#include "app/document/rename/RenameChecks.h"
#include "app/services/FolderAccess.h"
#include "app/services/StopFlag.h"
#include "client/records/Analysis.h"
#include "client/records/Catalog.h"
#include "client/records/Looks.h"
#include "client/records/Settings.h"
#include "client/records/Spots.h"

class CaptureManager;
class QDeadlineTimer;
class Delay;
class MountWatcher;
class FileMover;
class FolderIndexAccess;
class OpenedScan;
class UndoManager;
class VolumeInfo;
namespace CorvelCore {
class Catalog;
}

using RollList = std::vector<std::shared_ptr<Roll>>;
using ImageMap = QMap<QString, QImage>;
using CountMap = QMap<QString, std::uint32_t>;
using NumberMap = QHash<QString, int>;
using TextSet = QSet<QString>;

// A frame's delayed save (or notes save), keyed by the frame object.
struct PendingSave {
    std::shared_ptr<Frame> frame;
    TaskHandle task;
};
using PendingSaves = std::unordered_map<const Frame*, PendingSave>;

// A running folder-index refresh: its root, its number, whether a search
// waits for it.
struct IndexRefreshRun {
    QString root;
    int id = 0;
    bool forSearch = false;
    TaskHandle task;
};

// ---- The fields, by area, in declaration order ---------------------------

// Rolls, the selection and the current frame's images. `selected` is the
// index of the current frame in the open roll; `info` how its scan was read;
// `waitingForMemory` whether its decode waits for memory other decodes hold.
#define ORVANE_STORE_ROLL_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                          \
    ALWAYS(RollList, rolls, setRolls, {})                                              \
    OWN(std::shared_ptr<Roll>, roll, setRoll, nullptr)                                 \
    FIELD(int, selected, setSelected, 0)                                               \
    FIELD(std::optional<CorvelCore::ScanInfo>, info, setInfo, std::nullopt)            \
    FIELD(QImage, after, setAfter, {})                                                 \
    FIELD(QImage, before, setBefore, {})                                               \
    FIELD(std::vector<std::uint32_t>, histogram, setHistogram, {})                     \
    FIELD(bool, loading, setLoading, false)                                            \
    FIELD(bool, waitingForMemory, setWaitingForMemory, false)                          \
    FIELD(std::optional<QString>, error, setError, std::nullopt)

// View state. `inspectorTab`: 0 Adjust, 1 Info, 2 Crop, 3 Heal; its change
// handler runs after every write. `dustMode` is set only by that handler.
#define ORVANE_STORE_VIEW_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                          \
    FIELD(ViewMode, viewMode, setViewMode, ViewMode::after)                            \
    FIELD(double, split, setSplit, 0.5)                                                \
    FIELD(bool, eyedropper, setEyedropper, false)                                      \
    FIELD(bool, cropMode, setCropMode, false)                                          \
    OWN(int, inspectorTab, setInspectorTab, 0)                                         \
    FIELD(bool, dustMode, setDustMode, false)

// Heal tools. `testHover` is the pointer scripted screenshots simulate;
// `dustPointer` where the pointer is over the dust overlay.
#define ORVANE_STORE_HEAL_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                          \
    FIELD(float, brushPixels, setBrushPixels, 12)                                      \
    FIELD(DustTool, dustTool, setDustTool, DustTool::heal)                             \
    FIELD(float, brushFeather, setBrushFeather, 50)                                    \
    FIELD(float, brushOpacity, setBrushOpacity, 100)                                   \
    FIELD(std::optional<CorvelCore::Point>, cloneSource, setCloneSource, std::nullopt) \
    FIELD(std::optional<CorvelCore::Point>, cloneOffset, setCloneOffset, std::nullopt) \
    FIELD(std::optional<int>, selectedSpot, setSelectedSpot, std::nullopt)             \
    FIELD(std::optional<QPointF>, testHover, setTestHover, std::nullopt)               \
    PLAIN(std::optional<QPointF>, dustPointer, setDustPointer, std::nullopt)           \
    FIELD(ImageMap, spotThumbs, setSpotThumbs, {})

// The crop tool.
#define ORVANE_STORE_CROP_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                          \
    FIELD(CorvelCore::CropRect, cropBox, setCropBox, (CorvelCore::CropRect{0, 0, 1, 1})) \
    FIELD(CropAspect, cropAspect, setCropAspect, CropAspect::original)                 \
    FIELD(bool, cropPortrait, setCropPortrait, false)

// Viewer size, zoom and render bookkeeping. `zoom` absent is "fit"; writing
// it runs the zoom reaction.
#define ORVANE_STORE_VIEWER_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                        \
    FIELD(std::uint32_t, previewEdge, setPreviewEdge, 1600)                            \
    OWN(std::optional<double>, zoom, setZoom, std::nullopt)                            \
    FIELD(std::optional<ZoomAnchor>, zoomAnchor, setZoomAnchor, std::nullopt)          \
    FIELD(std::optional<ZoomTile>, zoomTile, setZoomTile, std::nullopt)                \
    FIELD(std::optional<QSize>, zoomSize, setZoomSize, std::nullopt)                   \
    FIELD(QRectF, zoomVisible, setZoomVisible, (QRectF(0.35, 0.35, 0.3, 0.3)))         \
    FIELD(double, zoomMagnification, setZoomMagnification, 1.0)                        \
    FIELD(std::optional<PanRequest>, panRequest, setPanRequest, std::nullopt)          \
    ALWAYS(std::optional<RenderedWith>, afterRendered, setAfterRendered, std::nullopt) \
    ALWAYS(std::optional<FileSettings>, tileRendered, setTileRendered, std::nullopt)   \
    FIELD(bool, backdropDue, setBackdropDue, false)                                    \
    ALWAYS(TaskHandle, backdropTask, setBackdropTask, nullptr)

// Capture (after the constant `capture`). `reservedNames`: file names kept
// for captures being copied into the roll.
#define ORVANE_STORE_CAPTURE_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                       \
    FIELD(bool, continueLook, setContinueLook, true)                                   \
    FIELD(bool, showNewest, setShowNewest, true)                                       \
    ALWAYS(std::shared_ptr<Roll>, captureRoll, setCaptureRoll, nullptr)                \
    PLAIN(TextSet, reservedNames, setReservedNames, {})

// Looks and calibrations.
#define ORVANE_STORE_LOOK_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                          \
    FIELD(std::vector<CorvelCore::Look>, looks, setLooks, {})                          \
    FIELD(std::vector<CorvelCore::Calibration>, flatFields, setFlatFields, {})         \
    FIELD(ImageMap, lookThumbs, setLookThumbs, {})                                     \
    PLAIN(TaskHandle, lookThumbTask, setLookThumbTask, nullptr)                        \
    PLAIN(TaskHandle, thumbnailSave, setThumbnailSave, nullptr)                        \
    PLAIN(TaskHandle, renderThumbnail, setRenderThumbnail, nullptr)

// The selection (by file), the settings clipboard and undo bookkeeping.
#define ORVANE_STORE_SELECTION_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                     \
    FIELD(TextSet, selection, setSelection, {})                                        \
    FIELD(std::optional<CorvelCore::ConversionSettings>, clipboard, setClipboard, std::nullopt) \
    PLAIN(QPointer<UndoManager>, undoManager, setUndoManager, {})                      \
    PLAIN(QPointer<Frame>, undoBurst, setUndoBurst, {})                                \
    PLAIN(TaskHandle, undoTimer, setUndoTimer, nullptr)

// The decoded scan of the current frame and its render.
#define ORVANE_STORE_DECODE_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                        \
    ALWAYS(std::shared_ptr<const OpenedScan>, scan, setScan, nullptr)                  \
    FIELD(std::optional<std::string>, analysisKey, setAnalysisKey, std::nullopt)       \
    ALWAYS(TaskHandle, renderTask, setRenderTask, nullptr)                             \
    FIELD(bool, renderAgain, setRenderAgain, false)                                    \
    FIELD(std::optional<QString>, beforeKey, setBeforeKey, std::nullopt)               \
    PLAIN(PendingSaves, pendingSaves, setPendingSaves, {})

// The catalogue problem and the roll list. Writing no `catalogProblem` also
// clears `problemItem` (the file or folder the banner can reveal).
#define ORVANE_STORE_PROBLEM_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                       \
    OWN(std::optional<QString>, catalogProblem, setCatalogProblem, std::nullopt)       \
    FIELD(std::optional<QString>, problemItem, setProblemItem, std::nullopt)           \
    FIELD(RollFilter, rollFilter, setRollFilter, {})                                   \
    OWN(RollSort, rollSort, setRollSort, RollSort::recent)                             \
    PLAIN(std::optional<QMetaObject::Connection>, mountObserver, setMountObserver, std::nullopt) \
    ALWAYS(std::shared_ptr<Roll>, missingLastRoll, setMissingLastRoll, nullptr)

// Library views, projects and the results pseudo-roll.
#define ORVANE_STORE_LIBRARY_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                       \
    FIELD(std::optional<Collection>, collection, setCollection, std::nullopt)          \
    ALWAYS(HitList, collectionHits, setCollectionHits, {})                             \
    FIELD(bool, collectionLoading, setCollectionLoading, false)                        \
    FIELD(std::vector<CorvelCore::SmartFolder>, smartFolders, setSmartFolders, {})     \
    FIELD(CountMap, collectionCounts, setCollectionCounts, {})                         \
    PLAIN(TaskHandle, countsTask, setCountsTask, nullptr)                              \
    PLAIN(TaskHandle, rollFilmsTask, setRollFilmsTask, nullptr)                        \
    PLAIN(TaskHandle, collectionTask, setCollectionTask, nullptr)                      \
    ALWAYS(std::shared_ptr<Roll>, homeRoll, setHomeRoll, nullptr)                      \
    PLAIN(HomePlace, homePlace, setHomePlace, {})                                      \
    ALWAYS(HitList, resultHits, setResultHits, {})                                     \
    FIELD(bool, showTagger, setShowTagger, false)                                      \
    FIELD(std::vector<CorvelCore::ProjectRecord>, projects, setProjects, {})

// Notices and background bookkeeping. `noticeTask` is the wait that clears
// the notice; `noticeFailed`: the notice reports a failure.
#define ORVANE_STORE_NOTICE_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                        \
    FIELD(std::optional<QString>, notice, setNotice, std::nullopt)                     \
    PLAIN(bool, noticeFailed, setNoticeFailed, false)                                  \
    PLAIN(std::shared_ptr<Delay>, noticeTask, setNoticeTask, nullptr)                  \
    PLAIN(TaskHandle, fingerprinting, setFingerprinting, nullptr)                      \
    PLAIN(bool, fingerprintAgain, setFingerprintAgain, false)                          \
    PLAIN(std::shared_ptr<Frame>, decoding, setDecoding, nullptr)                      \
    PLAIN(std::shared_ptr<Frame>, wantedDecode, setWantedDecode, nullptr)              \
    PLAIN(std::optional<StopFlag>, decodeStop, setDecodeStop, std::nullopt)           \
    PLAIN(std::optional<std::uint64_t>, memoryLook, setMemoryLook, std::nullopt)       \
    FIELD(std::optional<GroupsAction>, groupsSheet, setGroupsSheet, std::nullopt)      \
    FIELD(bool, autoToning, setAutoToning, false)                                      \
    FIELD(std::vector<CorvelCore::Preset>, presets, setPresets, {})                    \
    PLAIN(PendingSaves, notesTasks, setNotesTasks, {})                                 \
    PLAIN(TaskHandle, thumbsTask, setThumbsTask, nullptr)                              \
    PLAIN(std::optional<FileSettings>, thumbsFor, setThumbsFor, std::nullopt)

// Dust candidates and the dust view.
#define ORVANE_STORE_DUST_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                          \
    FIELD(std::vector<CorvelCore::DustCandidate>, dustCandidates, setDustCandidates, {}) \
    FIELD(bool, findingDust, setFindingDust, false)                                    \
    FIELD(bool, dustSearched, setDustSearched, false)                                  \
    FIELD(int, dustFound, setDustFound, 0)                                             \
    FIELD(int, dustHealed, setDustHealed, 0)                                           \
    FIELD(std::optional<int>, dustCap, setDustCap, std::nullopt)                       \
    FIELD(std::optional<float>, dustMarkedAt, setDustMarkedAt, std::nullopt)           \
    PLAIN(NumberMap, dustNumbers, setDustNumbers, {})                                  \
    FIELD(bool, dustVisualize, setDustVisualize, false)                                \
    FIELD(float, dustSensitivity, setDustSensitivity, 50)                              \
    FIELD(QImage, dustView, setDustView, {})                                           \
    PLAIN(TaskHandle, dustViewTask, setDustViewTask, nullptr)                          \
    FIELD(bool, levelTool, setLevelTool, false)                                        \
    FIELD(bool, confirmCropRoll, setConfirmCropRoll, false)                            \
    FIELD(bool, confirmSyncRoll, setConfirmSyncRoll, false)

// Tags, search and search thumbnails. `search` and `searchScope` have change
// handlers.
#define ORVANE_STORE_SEARCH_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                        \
    FIELD(std::vector<CorvelCore::TagCount>, tagCounts, setTagCounts, {})             \
    OWN(QString, search, setSearch, {})                                                \
    FIELD(std::optional<QString>, tagFilter, setTagFilter, std::nullopt)               \
    OWN(SearchScope, searchScope, setSearchScope, SearchScope::library)                \
    FIELD(std::optional<QString>, searchedFolder, setSearchedFolder, std::nullopt)     \
    FIELD(std::optional<std::uint64_t>, indexing, setIndexing, std::nullopt)           \
    PLAIN(std::optional<IndexRefreshRun>, indexRefresh, setIndexRefresh, std::nullopt) \
    PLAIN(int, indexRefreshCount, setIndexRefreshCount, 0)                             \
    ALWAYS(HitList, searchResults, setSearchResults, {})                               \
    FIELD(bool, searching, setSearching, false)                                        \
    PLAIN(TaskHandle, searchTask, setSearchTask, nullptr)                              \
    PLAIN(HitList, thumbQueue, setThumbQueue, {})                                      \
    PLAIN(int, thumbsRunning, setThumbsRunning, 0)                                     \
    PLAIN(TaskHandle, thumbnailRun, setThumbnailRun, nullptr)                          \
    PLAIN(std::shared_ptr<Roll>, guessingRoll, setGuessingRoll, nullptr)

// Sheets, launch requests, contact sheets, the library's frame filter and
// export. The sheet flags are true while their sheet is presented.
#define ORVANE_STORE_SHEET_FIELDS(FIELD, ALWAYS, OWN, PLAIN)                         \
    ALWAYS(std::optional<MixedBases>, mixedBases, setMixedBases, std::nullopt)         \
    FIELD(bool, showRename, setShowRename, false)                                      \
    FIELD(bool, showExport, setShowExport, false)                                      \
    FIELD(bool, showContactSheet, setShowContactSheet, false)                          \
    FIELD(bool, showWelcome, setShowWelcome, false)                                    \
    FIELD(bool, showFeedback, setShowFeedback, false)                                  \
    PLAIN(std::optional<FeedbackDraft>, feedbackDraft, setFeedbackDraft, std::nullopt) \
    FIELD(bool, showShortcuts, setShowShortcuts, false)                                \
    FIELD(std::optional<int>, launchVersion, setLaunchVersion, std::nullopt)           \
    FIELD(std::optional<TextSet>, launchSections, setLaunchSections, std::nullopt)     \
    ALWAYS(std::optional<Progress>, contactSheetProgress, setContactSheetProgress, std::nullopt) \
    FIELD(std::optional<QString>, contactSheetProblem, setContactSheetProblem, std::nullopt) \
    FIELD(int, minRating, setMinRating, 0)                                             \
    FIELD(std::optional<ColorLabel>, labelFilter, setLabelFilter, std::nullopt)        \
    ALWAYS(std::optional<Progress>, exporting, setExporting, std::nullopt)             \
    FIELD(std::optional<QString>, exportReport, setExportReport, std::nullopt)         \
    ALWAYS(std::optional<ExportRetry>, exportRetry, setExportRetry, std::nullopt)      \
    FIELD(std::optional<QString>, exportReportFolder, setExportReportFolder, std::nullopt) \
    FIELD(QStringList, exportUnreadable, setExportUnreadable, {})

class RollStore : public QObject, public RollOpener {
    Q_OBJECT

  public:
    // Builds the store: the capture controller, the Looks, and from the
    // catalogue (opened here on its first use) the flat fields, smart
    // folders, projects, presets and tags; the roll order from the defaults
    // store. No catalogue, or a list that can't be read, leaves that list
    // empty (the built-in smart folders still come) and reports nothing. The
    // rolls are listed later, by the launch.
    explicit RollStore(StoreServices services, QObject* parent = nullptr);
    ~RollStore() override;

    RollStore(const RollStore&) = delete;
    RollStore& operator=(const RollStore&) = delete;

    // The current frame: the open roll's frame at `selected`, when there is
    // one.
    std::shared_ptr<Frame> frame() const;

    // Shows a transient notice; it clears 3.5 s after the last announcement.
    void announce(const QString& text);
    // The same for a notice that reports a failure, marked as one.
    void announceFailure(const QString& text);

    // Routes every catalogue failure to the catalogue-problem banner, the
    // newest in place of the one shown. A banner that says saves wait for
    // another program's lock goes once they have gone in. Then saves what
    // the last run kept for later, and announces it once it is in. Called
    // once at launch, before anything else.
    void reportCatalogFailures();
    // What the notice says once the changes the last run kept are saved.
    static QString keptSavedSentence(int count);

    // The viewer shows only the result in crop mode, in dust mode and while
    // zoomed in.
    bool viewShowsResultOnly() const;
    // The mode the viewer shows: after while it shows only the result, else
    // `viewMode`.
    ViewMode shownViewMode() const;
    // The user's choice of comparison mode; ignored in crop and dust mode.
    void chooseViewMode(ViewMode mode);
    // `viewModeChanged()` (below) is also the call to make after `viewMode`
    // was written without `chooseViewMode`: the store answers the signal by
    // making a needed before image.
    // After the current frame's settings changed outside the settings
    // update: renders, and with `save` schedules the frame's save.
    void settingsChanged(bool save);
    // After frames of `roll` were written directly (a check that puts them
    // back): builds the thumbnails of all its frames again.
    void remakeThumbnails(const std::shared_ptr<Roll>& roll);

    // The GPU that renders previews, asked once; absent: the CPU renders.
    static const std::optional<QString>& gpu();

    // The tethered-capture and watch-folder controller, made with the store.
    CaptureManager& capture() const { return *capture_; }

    const StoreServices& services() const { return services_; }

    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_ROLL_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_VIEW_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_HEAL_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_CROP_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_VIEWER_FIELDS)

  private:
    CaptureManager* capture_ = nullptr;

    // `announce` and `announceFailure`.
    void showNotice(const QString& text, bool failed);

    // Film-type guesses for the catalogue: image ids and their types.
    struct GuessList {
        std::vector<std::string> ids;
        std::vector<CorvelCore::FilmType> types;
    };
    // Records the film types of the frames whose settings the user hasn't
    // confirmed (those in the catalogue and readable), then counts the
    // collections and reads the unopened rolls' film types again, both
    // after a wait that takes in the recordings following close behind.
    void recordGuesses(const FrameList& frames);
    void recordGuesses(GuessList guesses);
    void refreshRollFilms(std::chrono::milliseconds after);
    void rollFilmsDue(const TaskHandle& task);
    // The same, then `recorded` once the catalogue has them (or refused
    // them, or there was nothing to record).
    void recordGuesses(GuessList guesses, std::function<void()> recorded);

    // Film types of rolls that are listed but not shown: a roll added in
    // bulk, or the roll of a search or collection hit, gets the film types
    // its frames would take if it were shown — from the thumbnail cache or
    // from thumbnail renders (half-size opens, one at a time on the
    // thumbnail lane, each kept in the cache for the roll's first showing),
    // with the roll's vote — recorded in the catalogue, one roll after the
    // other. A roll shown meanwhile records its own.
    struct UnshownRoll;
    struct UnshownLook;
  public:
    // Runs `done` once no roll waits for its film types to be recorded (at
    // once when none does); never after quitting stopped them.
    void afterUnshownGuesses(std::function<void()> done);
  private:
    // Quitting: the renders stop at once and nothing more is guessed or
    // recorded.
    void stopUnshownGuesses();
    // Every image of each roll listed but not loaded is recorded.
    void guessUnshownRolls(const RollList& rolls);
    // The roll of a hit whose thumbnail was rendered from its scan: that
    // image is recorded with the type the roll's vote gives it (`guess` is
    // the engine's own for it). Nothing for a roll that is loaded or had
    // every image recorded this session.
    void guessHitRoll(const CorvelCore::FoundImage& found, const CorvelCore::FilmGuess& guess);
    // The guessing of the roll with this catalogue id, queued or running.
    std::shared_ptr<UnshownRoll> unshownRunOf(const QString& rollID) const;
    void pumpUnshownGuesses();
    void unshownLooked(const std::shared_ptr<UnshownRoll>& run, std::vector<UnshownLook> looked);
    void renderUnshown(const std::shared_ptr<UnshownRoll>& run);
    void unshownEnded(const std::shared_ptr<UnshownRoll>& run);
    // The listed roll with this catalogue id, if any.
    std::shared_ptr<Roll> listedRoll(const QString& catalogID) const;

    std::vector<std::shared_ptr<UnshownRoll>> unshownQueue_;
    std::shared_ptr<UnshownRoll> unshownRunning_;
    // Raised at quit: the renders stop opening their scans at once.
    StopFlag unshownStop_;
    // Rolls whose every image was recorded this session.
    QSet<QString> unshownRecorded_;
    std::vector<std::function<void()>> unshownWaiters_;

    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_CAPTURE_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_LOOK_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_SELECTION_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_DECODE_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_PROBLEM_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_LIBRARY_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_NOTICE_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_DUST_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_SEARCH_FIELDS)
    ORVANE_OBSERVED_FIELDS(ORVANE_STORE_SHEET_FIELDS)

  signals:
    // Rolls, selection and images.
    void rollsChanged();
    void rollChanged();
    void selectedChanged();
    void infoChanged();
    void afterChanged();
    void beforeChanged();
    void histogramChanged();
    void loadingChanged();
    void waitingForMemoryChanged();
    void errorChanged();
    // View state.
    void viewModeChanged();
    void splitChanged();
    void eyedropperChanged();
    void cropModeChanged();
    void inspectorTabChanged();
    void dustModeChanged();
    // Heal tools.
    void brushPixelsChanged();
    void dustToolChanged();
    void brushFeatherChanged();
    void brushOpacityChanged();
    void cloneSourceChanged();
    void cloneOffsetChanged();
    void selectedSpotChanged();
    void testHoverChanged();
    void spotThumbsChanged();
    // Crop tool.
    void cropBoxChanged();
    void cropAspectChanged();
    void cropPortraitChanged();
    // Viewer.
    void previewEdgeChanged();
    void zoomChanged();
    void zoomAnchorChanged();
    void zoomTileChanged();
    void zoomSizeChanged();
    void zoomVisibleChanged();
    void zoomMagnificationChanged();
    void panRequestChanged();
    void afterRenderedChanged();
    void tileRenderedChanged();
    void backdropDueChanged();
    void backdropTaskChanged();
    // Capture.
    void continueLookChanged();
    void showNewestChanged();
    void captureRollChanged();
    // Looks and calibrations.
    void looksChanged();
    void flatFieldsChanged();
    void lookThumbsChanged();
    // Selection and clipboard.
    void selectionChanged();
    void clipboardChanged();
    // Decoded scan and render.
    void scanChanged();
    void analysisKeyChanged();
    void renderTaskChanged();
    void renderAgainChanged();
    void beforeKeyChanged();
    // Catalogue problem and roll list.
    void catalogProblemChanged();
    void problemItemChanged();
    void rollFilterChanged();
    void rollSortChanged();
    void missingLastRollChanged();
    // Library.
    void collectionChanged();
    void collectionHitsChanged();
    void collectionLoadingChanged();
    void smartFoldersChanged();
    void collectionCountsChanged();
    void homeRollChanged();
    void resultHitsChanged();
    void showTaggerChanged();
    void projectsChanged();
    // Notices and background work.
    void noticeChanged();
    void groupsSheetChanged();
    void autoToningChanged();
    void presetsChanged();
    // Dust.
    void dustCandidatesChanged();
    void findingDustChanged();
    void dustSearchedChanged();
    void dustFoundChanged();
    void dustHealedChanged();
    void dustCapChanged();
    void dustMarkedAtChanged();
    void dustVisualizeChanged();
    void dustSensitivityChanged();
    void dustViewChanged();
    void levelToolChanged();
    void confirmCropRollChanged();
    void confirmSyncRollChanged();
    // Tags and search.
    void tagCountsChanged();
    void searchChanged();
    void tagFilterChanged();
    void searchScopeChanged();
    void searchedFolderChanged();
    void indexingChanged();
    void searchResultsChanged();
    void searchingChanged();
    // Sheets, launch requests, contact sheets, filters and export.
    void mixedBasesChanged();
    void showRenameChanged();
    void showExportChanged();
    void showContactSheetChanged();
    void showWelcomeChanged();
    void showFeedbackChanged();
    void showShortcutsChanged();
    void launchVersionChanged();
    void launchSectionsChanged();
    void contactSheetProgressChanged();
    void contactSheetProblemChanged();
    void minRatingChanged();
    void labelFilterChanged();
    void exportingChanged();
    void exportReportChanged();
    void exportRetryChanged();
    void exportReportFolderChanged();
    void exportUnreadableChanged();

  private:
    // Change handlers of `roll`, `inspectorTab`, `search` and `searchScope`.
    void openRollChanged();
    void inspectorTabWritten();
    void searchTextChanged();
    void searchScopeWritten();
    // Step 4 of choosing a view mode: a before image for the split and
    // before modes when the shown one isn't current.
    void makeBeforeIfNeeded();

    // Drops the zoom tile and forgets which tile was rendered.
    void resetZoomTile();

    // The operations of rendering, crop mode, the dust tools, searching, undo
    // and capture that these calls lead to come with their own components;
    // until then they do nothing (crop mode only switches its flag).
    virtual void render();
    virtual void scheduleSave();
    virtual void enterCropMode(bool on);
    virtual void clearDustCandidates();
    virtual void refreshDustView();
    virtual void runSearch();
    virtual void dropUndoSteps();
    virtual bool beforeIsCurrent() const;
    virtual bool finishLook(Frame& frame);

    // ---- Opening folders and loading rolls ---------------------------------
    // A folder the user points at becomes a roll on screen: a catalogue roll
    // when it directly holds scans (or holds none anywhere below it), else it
    // is browsed. Loading lists the folder's scans in file-name order and
    // reconciles them with the catalogue. Everything runs on the GUI thread;
    // only the walk below a chosen folder runs on the viewer lane.
  public:
    // Put into temporary file names by the batch rename: the name before the
    // rename, this mark, then the first 8 hex digits of a new UUID.
    static constexpr QStringView renamingMark = u".corvel-renaming-";
    // The one set of scan-file extensions: lower case, without the dot.
    static const QSet<QString>& extensions();
    // A directory entry is a scan when its lower-cased extension is one of
    // `extensions()` and its name doesn't begin with "."; by name alone.
    static bool isScanName(QStringView name);
    // Whether the folder (links resolved) directly holds a scan; a folder
    // that can't be listed holds none.
    static bool holdsScans(const QString& folder);

    // A folder chosen in the panel, handed over by the desktop or the command
    // line, or dropped on the sidebar. Nothing there, or not a folder: a
    // notice. Holding scans: opened as a roll at once. Otherwise the folder
    // is walked 8 levels down on the viewer lane; it is then browsed when
    // roll folders lie below it, else opened as an empty roll. Returns
    // before the walk ends.
    void openFolder(const QString& folder) override;
    // Creates the folder and opens it as a roll; comes with adding rolls.
    void newRoll(const QString& folder) override;
    // Shows a folder without adding it to the catalogue or the roll list; a
    // known roll of the same folder is shown instead.
    void browse(const QString& folder);
    // Shows a found image's roll and selects the image; true when a roll was
    // shown for it. An image of a roll that isn't known or is offline gives
    // a notice and changes nothing.
    bool open(const SearchHit& hit);
    // The open roll, or while the results are shown the roll behind them.
    std::shared_ptr<Roll> openRoll() const;

    // A loaded roll of the folder, with the catalogue's record or without
    // one (a browsed folder): its frames, title, stock, details, date, and
    // the roll's stock written into frames of process 2 and later.
    std::shared_ptr<Roll> loadRoll(const QString& folder, const std::optional<CorvelCore::RollRecord>& record);
    // An unloaded roll for the film-roll list: no frames, the catalogue's
    // count; mixed when its id is in `mixed`.
    static std::shared_ptr<Roll> rollShell(const QString& folder, const CorvelCore::RollRecord& record,
                                           const QSet<QString>& mixed);
    // The folder's scans as frames in file-name order (numbered from 1), at
    // their paths in the resolved folder. With a roll id and an open
    // catalogue the listing is reconciled with the catalogue (taking legacy
    // sidecars of new files) and the frames get its settings, ratings,
    // labels, notes and tags; a failure is reported once and the frames are
    // built without it. Files left under temporary names are put back first.
    // A frame's catalogue record is found whatever the Unicode form of its
    // file name, and the file is reached by its name as listed. Scans whose
    // names aren't UTF-8 text, which no path in text reaches, are no frames;
    // nor is a second scan whose name differs from another's only in Unicode
    // form, since the catalogue keeps one image a name (`FolderPaths::
    // shownBefore` says which one is shown). Either kind is named in
    // `leftOut`, with what to do.
    struct FolderFrames {
        FrameList frames;
        std::optional<QString> leftOut;
        // Another program held the catalogue: the frames are those the
        // catalogue held, and the folder is to be read again once it is free.
        bool catalogWaits = false;
    };
    static FolderFrames readFolder(const QString& folder, const std::optional<QString>& rollID);
    // The scans a roll folder lists, in the roll's order, as `readFolder`
    // takes them: `folder` the resolved folder, `leftOut` what is left out.
    struct ScanListing {
        QString folder;
        QStringList names;
        std::optional<QString> leftOut;
    };
    static ScanListing listScans(const QString& folder);
    // The listing reconciled with the catalogue's roll `rollID`: records by
    // composed name, their tags by image id. `failed`: no reconciliation (a
    // failure reported); `waits`: another program held the catalogue, and
    // the records are those it held.
    struct FolderRecords {
        std::unordered_map<QString, CorvelCore::ImageRecord> records;
        QHash<QString, QStringList> tags;
        bool failed = false;
        bool waits = false;
    };
    static FolderRecords folderRecords(const ScanListing& scans, const QString& folder,
                                       const std::optional<QString>& rollID);
    // The frames of `readFolder`.
    static FrameList loadFrames(const QString& folder, const std::optional<QString>& rollID);
    // Reads the open roll's folder again, once another program lets go of
    // the catalogue, when it is still the folder of the open roll.
    void readAgainWhenFree(const QString& folder);
    // Moves files an interrupted batch rename left under temporary names back
    // to their names, unless that name is taken (never replacing a file) or
    // would not be a plain name. Failures are ignored.
    static void recoverRenames(const QString& folder);
    // Lists an unloaded roll's folder the first time it is shown.
    virtual void ensureLoaded(Roll& roll);
    // Takes up what was saved in the catalogue since the roll was loaded:
    // new stored settings replace a frame's settings (dropping its analysis
    // and thumbnail); rating, label, notes, edited mark and tags always.
    // Keeps the frame objects and the frame list.
    virtual void refreshFromCatalog(Roll& roll);
    // Writes the roll's film stock into its frames of process 2 and later;
    // no undo step. Each changed frame with stored settings is saved.
    static void syncFilmStock(Roll& roll);
    // The frame of an image found by a search, a project or a collection.
    // Without settings it has the defaults and keeps the stored text unread.
    static std::shared_ptr<Frame> frameFor(const CorvelCore::FoundImage& found, int number,
                                           std::optional<CorvelCore::ConversionSettings> settings);

  private:
    // Registers the folder in the catalogue (when open), loads it, puts it
    // first in the roll list in place of any roll of the same folder, and
    // shows it.
    void openAsRoll(const QString& folder);
    // Where opening joins selection and roll analysis: showing a roll,
    // selecting a found frame, and giving a locked roll its recorded
    // measures back.
    virtual void showLoaded(std::shared_ptr<Roll> roll, int at);
    // `show` without writing the roll as opened: for the rolls the launch
    // shows by itself, which the user didn't choose.
    void display(std::shared_ptr<Roll> roll, int index);
    // Writes the open roll as the catalogue's most recently opened one, the
    // roll the next launch opens. Nothing without a catalogue or for a roll
    // the catalogue doesn't list; a failure only goes to the timing log.
    void keepOpenRoll();
    virtual void selectFound(int index);
    virtual void recallRollMeasures(Roll& roll);
    // ---- End of opening folders and loading rolls --------------------------

    // ---- Selection and decoding ---------------------------------------------
  public:
    // Makes `roll` the open roll and selects its frame at `index` (the first
    // frame when `index` lies outside). An offline roll whose folder is still
    // missing after a recheck is only announced; nothing changes. A catalogue
    // roll newly shown is written as opened now, so that the next launch,
    // also after a crash, opens it.
    void show(std::shared_ptr<Roll> roll, int index);
    // Makes the open roll's frame at `index` the current frame and asks for
    // its scan; an index outside the frames does nothing. The selection keeps
    // several frames when it holds the new current one, else becomes that
    // frame alone.
    void select(int index);
    // The previous (-1) or next (+1) frame, stopping at both ends.
    void step(int delta);
    // A click on the frame at `index` in the filmstrip or the grid. Ctrl
    // toggles the frame in the selection, Shift adds the range from the
    // current frame; Ctrl is tested first.
    void click(int index, Qt::KeyboardModifiers modifiers);
    // Every frame of the open roll into the selection; the current frame
    // stays.
    void selectAll();
    // The open roll's frames in the selection, in roll order.
    FrameList selectedFrames() const;
    // A digit key: 0 to 5 rate, 6 to 9 give the labels red, yellow, green
    // and blue; to the selection or to the current frame. False for anything
    // else, also a numeral worth ten or more.
    bool handleKey(QStringView key, bool toSelection);
    // The frame of the open roll standing for `frame`: the same object, else
    // the frame with its catalogue id; null when there is none.
    std::shared_ptr<Frame> openFrame(const Frame& frame) const;

  private:
    // No current frame: selection, scan, images, error and loading cleared.
    // The decode in work and the wanted one stay.
    void clearViewer();
    // Hits around the selected frame of the results roll get their
    // thumbnails: 12 before and 12 after.
    void preloadHitThumbnails(int index);
    // Opens the frame's scan on the viewer lane, one decode at a time, ahead
    // of background decodes when they wait for memory.
    void startDecode(const std::shared_ptr<Frame>& frame);
    // While the decode with this stop flag runs, looks every 250 ms whether
    // it waits for memory (`memoryLook` is the wait until the next look).
    void watchMemoryWait(const StopFlag& stop);
    // Asks the running decode to stop between its strips or rows: another
    // frame is wanted now.
    void stopUnwantedDecode();
    // A decode of `frame` came back: the wanted frame's decode starts, and
    // true when the result is to be applied (the frame is still current).
    bool decodeEnded(const std::shared_ptr<Frame>& frame);
    void decodeFailed(Frame& frame, const QString& sentence);
    void decodeSucceeded(Frame& frame, std::shared_ptr<const OpenedScan> opened);
    // In crop mode after a decode: the crop box is loaded once no render
    // runs, looked at every 20 ms.
    void loadCropBoxAfterRender();

    // Operations of loading, offline rolls, saving, thumbnails, ratings and
    // labels, film guesses, roll votes and the crop tool that selecting and
    // decoding lead to; they come with their own components and until then
    // do nothing.
    virtual void recheckOffline();
    virtual void flushNotes();
    virtual void flushSaves();
    virtual void makeThumbnails(const std::shared_ptr<Roll>& roll, const std::optional<FrameList>& only);
    virtual void loadThumbnail(const std::shared_ptr<SearchHit>& hit);
    virtual void disarmEyedropperIfUnusable();
    virtual void takeOrientation(const std::optional<CorvelCore::Orientation>& orientation, Frame& frame);
    virtual void takeGuess(const CorvelCore::FilmGuess& guess, Frame& frame);
    // The file's own orientation and film-type guess reach a frame edited
    // before they were known: they are remembered with its early edits, and
    // the frame's confirmed settings are read again on top of them and saved.
    // True when the settings changed.
    bool takeOwnAfterEarlyEdits(const CorvelCore::FilmGuess& guess,
                                const std::optional<CorvelCore::Orientation>& orientation, Frame& frame);
    virtual void applyRollVote(const std::shared_ptr<Roll>& roll, bool render);
    virtual void loadCropBox();
    // ---- end of selection and decoding --------------------------------------

    // ---- Rendering, zoom and Look tiles ---------------------------------------
  public:
    // The long edge the whole picture must be rendered at for a sharp zoom
    // tile at the current magnification; full resolution from 0.99 up or
    // when the picture's size is unknown.
    std::uint32_t tileEdge() const;
    // Zooming in from the fitted view, keeping `anchor`; `fittedEdge` is the
    // long edge of the fitted picture in view points. While zoomed only the
    // anchor (and a non-empty visible area) is taken.
    void zoomFromFit(const ZoomAnchor& anchor, const QRectF& visible, double fittedEdge);
    // The viewer's report after a scroll, pinch or resize: renders a new
    // tile when the shown one no longer covers the view at the needed edge.
    void zoomViewChanged(const QRectF& visible, double magnification);
    // What the before image of these settings is keyed by: the scan file,
    // the preview edge and the settings that move or cut the picture.
    QString beforeKeyFor(const CorvelCore::ConversionSettings& settings) const;

  private:
    // The settings a render of the current frame uses: in crop mode the whole
    // uncropped scan.
    CorvelCore::ConversionSettings renderSettings(const Frame& frame) const;
    // The end of a render: its results for `frame`, applied when it is still
    // the current frame.
    struct RenderInputs;
    struct RenderResults;
    void renderEnded(const RenderInputs& inputs, std::expected<RenderResults, QString> results);
    // Arms the 0.3 s wait after which the zoomed view's whole picture is due.
    void scheduleBackdrop();

  protected:
    // The Adjust tab's Look tiles, 0.25 s after a settled render.
    virtual void refreshLookThumbs();

  private:
    // A finished render's after image for the frame's thumbnail; comes with
    // the thumbnails.
    virtual void thumbnailFromRender(const std::shared_ptr<Frame>& frame, const QImage& image);
    // ---- end of rendering, zoom and Look tiles --------------------------------

    // ---- Editing ---------------------------------------------------------------
    // Every edit of the current frame's settings goes through `update`: the
    // frame becomes confirmed and edited, quick edits of one frame merge into
    // one "Adjustment" undo step (quiet for the services' undo merge window,
    // 0.6 s unless set otherwise, ends the step), the viewer
    // renders and the frame is saved 0.4 s after its last change. Undo and
    // redo put back the settings and both flags, save the frame at once and
    // render it (or rebuild its thumbnail when another frame is current).
  public:
    using SettingsChange = std::function<void(CorvelCore::ConversionSettings&)>;

    // Applies `change` to the current frame's settings; true when they
    // differ afterwards (only then flags, undo, render and save). Without a
    // current frame the change is not run.
    bool update(const SettingsChange& change);
    // The film type, also as the open roll's chosen type (even when the
    // frame had it already); the eyedropper goes off when it no longer fits.
    void setFilmType(CorvelCore::FilmType type);
    // The straighten angle in degrees; the crop box follows.
    void setStraighten(float degrees);
    // The Look (none: no Look); its amount stays.
    void setLook(std::optional<CorvelCore::Look> look);
    // Quarter turns (negative: to the left), mirrored when exactly one flip
    // is on; in crop mode the crop box follows.
    void rotate(int quarterTurns);

    // The six tone values worked out afresh on the viewer lane and applied
    // when the frame is still current, as the step "Auto Tone" ("Auto
    // Convert" with `sameStep`, which also keeps the open step). Needs a
    // decoded scan; ignored while one runs.
    void autoTone(bool sameStep);
    // The settings reset to `autoConverted` of them, then auto tone in the
    // same step.
    void autoConvert();
    // The default settings of the current process with what belongs to the
    // scan taken over: film type, base, roll slopes and range, film stock,
    // auto crop, crop, straighten, spots, lens correction and orientation.
    static CorvelCore::ConversionSettings autoConverted(const CorvelCore::ConversionSettings& settings);

    // A colour negative can take a neutral point; black and white never; a
    // slide or positive from process 3 on.
    static bool allowsNeutralPoint(const CorvelCore::ConversionSettings& settings);
    // The eyedropper's click at a point of the displayed picture (fractions
    // 0 to 1): the neutral point becomes the scan point under it. The
    // eyedropper goes off, also when the pick can't be made.
    void pickNeutral(double x, double y);

    // A render runs or another one is queued behind it.
    bool isRendering() const;

    // At termination: pending notes, then pending saves, written at once.
    void flushEdits();

  private:
    // What undo puts back into a frame.
    // `early`: recorded before the frame's file's own orientation and film
    // type were known (see EarlyEdits.h); set when the step is registered.
    struct EditState {
        CorvelCore::ConversionSettings settings;
        bool edited = false;
        bool confirmed = false;
        bool early = false;
    };
    // Ends the open undo burst: the next change opens a step of its own.
    void endUndoBurst();
    // Names the newest (or open) undo step; nothing without an undo manager.
    void nameUndoStep(const QString& name);
    // Runs `body` inside one undo group, so that all it registers is undone
    // at once; the group takes the name `body` returns. Named while open, a
    // group without registrations leaves no step and the user's last step
    // keeps its name.
    void inUndoGroup(const std::function<std::optional<QString>()>& body);
    // A change of `frame` from `before`: a new step unless the burst is the
    // frame's, and the burst's wait restarted.
    void noteUndo(const std::shared_ptr<Frame>& frame, EditState before);
    // Registers a step that puts `restoring` back into the frame, named
    // "Adjustment". Multi-frame commands call it once per changed frame
    // inside their group.
    void registerUndo(const std::shared_ptr<Frame>& frame, EditState restoring);
    // Carries out a registered step (undo and redo alike).
    void restoreEdit(const std::shared_ptr<Frame>& frame, const EditState& restoring);
    // A frame's save to the catalogue.
    void saveFrame(Frame& frame, bool writingMark);
    // Auto tone; `joinsReset`: Auto Convert's reset opened the step the
    // result belongs to.
    void startAutoTone(bool sameStep, bool joinsReset);
    // ---- end of editing ----------------------------------------------------------
    // ---- shell top bar ----
  public:
    // Sync from the top bar: with fewer than two frames selected asks the
    // window to confirm the whole roll, else syncs every group to the other
    // selected frames at once.
    virtual void syncSettingsAsking();

  private:
    // ---- end of shell top bar ----

    // ---- Known rolls ------------------------------------------------------------
    // The film-roll list across launches: its filter and orders, restoring it
    // at launch, offline rolls and mounted drives, locating moved folders,
    // adopting browsed ones, content fingerprints, and adding, creating,
    // removing and renaming rolls. Catalogue calls run on the GUI thread;
    // folder walks, registrations and bookmark checks on the viewer lane,
    // fingerprints on the background lane.
  public:
    // The rolls passing `rollFilter`, in the `rollSort` order; recomputed on
    // every read.
    RollList visibleRolls() const;
    // The library grid's frame filter: at least `minRating` stars and, when
    // `labelFilter` is set, that label.
    bool passesFilter(const Frame& frame) const;
    // The frame filter hides something.
    bool filterActive() const;

    // Lists every catalogue roll as a shell (offline when its folder is
    // missing), reopens the most recent one that is there, and starts
    // watching for mounted drives. `done` runs when it has finished.
    void restoreRolls(std::function<void()> done = {});
    // The watcher whose events bring offline rolls back; restoring makes the
    // system's one unless one was given first. It must outlive the store.
    void watchMounts(MountWatcher& watcher);
    // The advice shown for the missing last roll.
    static QString missingRollAdvice(const Roll& roll);
    // The folder is on a removable drive, or lies inside a "DCIM" folder.
    static bool onCameraCard(const QString& folder);
    static bool onCameraCard(const QString& folder, const VolumeInfo& volumes);
    // Why the roll's files can't be renamed in place; absent when they can.
    static std::optional<QString> readOnlyFolder(const QString& folder);
    static std::optional<QString> readOnlyFolder(const QString& folder, const VolumeInfo& volumes);

    // Asks where a catalogue roll's folder is now, checks the chosen folder
    // for its photos, and relocates the roll there.
    void locate(const std::shared_ptr<Roll>& roll);
    // Makes a browsed roll a catalogue roll and puts it first in the list;
    // true when it is one afterwards.
    bool adopt(const std::shared_ptr<Roll>& roll, bool quietly);
    // Reads missing content fingerprints on the background lane, one pass at
    // a time; requests during a pass make exactly one more pass.
    void fingerprintInBackground();
    // Points the library's adopt and fingerprint hooks at this store (held
    // weakly); done once at launch.
    void hookLibrary();

    // Adds every folder with scans below `folder` (8 levels down) that isn't
    // a roll yet, appending shells; `done` gets the number added.
    void addRolls(const QString& folder, std::function<void(int added)> done = {});
    // How many folders with scans below `folder` aren't rolls yet (the
    // folder itself not counted).
    void newRollsInside(const QString& folder, std::function<void(int count)> done);
    // Adds the rolls inside a browsed folder and shows the first of them
    // while the viewer still shows that empty folder.
    void addRollsInside(const QString& folder, std::function<void()> done = {});
    // Takes the roll out of the library and the list; its folder and files
    // stay. A failed catalogue removal changes nothing.
    void removeRoll(const std::shared_ptr<Roll>& roll);
    // The title and stock as typed; blank text means: from the folder name.
    void renameRoll(const std::shared_ptr<Roll>& roll, const QString& title, const QString& stock);
    // The roll details sheet's save: the name, stock, details and date.
    void updateRoll(const std::shared_ptr<Roll>& roll, const QString& title, const QString& stock,
                    const RollDetails& details);

  protected:
    // One fingerprint pass over every roll, run on the background lane;
    // gives the number of files fingerprinted.
    virtual std::function<std::uint32_t()> fingerprintPass(std::shared_ptr<const CorvelCore::Catalog> catalog) const;

  private:
    // Makes the folder holding `frame` a catalogue roll (loading it first
    // when it isn't listed) and gives the frame its catalogue id.
    void adoptFolder(Frame& frame);
    // The catalogue id of the image at `file`: its roll registered and the
    // roll's files reconciled where needed, the frames' ids set. Absent when
    // no roll has the file. Throws what the catalogue throws (another
    // program's lock among it).
    std::optional<QString> catalogIdOfFile(const QString& file);
    // Registers a browsed roll's folder in the catalogue; throws as the
    // catalogue does. Then the rest of adopting: its frames' ids, recorded
    // guesses, its place in the list.
    void registerRoll(Roll& roll);
    void finishAdopting(const std::shared_ptr<Roll>& roll, bool quietly);
    // Reconciles a catalogue roll's frames with its images and gives the
    // frames their ids; throws as the catalogue does.
    void syncFrames(Roll& roll);
    // Runs one fingerprint pass, then another while more were asked for.
    void runFingerprintPass();
    // The catalogue counts of library views; nothing until they come.
    virtual void refreshCounts(std::chrono::milliseconds after);
    // Registers the folders one after the other; then shells or adoptions.
    // Finds the rolls in and under `chosen` (under it alone when
    // `insideOnly`) on the viewer lane, then registers them.
    void findAndRegister(const QString& chosen, bool insideOnly, std::function<void(int)> done);
    void registerFolders(const QString& chosen, QStringList folders, bool deeper, std::function<void(int)> done);
    void finishRestore(std::vector<CorvelCore::RollRecord> records,
                       std::vector<std::optional<std::pair<std::optional<QString>, bool>>> resolved);

    QPointer<MountWatcher> mountWatcher_;
    // ---- end of known rolls -------------------------------------------------------
    // ---- Batch rename --------------------------------------------------------
    // The open roll's files (or the selected ones, with their twins) get one
    // base name and running numbers; plan and checks in app/rename/. The
    // rename runs on the GUI thread, synchronously.
  public:
    // The frames to rename before twins join them.
    FrameList renameTargets() const;
    // The plan for the sheet's three inputs.
    RenamePlan renamePlan(const QString& base, std::int64_t start, std::int64_t digits) const;
    // The plan's first problem as a sentence, or nothing. Without folder
    // facts the folder is listed and its volume asked now.
    std::optional<QString> renameProblem(const RenamePlan& plan,
                                         const std::optional<RenameFolderFacts>& folder) const;
    // The moves with the companions that travel with them.
    static FileMoves renameMoves(const FileMoves& moves, const QSet<QString>& existing);
    // Carries the plan out: checks the folder as it is now, moves the files
    // and their companions in two phases, records the new names in the
    // catalogue, reloads the roll keeping selection and current frame, and
    // registers the undo step "Rename Frames". Nothing on success, else the
    // sentence for the sheet; a failure leaves every file with its name.
    std::optional<QString> rename(const RenamePlan& plan);
  private:
    // The moves carried out in the roll's folder, then catalogue, watch,
    // reload, thumbnails and the undo step; the undo step runs it again.
    std::optional<QString> renameFiles(const std::shared_ptr<Roll>& roll, const FileMoves& moves);
    // The catalogue's sentence while a catalogue roll can't be renamed
    // because the catalogue is closed.
    std::optional<QString> renameCatalogProblem(const Roll& roll) const;

  protected:
    // The file moves of a rename; tests hand in their own.
    virtual FileMover& fileMover();
    // Records the new file names in the catalogue, all or nothing; throws
    // what the catalogue throws. Nothing without a catalogue.
    virtual void saveFileNames(const std::vector<CorvelCore::ImageRename>& renames);
    // Tells the watched-folder intake that these files of `folder` are not
    // new arrivals; nothing until the watched folder comes.
    virtual void markSeen(const QStringList& names, const QString& folder);

  private:
    // Registers "Rename Frames": undoing runs the moves backwards, and a
    // failure shows on the banner.
    void registerRenameUndo(const std::shared_ptr<Roll>& roll, const FileMoves& moves);
    // ---- end of batch rename -------------------------------------------------
    // ---- Thumbnails, film-type votes and the before view ----------------------
  public:
    // A rendered thumbnail: at most 360 pixels on the long edge, with the
    // film type it was rendered as (the engine's guess unless confirmed), the
    // frame's analysis and, unconfirmed, the file's own orientation.
    struct Thumbnail {
        QImage image;
        CorvelCore::FilmGuess guess;
        CorvelCore::Analysis analysis;
        std::optional<CorvelCore::Orientation> orientation;
    };
    // Opens the file at half size and renders its thumbnail in Display P3;
    // nothing when the preview gives no image. Throws when the file can't be
    // opened, or `stop` (may be null) was raised while it was. Off the GUI
    // thread.
    static std::optional<Thumbnail> thumbnail(const ImageEngine& engine, const QString& file,
                                              const CorvelCore::ConversionSettings& settings, bool confirmed,
                                              const std::int32_t* stop = nullptr);

    // The roll's film type from its frames' votes: at least 4 votes, the
    // winner with two thirds of them, and no sure vote against it.
    static std::optional<CorvelCore::FilmType> rollVote(const std::vector<CorvelCore::FilmGuess>& votes);
    static std::optional<CorvelCore::FilmType> rollVote(const Roll& roll);
    // The film type the roll's stock names, unless a frame contradicts it.
    static std::optional<CorvelCore::FilmType> stockVote(const Roll& roll);
    // Applies the roll's vote (else its stock's) to the roll's unconfirmed
    // frames, as the thumbnails do when guesses arrive; developer runs call
    // it to check the decisions.
    void applyVote(const std::shared_ptr<Roll>& roll, bool render) { applyRollVote(roll, render); }
    // The roll's vote (else its stock's) written into its unconfirmed
    // frames that have a guess; gives the frames whose film type changed.
    static FrameList takeRollVote(const Roll& roll);
    // The colour-negative frames that share the roll's colour balance: those
    // of process 2 and later when there are any, else all of them.
    static FrameList colorLockFrames(const Roll& roll);
    // "rollLock.<kind>.<catalogue id or cleaned folder path>".
    static QString rollLockKey(const Roll& roll, const QString& kind);
    // The stored lock choice; anything but a stored false reads as locked.
    static bool rollLockWanted(const Roll& roll, const QString& kind);

    // Asks the zoomed viewer to scroll to a point of the picture (unit
    // coordinates, clamped); every request has a new id.
    void pan(QPointF center);

    // The active processors the thumbnail workers are counted from; the
    // machine's own until set.
    void setProcessorCount(int count);
    int processorCount() const;

  private:
    friend struct StoreTestAccess;  // tests reach the private steps through it
    struct ThumbnailJob;
    struct ThumbnailRunState;
    void thumbnailLookupEnded(const std::shared_ptr<ThumbnailRunState>& run);
    void pumpThumbnailRun(const std::shared_ptr<ThumbnailRunState>& run);
    void thumbnailRunEnded(const std::shared_ptr<ThumbnailRunState>& run);
    // The frame asked for goes first: while its scan opens, the open roll's
    // thumbnail runs start no render, and once its decode waits for memory,
    // the thumbnail scans still opening stop and go back to the front of
    // their runs. Both go on when the decode has ended.
    void giveWayToTheFrame();
    void resumeThumbnailRuns();
    // The runs held meanwhile (nothing else keeps a run with no render out).
    std::vector<std::shared_ptr<ThumbnailRunState>> heldThumbnailRuns_;
    // Renders the frame's thumbnail from the open scan with its settings
    // (crop mode, whose renders show the picture uncropped); one at a time.
    void thumbnailFromScan(const std::shared_ptr<Frame>& frame);
    // In crop mode: the current frame's settings changed since crop mode
    // last looked at it renders its thumbnail from the open scan; the first
    // look at a frame only notes its settings.
    void cropThumbnailDue();
    // In crop mode, before a change: notes the current frame's settings
    // unless crop mode has looked at that frame already.
    void noteCropFrame();

    std::optional<FileSettings> cropThumbnailFor_;
    bool cropThumbnailRunning_ = false;
    std::shared_ptr<Frame> cropThumbnailAgain_;
    // Works off `thumbQueue`, at most 3 hit renders at a time; comes with the
    // found images.
    virtual void pumpThumbnails();

    std::optional<int> processorCount_;
    // Raised when the open roll is left, or its thumbnails give way to the
    // frame asked for: the thumbnail renders of its frames end their scans'
    // opening at once, waiting for memory or decoding.
    StopFlag rollStop_;
    // ---- end of thumbnails, film-type votes and the before view ---------------

    // ---- Organising -------------------------------------------------------------
    // Ratings, colour labels and notes; tags; projects; and the results
    // pseudo-roll that shows found images. None of it registers undo.
    // Ratings and labels reach the catalogue through the frame save, notes
    // 0.5 s after the last change, everything else through guarded writes.
    // A browsed folder is added to the library before its photos are
    // organised. All on the GUI thread but the batched tag reads of found
    // images, which run on the utility lane.
  public:
    // What organising commands act on: the selected frames in roll order
    // when two or more are selected, else the current frame.
    FrameList projectTargets() const;
    // What tag commands act on: the selected frames when any are, else the
    // current frame.
    FrameList tagTargets() const;

    // The current frame rated; nothing without one.
    void setRating(int rating);
    // Clamped to 0 to 5 and saved, also when it was the frame's rating.
    // Without a catalogue nothing changes and the banner shows why.
    virtual void setRating(int rating, Frame& frame);
    // Every frame of `projectTargets` rated as `setRating` does.
    virtual void rateSelection(int rating);
    // Sets (or with none clears) one frame's label and saves it.
    void setLabel(std::optional<ColorLabel> label, Frame& frame);
    // The current frame's label cleared when it is `label`, else set to it.
    virtual void toggleLabel(ColorLabel label);
    // Every target gets `label`, unless all of them have it already: then
    // all lose it.
    virtual void labelSelection(ColorLabel label);
    // No label: every target's label cleared.
    void labelSelection(std::optional<ColorLabel> label);
    // Takes the text as the frame's notes and saves them 0.5 s after the
    // last change; equal text does nothing.
    void setNotes(const std::shared_ptr<Frame>& frame, const QString& notes);

    // The names of a typed tag list: split at commas, spaces and tabs
    // trimmed, empty pieces dropped; order and case as typed.
    static QStringList tagNames(QStringView text);
    // Adds the comma-separated names to every tag target.
    void addTags(const QString& text);
    // Adds one name as it is (a suggestion picked from the list).
    void addTag(const QString& name);
    // Removes one tag from every tag target.
    void removeTag(const QString& name);
    // Reads the tag counts and the tags of the open roll's frames again.
    void refreshTags();

    // Creates a project holding `frames` (in order); the new project, or
    // none when the catalogue refused it.
    std::optional<CorvelCore::ProjectRecord> createProject(const QString& name, const FrameList& frames);
    void addToProject(const CorvelCore::ProjectRecord& project, const FrameList& frames);
    // Takes frames out of the project the open roll shows, and reopens it.
    void removeFromProject(const FrameList& frames);
    void renameProject(const CorvelCore::ProjectRecord& project, const QString& name);
    // Deletes the project; its photos and their edits stay.
    void removeProject(const CorvelCore::ProjectRecord& project);
    // Shows the project's photos whose files are there as a roll of its own.
    void openProject(const CorvelCore::ProjectRecord& project);

    // Found images (with their settings, same order) as hits: those of
    // offline rolls last, with the offline sentence.
    HitList hits(const std::vector<CorvelCore::FoundImage>& found,
                 const std::vector<std::optional<CorvelCore::ConversionSettings>>& settings) const;
    // Shows the search's or the collection's hits, or leaves the results.
    void resultsChanged();
    // Shows the hits as the results roll; frames of files already shown
    // carry over, and the current file stays current.
    void presentResults(const HitList& hits, const QString& title);
    // Back to the roll the results were presented from, with its selection.
    void endResults();

  protected:
    // The catalogue read of one batch of found images' tags, run on the
    // utility lane.
    virtual std::function<std::vector<CorvelCore::ImageTags>()> tagBatchRead(std::vector<std::string> ids) const;

  private:
    // Gives frames of the open roll catalogue ids before they are organised:
    // a browsed roll is added to the library, on the results roll each
    // frame's folder.
    void adoptBeforeOrganising(const FrameList& frames);
    // No catalogue: shows why (unless a problem is shown) and gives true.
    bool catalogMissing();
    // One frame's notes written now; false when the write failed (said
    // unless `failureSaid`, for notes tried again).
    bool writeNotes(Frame& frame, bool failureSaid = false);
    // Reads the tags of hits not read yet, 250 ids a call, one call after
    // the other.
    void readTags(const HitList& hits);
    void readTagBatches(std::shared_ptr<std::unordered_map<std::string, QPointer<Frame>>> frames,
                        std::vector<std::string> ids, std::size_t from);
    // The project list read again; kept when it can't be.
    void reloadProjects();
    // The tags of the ids, by image id; empty without a catalogue or on error.
    static std::unordered_map<std::string, QStringList> tagsOfImages(const std::vector<std::string>& ids);
    void writeTags(const QStringList& names);
    // ---- end of organising --------------------------------------------------------

    // ---- Dust spots, marks and views ---------------------------------------
    // The Heal tab's side of the store. Spots are painted on the displayed
    // picture (fractions 0 to 1 of what the viewer shows) and kept in scan
    // coordinates (fractions of the scan before crop, straightening and
    // orientation; a radius is a fraction of the scan's long edge); the brush
    // radius is in pixels of the full scan. Every spot change goes through
    // `update`. Dust marks are what Find Likely Dust found on the current
    // frame and the user hasn't healed or unmarked yet; they have undo steps
    // of their own that act only while their frame is shown in the Heal tab.
  public:
    // A spot as the overlay draws it: centre in displayed coordinates, radius
    // as a fraction of the displayed picture's width.
    struct DisplayedSpot {
        double x = 0;
        double y = 0;
        double r = 0;
    };
    // Where a spot shows on the displayed picture; nothing when its centre
    // (or both of its sides) is cropped away, or without a scan, analysis,
    // scan information or rendered picture.
    std::optional<DisplayedSpot> displayedSpot(const CorvelCore::Spot& spot) const;
    // A scan point on the displayed picture; nothing when cropped away.
    std::optional<QPointF> displayedPoint(const CorvelCore::Point& point) const;

    // A click with the brush: a heal spot with a suggested source, or a clone
    // spot from the picked source (the clone notice without one). A click
    // off the scan adds nothing. Undo step "Heal" or "Clone", left open.
    void addSpot(double x, double y);
    // A drag along a hair or scratch: one spot along the path, its points at
    // least a quarter of the brush radius apart; a drag that stays within
    // that distance is a click at its first point.
    void addStroke(const std::vector<QPointF>& points);
    // Ctrl-click (or Alt-click): where the next clone spot copies from; the
    // clone tool becomes the tool. Off the scan nothing changes.
    void pickCloneSource(double x, double y);
    // Where the source of a clone spot placed at this displayed point would
    // show; nothing without a picked source or kept offset.
    std::optional<QPointF> clonePoint(double x, double y) const;
    // Spot edits by index; an index outside the spots changes nothing.
    // Moving keeps the source and drops the speck outline; resizing takes
    // scan pixels, kept within 2 to 600, and merges with quick edits.
    void moveSpot(int index, double dx, double dy);
    void resizeSpot(int index, float pixels);
    void moveSource(int index, double x, double y);
    void toggleSpotHidden(int index);
    void setSpotClone(int index, bool clone);
    // "[" (-1) and "]" (1): the selected spot grows or shrinks by a fifth,
    // else the brush (4 to 300 pixels).
    void stepBrush(int direction);
    // Escape: deselects the spot, else forgets the clone source and offset;
    // false when there was nothing to cancel.
    bool cancelDustTool();
    void removeSpot(int index);
    void removeSelectedSpot();
    void clearSpots();

    // Find Likely Dust on the current frame: 120 marks at most, 400 on a
    // slide. Runs on the viewer lane and is never called off.
    void findDust();
    // A mark healed as a fill spot with the speck's outline ("Heal Speck"),
    // all marks at once ("Heal Dust"), or dropped ("Unmark Speck").
    void healCandidate(CorvelCore::DustCandidate mark);
    void healAllCandidates();
    void dismissCandidate(CorvelCore::DustCandidate mark);
    // Close-ups of the frame's spots and marks that lack one, 0.25 s after
    // the last request; all made again when the frame or its other settings
    // changed.
    void requestSpotThumbs();

    // The number a mark was shown with; it stays while others go.
    std::optional<int> dustNumber(const CorvelCore::DustCandidate& mark) const;
    // There are marks and the sensitivity moved 0.5 or more from theirs.
    bool dustSensitivityMoved() const;
    // The status line of Find Likely Dust.
    QString likelyDustNote() const;

    // The keys of `dustNumbers` ("x|y") and of `spotThumbs` ("x|y|r|" and the
    // path's "x,y" points joined by ";"), numbers in their shortest form
    // that reads back to the same float.
    static QString dustKey(const CorvelCore::DustCandidate& mark);
    static QString thumbKey(const CorvelCore::Spot& spot);

  private:
    // The scan point under a displayed point, with the frame's settings and
    // analysis; nothing without a frame, scan or analysis.
    std::optional<CorvelCore::Point> scanPointAt(double x, double y) const;
    // A spot of the brush at a scan point, or nothing after the clone notice.
    std::optional<CorvelCore::Spot> brushSpot(const CorvelCore::Point& centre);
    // Appends a brush spot as the step "Heal" or "Clone".
    void appendBrushSpot(CorvelCore::Spot spot);
    // `update` with a change of the spot at `index`; true when it changed.
    bool changeSpot(int index, const std::function<void(CorvelCore::Spot&)>& change);
    // The source of a new clone spot at `centre`: the picked source (whose
    // offset is then kept), else the centre plus the kept offset within the
    // scan.
    std::optional<CorvelCore::Point> cloneSourceFor(const CorvelCore::Point& centre);
    // Appends the spots healing marks and names the step.
    void healMarks(std::vector<CorvelCore::Spot> spots, const QString& name);
    // A step that puts these marks and healed count back on the frame.
    void registerMarksUndo(const std::shared_ptr<Frame>& frame, std::vector<CorvelCore::DustCandidate> marks,
                           int healed);
    void restoreMarks(const std::weak_ptr<Frame>& frame, const std::vector<CorvelCore::DustCandidate>& marks,
                      int healed);
    // A search's result for `searched`: applied when that frame is shown
    // and rendered, dropped once another frame is shown.
    void takeDustSearch(const std::shared_ptr<Frame>& searched, std::vector<CorvelCore::DustCandidate> found,
                        std::uint32_t limit, float sensitivity);
    // A search's result for the current frame.
    void applyDustSearch(const std::vector<CorvelCore::DustCandidate>& found, std::uint32_t limit, float sensitivity);
    // The waits before the dust map and the close-ups are made; a newer
    // request replaces (and so calls off) the waiting one.
    std::shared_ptr<Delay> dustViewWait_;
    std::shared_ptr<Delay> closeupWait_;
    // ---- end of dust spots, marks and views ------------------------------------
    // ---- Roll locks, crop and orientation ---------------------------------------
    // After roll analysis the colour negatives of a roll can share its colour
    // slopes (the colour lock) and its density range (the contrast lock); one
    // frame may keep its own contrast. The choices are kept per roll in the
    // defaults store; whether a roll is locked is read from its frames. The
    // crop tool keeps `cropBox` in displayed coordinates (straightened,
    // turned and mirrored, uncropped) and stores it as the settings' crop in
    // the unturned space. Commands that change several frames write their
    // settings directly, save each changed frame at once, group their undo
    // steps under one name and render only the current frame.
  public:
    // Every colour-lock frame carries slopes; false with no open roll or no
    // lock frames.
    bool rollColorLocked() const;
    // Gives the colour-lock frames the roll's slopes, or takes the slopes
    // from every colour negative: one step "Roll Color Balance". Locking
    // before the roll was analysed changes and stores nothing.
    void setRollColorLock(bool locked);
    // Some contrast-lock frame carries the roll range, and every one without
    // it keeps its own contrast by choice.
    bool rollContrastLocked() const;
    // Gives the contrast-lock frames the roll's range, or takes it away: one
    // step "Roll Contrast". Needs the roll range to lock.
    void setRollContrastLock(bool locked);
    // Lets the open roll's frame of this number out of the contrast lock: it
    // joins the roll's own-contrast list and loses its roll range, as the
    // step "Own Contrast". Nothing without a roll range on it.
    void useOwnContrast(int number);
    // The numbers of the colour negatives of process 1 without slopes, when
    // the roll also has later ones: the frames the colour lock leaves out.
    std::vector<int> rollColorLockLeavesOut() const;
    // The film base's colour under the frame's settings; only for the
    // current frame with a decoded scan and an analysis.
    std::optional<CorvelCore::Rgb> baseSwatch(const Frame& frame) const;
    // Asks the window to confirm syncing this frame's settings to the roll.
    void applyToRoll();
    // Colour negatives of process 2 and later, in roll order.
    static FrameList contrastLockFrames(const Roll& roll);
    // The key a frame goes by in the own-contrast list: its catalogue id,
    // else its file name.
    static QString frameLockKey(const Frame& frame);

    // The crop overlay's box, ended dragging: stored as the current frame's
    // crop (as the engine trims it), with the shape the chosen aspect holds
    // as its crop ratio (none for `free`), and shown as stored. Needs a
    // decoded scan and an analysis.
    void commitCropBox(const CorvelCore::CropRect& box);
    // Levels the picture along a line drawn on the crop overlay (points, y
    // downwards): a horizon within 45 degrees, else a vertical. Disarms the
    // level tool; a line of 8 points or less changes nothing else.
    void straighten(QPointF from, QPointF to);
    // Asks for the aspect as the current frame's crop ratio, through the
    // settings update: the engine then crops to the largest box of that
    // shape in the frame's own crop, or without one in what the frame keeps,
    // at every angle, lens correction and size. The shape comes from the
    // frame, never from the picture on screen, which may still be the last
    // frame's. `original` without a crop asks for no shape (the frame's own);
    // with one it needs the decoded scan. `free` clears the crop ratio,
    // keeping as the crop the box the ratio placed (with the decoded scan).
    void applyAspect(CropAspect aspect);
    // With fewer than two frames selected asks the window to confirm the
    // whole roll; else applies the crop to the selection at once.
    void applyCropAsking();
    // Copies the current frame's crop, crop ratio, auto crop and straighten to the other
    // selected frames, or with fewer than two selected to the whole roll, as
    // one step "Apply Crop", and tells how many frames it reached.
    void applyCrop();
    // Turns (quarter turns clockwise as displayed) and mirrors the selected
    // frames, or the current one: one step "Rotate" (or "Flip" without
    // turns). Thumbnails of the other frames are turned, not rendered.
    void orientSelected(int turns, bool flipHorizontal, bool flipVertical);
    // The current frame's mirrors, through the settings update.
    void flipHorizontal();
    void flipVertical();
    // No manual crop, no crop ratio and no straightening, through the
    // settings update.
    void resetCrop();
    // The width-over-height ratio of an aspect choice: none for `free`,
    // `imageAspect` for `original` (also upright), else the fixed ratio,
    // inverted when `portrait`.
    static std::optional<double> aspectRatio(CropAspect aspect, bool portrait, double imageAspect);
    // "(Ctrl+Z undoes)" with the keys of the window's Undo action.
    QString undoesHint() const;
    // A crop (fractions of the straightened scan before orientation) as a
    // box over the picture crop mode shows, `shown` being the part of the
    // straightened scan that picture covers; corners put back in order.
    static CorvelCore::CropRect displayedBox(const CorvelCore::CropRect& crop,
                                             const CorvelCore::Orientation& orientation,
                                             const CorvelCore::CropRect& shown);
    // The other way: a box over the picture crop mode shows as a crop of
    // the straightened scan.
    static CorvelCore::CropRect cropOfBox(const CorvelCore::CropRect& box, const CorvelCore::Orientation& orientation,
                                          const CorvelCore::CropRect& shown);
    // The crop ratio (width over height in pixels, before turning) of a
    // shape that is `displayed` wide on a picture turned `orientation`.
    static float ratioBeforeTurning(double displayed, const CorvelCore::Orientation& orientation);

  private:
    // The part of the straightened scan that crop mode shows for the
    // current frame: the whole scan, or, once it is turned or
    // lens-corrected, the part of it that the engine keeps without a crop.
    CorvelCore::CropRect croppingArea(const Frame& frame) const;
    // The width over height, in pixels before turning, of the picture crop
    // mode shows for the current frame; needs its decoded scan and analysis.
    std::optional<float> shownRatio(const Frame& frame) const;
    // The crop ratio the chosen aspect holds on the current frame: none for
    // `free`, the shown picture's own for `original`.
    std::optional<float> chosenRatio(const Frame& frame) const;
    // Applies `change` to each colour negative among `frames`; those it
    // changed are confirmed, saved and given undo steps grouped under
    // `name`. Then the current frame renders and the roll's thumbnails are
    // made anew.
    void changeLockFrames(const FrameList& frames, const SettingsChange& change, const QString& name);
    // Turns and mirrors a frame's thumbnail as its picture turned, and puts
    // it in the thumbnail cache on the utility lane.
    void turnThumbnail(Frame& frame, int turns, bool flipHorizontal, bool flipVertical);
    // ---- end of roll locks, crop and orientation --------------------------------
    // ---- export jobs and contact sheets ----
    // Exports write finished files of the open roll through the engine, at
    // most two full-size conversions at once (one when a source exceeds 60
    // megapixels) on the viewer lane; contact sheets hand the roll's items to
    // the contact-sheet maker.
  public:
    // The frames an export of `frames` would take, in roll order.
    FrameList exportTargets(ExportFrames frames) const;
    // Names the files, makes the folder and starts the jobs; progress goes to
    // `exporting`, the end to a notice or `exportReport`.
    void exportFiles(const ExportOptions& options);
    // Exports the frames kept in `exportRetry` into `folder` with the first
    // run's options.
    void exportAgain(const QString& folder);
    // "<roll>/Exports"; for a card, project or results roll
    // "<library>/Exports/<safe roll name>". Nothing without an open roll.
    std::optional<QString> defaultExportFolder() const;
    // The header probe exports use to find large sources; off the GUI thread.
    void setMegapixelsProbe(std::function<double(const QString&)> probe);
    // Stop in the export's progress: no further job starts, a job whose
    // scan is still opening (waiting for memory or decoding) ends at once,
    // one converting finishes its file; the end is a notice of the frames
    // written, and the progress goes at once.
    void cancelExport();

    // What a contact sheet shows: the selection (two or more frames) or the
    // whole roll, and its heading.
    struct ContactSheetSource {
        std::vector<ContactSheetItem> items;
        std::vector<QImage> thumbnails;
        QString title;
        QString subtitle;
    };
    std::optional<ContactSheetSource> contactSheetSource() const;
    // Writes the sheet through the maker; `done` gets the written files
    // (none when nothing was written, also when a sheet is being written).
    void exportContactSheet(const ContactSheetOptions& options, const QString& to, bool open,
                            std::function<void(QStringList)> done = {});
    // The maker sheets are written with; it must outlive the store.
    void setContactSheetMaker(ContactSheetMaker* maker);
    // Stop in the contact sheet's progress: the scans being opened end at
    // once and nothing is written; the progress ends with no problem.
    void cancelContactSheet();
    // Whether the contact sheet being written was stopped.
    bool contactSheetStopped() const { return contactSheetProgress() && contactSheetStop_.raised(); }

  private:
    struct ExportRun;
    // An export asked for while some of its frames' film types are still to
    // come (the roll's thumbnail run guesses them) waits: nothing is
    // converted with a type not yet known. Looked at again as guesses come
    // in and when the run ends.
    struct WaitingExport {
        ExportOptions options;
        std::shared_ptr<Roll> roll;
        int total = 0;
    };
    bool filmTypesToCome(const Roll& roll, const FrameList& frames) const;
    void exportWhenFilmTypesKnown();
    std::optional<WaitingExport> waitingExport_;
    void pumpExport(const std::shared_ptr<ExportRun>& run);
    void finishExport(const std::shared_ptr<ExportRun>& run);
    void contactSheetReport(int generation, Progress progress);
    // "Saved the contact sheet “<name>”", or "… in <n> pages" for several
    // files.
    static QString contactSheetSaved(const QStringList& files);
    // While `current` holds (an export or a contact sheet still being
    // written): whether its scans, which watch `stop`, wait for memory,
    // looked at every 250 ms, goes to `seen` (false once `stop` is raised).
    void watchWorkMemory(StopFlag stop, std::function<bool()> current, std::function<void(bool waiting)> seen);

    std::function<double(const QString&)> megapixelsProbe_;
    std::shared_ptr<Delay> exportHold_;
    std::shared_ptr<ExportRun> exportRun_;
    // Raised by Stop in the contact sheet's progress.
    StopFlag contactSheetStop_;
    ContactSheetMaker* contactSheetMaker_ = nullptr;
    int contactSheetRun_ = 0;
    // ---- end of export jobs and contact sheets ----

    // ---- roll analysis and flat fields ----
    // Analyze Roll measures every frame of the open roll once more, one
    // half-size scan at a time on the viewer lane, asks through `mixedBases`
    // when film bases disagree, then gives the frames the roll's base, colour
    // slopes and density range as the roll locks allow, as one undo step
    // "Analyze Roll", and keeps the report on the roll. Flat-field
    // calibrations are made from blank shots in the catalogue and given to
    // every frame of the open roll.
  public:
    // Starts Analyze Roll for the open roll; nothing without one, for a
    // project or the results, or while the roll is being analysed.
    void analyzeRoll();
    // The open roll's run, last report or neither.
    RollAnalysisState rollAnalysis() const;
    // The open roll's shared colour slopes.
    std::optional<CorvelCore::Rgb> rollSlopes() const;
    // Answers the pending mixed-bases question (true: lock). Nothing without
    // one; every question is answered once.
    void answerMixedBases(bool lock);

    // Makes a calibration of the blank shot at `path` on the viewer lane,
    // named after the file, reloads `flatFields` and gives it to the roll
    // that was open when it started, while that roll is still open (else it
    // is only stored and announced). `done` gets nothing on success, else the
    // sentence to show.
    void addFlatField(const QString& path, std::function<void(std::optional<QString>)> done = {});
    // Gives every frame of the open roll this calibration (none: no flat
    // field), as one undo step "Flat Field"; a roll whose base Analyze Roll
    // locked is analysed again, any other re-rendered.
    void setFlatField(const std::optional<QString>& id);
    // Renames a calibration; a name of only spaces and tabs does nothing.
    void renameFlatField(const QString& id, const QString& name);
    // Deletes a calibration; frames of the open roll naming it lose it.
    void removeFlatField(const QString& id);

    // How a blank shot becomes a stored calibration (path, name), on the
    // viewer lane; by default the catalogue's own measurement. Throws what
    // the catalogue throws.
    using CalibrationMaker =
        std::function<CorvelCore::Calibration(const CorvelCore::Catalog&, const std::string&, const std::string&)>;
    void setCalibrationMaker(CalibrationMaker maker);

  private:
    struct AnalysisRun;
    void measureNext(const std::shared_ptr<AnalysisRun>& run);
    void checkRun(const std::shared_ptr<AnalysisRun>& run);
    void handOver(const std::shared_ptr<AnalysisRun>& run);
    void finishAnalysis(const std::shared_ptr<AnalysisRun>& run, bool lock);
    // Puts the question up, first answering a pending one with "Don't Lock".
    void askMixedBases(MixedBases question);
    // Gives these frames of the open roll the flat field as one step "Flat
    // Field", then analyses the roll again when its base was locked, else
    // renders and makes the thumbnails anew.
    void changeFlatField(const FrameList& targets, const std::optional<std::string>& id);
    void reloadFlatFields();
    CalibrationMaker calibrationMaker_;
    // ---- end of roll analysis and flat fields ----
    // ---- search, folder search and collections ----------------------------
    // The library's search field over the catalogue or "this folder and
    // below" (through the folder index), the library views and smart
    // folders with their counts, and the found images' settings and hit
    // thumbnails. Queries and decoding run on the viewer lane, counts and
    // hit renders on the utility lane, index refreshes on the background
    // lane; every result is applied on the GUI thread only while what it was
    // made for is still current.
  public:
    // The search text with spaces and tabs trimmed from both ends.
    static QString searchQuery(const QString& text);
    // The grid shows the search's or collection's own state: there is text
    // or a collection, and the results roll isn't the open roll yet.
    bool showsResults() const;
    // The folder a folder-scope search looks in: the open roll's (or the
    // one behind the results) unless it belongs to a project, is a results
    // roll, is offline, or a collection is shown.
    std::optional<QString> searchFolder() const;
    // A tag picked in the sidebar: a library search for exactly that tag.
    void chooseTag(const QString& name);
    // Stores the trimmed search text as a smart folder (named `name`, or
    // the text when empty) and announces it; nothing without text.
    void saveSearchAsSmartFolder(const QString& name);

    // Refreshes the folder index for each existing root in turn, 20 s from
    // now, never alongside another refresh.
    void indexInBackground(const QStringList& roots);
    // Quitting: a running index refresh stops now (the index keeps what it
    // read), and so does the guessing of rolls not shown, so waiting for the
    // background lanes is short.
    void stopForQuit();
    // The index the folder search and background refresh use; null: none.
    // Until set, the process's own index.
    void setFolderIndex(FolderIndexAccess* index);
    FolderIndexAccess* folderIndex() const;

    // The four library views: all photos, recently added, favourites, edited.
    static const std::vector<Collection>& libraryViews();
    void showCollection(const Collection& collection);
    void showSmartFolder(const CorvelCore::SmartFolder& folder);
    // (Re)loads the shown collection's images, at most 20 000.
    void reloadCollection();
    // Adds or replaces a user smart folder; false when the catalogue refused
    // it (reported by the write).
    bool saveSmartFolder(const CorvelCore::SmartFolder& folder);
    void removeSmartFolder(const CorvelCore::SmartFolder& folder);

    // Where the chunks of `withSettings` start for `count` images on
    // `cores` processors: at least 256 images a chunk.
    static std::vector<std::size_t> settingsChunks(std::size_t count, int cores);
    // The decoded settings of each found image, in order: nothing for an
    // image without settings text or with text that isn't settings. Chunks
    // are decoded in parallel; off the GUI thread.
    static std::vector<std::optional<CorvelCore::ConversionSettings>> withSettings(
        const std::vector<CorvelCore::FoundImage>& found, int cores);

    // Hits for the found images that keep the shown hits whose id, settings
    // text, rating and label are unchanged.
    HitList folderHits(const std::vector<CorvelCore::FoundImage>& found,
                       const std::vector<std::optional<CorvelCore::ConversionSettings>>& settings) const;

  protected:
    // The catalogue reads of a library search (a tag, or the words), of a
    // collection's images and of the collection counts, run on their lanes;
    // they throw what the catalogue throws. Tests wrap them.
    virtual std::function<std::vector<CorvelCore::FoundImage>()> searchRead(QString query,
                                                                           std::optional<QString> tag) const;
    virtual std::function<std::vector<CorvelCore::FoundImage>()> collectionRead(CorvelCore::SmartRule rule) const;
    virtual std::function<std::vector<std::uint32_t>()> countsRead(std::vector<CorvelCore::SmartRule> rules) const;

  private:
    struct IndexRun;
    struct FolderSearchRun;
    // The debounced library search of `query` under `task`.
    void searchLibrary(const TaskHandle& task, const QString& query);
    void runFolderSearch(const QString& query, const QString& folder);
    void folderSearchCovered(const std::shared_ptr<FolderSearchRun>& run, bool covered);
    void watchIndexing(const std::shared_ptr<FolderSearchRun>& run);
    void showFolderResults(const QString& query, const QString& root, const TaskHandle& task,
                           std::function<void()> then);
    std::shared_ptr<IndexRun> refreshIndex(const QString& root, bool forSearch);
    void indexNextRoot(const QStringList& roots, int at);
    void countsDue(const TaskHandle& task);

    std::optional<FolderIndexAccess*> folderIndex_;
    std::shared_ptr<IndexRun> indexRun_;
    // Folder-result queries by number: a result older than the one shown
    // last is dropped.
    int folderShows_ = 0;
    int folderShown_ = 0;
    // ---- end of search, folder search and collections ----------------------
    // ---- settings paste, sync and versions ----
    // Settings travel between frames as settings groups (those a develop
    // preset carries); no group holds a frame's film base, crop, dust spots
    // or neutral point, so every target keeps its own. Paste and sync change
    // each target directly, save every changed frame at once and undo as one
    // step. Versions are the frame's saved states in the catalogue as the
    // History panel lists them; restoring one is an ordinary edit of the
    // current frame.
  public:
    using GroupList = std::vector<CorvelCore::PresetGroup>;

    // The current frame's settings into `clipboard`; nothing without one.
    void copySettings();
    // The clipboard's groups (none given: every group) onto the selected
    // frames as the step "Paste Settings"; nothing with an empty clipboard.
    void pasteSettings(const std::optional<GroupList>& groups = std::nullopt);
    // The current frame's groups onto `syncTargets` as the step "Sync", and
    // tells how many frames it reached.
    void syncSettings(bool wholeRoll, const std::optional<GroupList>& groups = std::nullopt);
    // The frames a sync would change: the other selected frames, or with
    // fewer than two selected (or `wholeRoll`) every other frame of the
    // roll; unreadable frames left out.
    FrameList syncTargets(bool wholeRoll) const;

    // The frame's versions, newest first; empty without a catalogue id or
    // catalogue, or when its history can't be read.
    std::vector<Revision> revisions(const Frame& frame) const;
    // Names the version; an empty name removes it. Failures reach the banner.
    void nameVersion(const Revision& revision, const QString& name);
    // What naming reads as after "Couldn't ".
    static QString versionNameOperation(const QString& name);
    // Restores a version's settings JSON (none: "Original", the automatic
    // conversion) into the current frame as the step "Restore Version",
    // keeping the frame's flat-field calibration. Needs the decoded scan.
    void restoreVersion(const std::optional<std::string>& json);
    // A preview of a version on the open scan, rendered on the viewer lane at
    // `maxEdge` in Display P3; `done` gets a null image without a scan.
    // Nothing of the store changes.
    void renderVersion(const std::optional<std::string>& json, std::uint32_t maxEdge,
                       std::function<void(QImage)> done);
    // The settings of "Original": the defaults with the scan's guessed film
    // type and the file's own orientation.
    static CorvelCore::ConversionSettings originalSettings(const OpenedScan& scan);
    // Moves the frames made with an older conversion process to the current
    // one, saved at once, as one step ("Update to Current Conversion" for
    // one frame, else "Update Roll to Current Conversion"). The edit mark
    // and `userEdited` stay as they were.
    void updateToCurrentProcess(const FrameList& frames);

  private:
    // Copies the groups of `source` into each readable target; the changed
    // ones are confirmed, marked edited, saved and given undo steps grouped
    // under `stepName`. Renders when the current frame is a target and makes
    // all targets' thumbnails. True when a frame changed.
    bool apply(const CorvelCore::ConversionSettings& source, const FrameList& targets,
               const std::optional<GroupList>& groups, const QString& stepName);
    // ---- end of settings paste, sync and versions ----
    // ---- adjustment panels ----
  public:
    // `change` as an undo step of its own: the running merge ends first, so
    // it never joins an edit made just before it, while edits right after it
    // join its step. The step is named `name` when the settings changed.
    // True when they did.
    bool updateAsOwnStep(const SettingsChange& change, const QString& name);

  private:
    // ---- end of adjustment panels ----

    // ---- Heal tab ----
  public:
    // Clear Marks: the marks and their search state go; nothing is healed
    // and no undo step is made.
    void clearMarks();

  private:
    // ---- end of Heal tab ----
    // ---- library grid ----
  public:
    // The library grid asks for the thumbnail of a hit it draws; the store
    // loads each hit's once (see `loadThumbnail`).
    void requestThumbnail(const std::shared_ptr<SearchHit>& hit) { loadThumbnail(hit); }

  private:
    // ---- end of library grid ----
    // ---- presets and Looks ----
    // Develop presets are catalogue rows made from the current frame's
    // settings and the groups the user ticks; applying one copies only those
    // groups into every target as one undo step "Apply Preset", so no frame
    // loses its own film base, crop, dust spots or neutral point. Preset
    // files hold the engine's preset text unchanged. Imported Looks are files
    // of the Looks folder (app/library/LookLibrary.h); importing one gives it
    // to the current frame.
  public:
    // What applying a preset changes: the selected frames in roll order when
    // two or more are selected, else the current frame; none without one.
    FrameList presetTargets() const;
    // A new preset of the current frame's settings under a new id. The name
    // is kept as typed; one of only spaces and tabs, or no group, stores
    // nothing. Nothing without a current frame.
    void savePreset(const QString& name, const GroupList& groups);
    // The preset's settings taken anew from the current frame, keeping its
    // id, name and groups.
    void updatePreset(const CorvelCore::Preset& preset);
    // The same preset under a new name; a blank name does nothing.
    void renamePreset(const CorvelCore::Preset& preset, const QString& name);
    // Deletes the preset's row; only when that succeeded it leaves the list.
    void removePreset(const CorvelCore::Preset& preset);
    // The preset's groups onto `presetTargets` as the step "Apply Preset";
    // unchanged frames are neither saved nor undone, but every target's
    // thumbnail is made anew.
    void applyPreset(const CorvelCore::Preset& preset);
    // Adds the preset of a preset file, under a new id when its id is empty
    // or already listed. False when the file can't be read (or is larger than
    // a preset can be) or holds no preset this build reads.
    bool importPreset(const QString& path);
    // Writes the preset's text to `path` atomically; a failure is told in an
    // alert.
    void exportPreset(const CorvelCore::Preset& preset, const QString& path);
    // The extensions preset files are imported with: "orvpreset" and
    // "corvelpreset". Export writes "orvpreset".
    static const QStringList& presetExtensions();
    // Imports a Look file and gives the Look to the current frame (an equal
    // known Look instead, with a notice); a file that is no Look is told in
    // an alert.
    void importLook(const QString& path);

  private:
    // Adds or replaces the preset's row, then lists the presets again (kept
    // as they were when the listing fails).
    void storePreset(const CorvelCore::Preset& preset);
    // ---- end of presets and Looks ----

    // ---- capture intake ----
    // Every new file (a tethered capture, a download from the camera's card,
    // a settled file of the watched folder) comes in through `addCaptured`:
    // it goes to the capture roll, copied in under the roll's next numbered
    // name when it lies anywhere else, and becomes a frame that carries on
    // the look of the frame on screen. Copies run on the utility lane; the
    // rest on the GUI thread.
  public:
    // At launch, once: the library's hooks, the clean-up at quit, the
    // catalogue checkpoint every 300 s, the capture controller's callbacks,
    // camera browsing and the watched folder.
    void setUpCapture();
    // The capture controller's callbacks and the watch's services alone:
    // what `setUpCapture` does without the camera, the quit handler and the
    // checkpoints.
    void connectCapture();
    // The roll the next file goes to: the capture roll while it is known,
    // else the open roll (or the one behind the results) unless it shows a
    // project or results.
    std::shared_ptr<Roll> captureTarget() const;
    // Makes the open roll the capture roll (not a project or the results).
    void captureHere();
    // The base name the roll's next captured file gets: the folder's name,
    // "_" and a number of at least three digits that no file, catalogue
    // image or reservation of the roll has.
    QString nextCaptureName(const Roll& roll) const;
    // The highest number at the end of the scan names ("_", "-" or " " and
    // one to three digits before the extension); 0 when none has one.
    static int highestFrameNumber(const QStringList& names);
    // Brings the file into the capture roll; `done` runs when it has been
    // added, or refused with a status.
    void addCaptured(const QString& file, std::function<void()> done = {});
    // Quitting: waits until no copy into a roll runs (those queued run
    // first), at most until `deadline`: false when one still runs then (a
    // copy from a folder that stopped answering may never end).
    bool waitForCopies(const QDeadlineTimer& deadline);

  private:
    struct RunningCopies;
    // Step 5 of adding: the copy under a reserved name, tried again under
    // the next name when the chosen one was taken meanwhile.
    void copyIn(const std::shared_ptr<Roll>& target, const QString& source, std::function<void()> done,
                int attempts);
    // Steps 6 onwards: `file` lies in the target's folder.
    void addInRoll(const std::shared_ptr<Roll>& target, const QString& file, const std::optional<QString>& source);
    // The settings a new frame of `target` starts with, and its pending look.
    std::pair<CorvelCore::ConversionSettings, std::optional<CorvelCore::FilmType>> startingSettings(
        const Roll& target) const;
    std::shared_ptr<RunningCopies> runningCopies_;
    bool captureSetUp_ = false;
    // ---- end of capture intake ----

    // ---- the open roll's folder ----
    // The open roll (not a project or the results) follows its folder while
    // it is open: scans added there join it once they have stopped changing,
    // scans removed leave it, and a scan renamed keeps its frame under its
    // new name. A capture being copied in is left to the intake; so are new
    // scans of the watched folder while it is watched, which the watch
    // brings in with the look they carry on.
  private:
    struct FolderFollow;
    void followOpenRoll();
    void lookAtFollowedFolder();
    // Brings the roll's frames in step with `scans`: frames of files still
    // listed stay as they are (renumbered), a file the catalogue knows under
    // another name takes that image's frame, new files get new frames (not
    // with `leaveNew`), and the frames of files gone leave. The selection
    // and the current frame follow; new frames get their thumbnails.
    void takeListing(const std::shared_ptr<Roll>& roll, const ScanListing& scans, bool leaveNew);
    std::shared_ptr<FolderFollow> follow_;
    // ---- end of the open roll's folder ----

    // ---- sidebar sheets ----
  public:
    // Counts the photos `rule` matches on the utility lane and hands the
    // number to `done` on the GUI thread (none when counting failed), unless
    // `context` is gone by then. False, and `done` is never called, while the
    // catalogue isn't open.
    bool countPhotos(CorvelCore::SmartRule rule, QObject* context,
                     std::function<void(std::optional<std::uint32_t>)> done);
    // Renames a tag on every photo; onto a name already in use (letter case
    // ignored) the two tags merge. The tag lists are read again whatever the
    // outcome.
    void renameTagEverywhere(const QString& oldName, const QString& newName);
    // Removes a tag from every photo, then reads the tag lists again.
    void deleteTagEverywhere(const QString& name);

  private:
    // ---- end of sidebar sheets ----

    // ---- scripted viewer ----
  public:
    // What a scripted run's notes step, view step and crop-box settle reach:
    // pending notes written at once, whether the shown before image is
    // current, and the crop box read again from the current frame.
    void flushPendingNotes() { flushNotes(); }
    bool beforeImageCurrent() const { return beforeIsCurrent(); }
    void reloadCropBox() { loadCropBox(); }
    // Starts the current search again, as a change of its text would.
    void searchAgain() { runSearch(); }

  private:
    // ---- end of scripted viewer ----

    StoreServices services_;
};
