// The document store's side of capture: where new files go, their names,
// copying them into the capture roll, and the look a new frame carries on.

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>

#include "app/camera/CaptureManager.h"
#include "app/camera/FileCopy.h"
#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/AppDefaults.h"
#include "app/services/Clock.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/services/ScanExtensions.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// Takes newly captured files into a roll: it finds the target roll, gives the next free numbered
// name, copies a file in when it lies outside the roll's folder, and then adds the frame with its
// settings, catalogue id and thumbnail. The capture manager reaches the store through callbacks
// that are set once, before it starts. reservedNames_ holds names whose files may not exist yet,
// and runningCopies_ counts the copies that quitting waits for. A frame can start with the look of
// an earlier one, which finishLook settles once the film type is known.
constexpr Clock::Duration checkpointInterval = std::chrono::seconds(300);
// How often a copy picks the next name when its name was taken meanwhile.
constexpr int copyAttempts = 3;

QString withoutExtension(const QString& name) {
    // A dot in first place doesn't count as the start of an extension: "a.b.tif" gives "a.b",
    // while ".tif" stays whole.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// Runs the catalogue's checkpoint every 300 s for the life of the process.
void checkpointLoop(Clock& clock) {
    // The next run is scheduled only after this one's work, so runs of one loop don't overlap. A
    // checkpoint that throws is passed over and tried again at the next interval. The clock is
    // held by reference and has to outlive the scheduled call.
    clock.schedule(checkpointInterval, [&clock] {
        if (const CorvelCore::Catalog* catalog = Library::catalog()) {
            try {
                catalog->checkpoint();
            } catch (const std::exception&) {
            }
        }
        checkpointLoop(clock);
    });
}

// The film type live view inverts for: the capture roll's chosen type, else
// that of its selected (or newest) frame, else the roll's.
CorvelCore::FilmType liveFilm(const RollStore& store) {
    const std::shared_ptr<Roll> target = store.captureTarget();
    if (!target)
        return CorvelCore::FilmType::colorNegative;
    if (target->chosenFilmType())
        return *target->chosenFilmType();
    std::shared_ptr<Frame> shown;
    // Only the open roll has a selected frame; for another roll the last frame in the list stands
    // in. An open roll with nothing selected goes on to the roll's own type.
    if (target == store.roll())
        shown = store.frame();
    else if (!target->frames().empty())
        shown = target->frames().back();
    if (shown)
        return shown->settings().filmType;
    return target->filmType().value_or(CorvelCore::FilmType::colorNegative);
}

}  // namespace

// The copies into roll folders still running; quitting waits for them.
struct RollStore::RunningCopies {
    std::mutex mutex;
    std::condition_variable ended;
    // Guarded by mutex; a Ticket adds one when it is made and takes one off when it goes.
    int running = 0;

    // Held by one copy's work; letting go of it (also when the work is
    // dropped unrun) ends the copy.
    struct Ticket {
        // Shared, so the counter outlives the store if a copy is still running when the store
        // goes.
        std::shared_ptr<RunningCopies> copies;
        explicit Ticket(std::shared_ptr<RunningCopies> of) : copies(std::move(of)) {
            std::lock_guard lock(copies->mutex);
            ++copies->running;
        }
        ~Ticket() {
            {
                // The lock ends before the notify, so a woken waiter can take the mutex straight
                // away.
                std::lock_guard lock(copies->mutex);
                --copies->running;
            }
            copies->ended.notify_all();
        }
        // A copied ticket would count down twice after counting up once.
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
    };

    // True once none runs; false when some still ran at `deadline`.
    bool waitUntilNone(const QDeadlineTimer& deadline) {
        std::unique_lock lock(mutex);
        // Tested under the lock before any sleep and after each wake-up, so a wait with nothing
        // running returns at once and a stray wake-up doesn't end it early.
        const auto none = [this] { return running == 0; };
        // Without a time limit the wait can end in one way only, with none running, hence the
        // plain true.
        if (deadline.isForever()) {
            ended.wait(lock, none);
            return true;
        }
        return ended.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), none);
    }
};

// ---- Setting up --------------------------------------------------------------------

void RollStore::setUpCapture() {
    // A second pass would connect the quit handler twice and start a second checkpoint loop.
    if (captureSetUp_)
        return;
    captureSetUp_ = true;
    hookLibrary();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // The copies still running are waited for by quitting itself, with
        // the rest of the background work.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            // Waiting edits are flushed ahead of the checkpoint, and capture is shut down last. A
            // checkpoint that throws is ignored, so the shutdown still runs.
            flushEdits();
            if (const CorvelCore::Catalog* catalog = Library::catalog()) {
                try {
                    catalog->checkpoint();
                } catch (const std::exception&) {
                }
            }
            capture_->shutDown();
        });
    }
    checkpointLoop(services_.clock);
    // The callbacks are in place before capture starts and watching resumes, so a file that
    // arrives at once finds its handler.
    connectCapture();
    capture_->start();
    capture_->resumeWatching();
}

void RollStore::connectCapture() {
    if (!runningCopies_)
        runningCopies_ = std::make_shared<RunningCopies>();
    capture_->setWatchServices({services_.clock, services_.jobs, services_.engine, AppDefaults::store()});
    // The callbacks are stored outside the store, so each checks this pointer first. With the
    // store gone they answer no destination, false or color negative.
    const QPointer<RollStore> store(this);
    capture_->destination = [store]() -> std::optional<CaptureManager::Destination> {
        if (!store)
            return std::nullopt;
        const std::shared_ptr<Roll> target = store->captureTarget();
        if (!target)
            return std::nullopt;
        // Fixes the roll at the first file: captureTarget keeps returning it when the user opens
        // another roll meanwhile.
        store->setCaptureRoll(target);
        const QString name = store->nextCaptureName(*target);
        // Reserved without an extension, in the same form that nextCaptureName looks up. addInRoll
        // frees it when a file of that name joins the roll.
        store->reservedNames().insert(target->folder() + u'/' + name);
        return CaptureManager::Destination{target->folder(), name};
    };
    capture_->hasDestination = [store] { return store && store->captureTarget() != nullptr; };
    // done is called even when the store is gone, so that the caller isn't left waiting for an
    // answer.
    capture_->onNewFile = [store](const QString& file, std::function<void()> done) {
        if (store)
            store->addCaptured(file, std::move(done));
        else if (done)
            done();
    };
    capture_->liveFilm = [store] {
        const RollStore* self = store.data();
        return self ? liveFilm(*self) : CorvelCore::FilmType::colorNegative;
    };
}

bool RollStore::waitForCopies(const QDeadlineTimer& deadline) {
    // No counter means that connectCapture never ran and no copy was counted. Otherwise this
    // blocks the calling thread until the copies end or the deadline passes.
    return !runningCopies_ || runningCopies_->waitUntilNone(deadline);
}

// ---- The capture roll --------------------------------------------------------------

std::shared_ptr<Roll> RollStore::captureTarget() const {
    // The capture roll counts only while it is still in rolls_. After that the open roll takes its
    // place, unless it is a project or a results roll, which take no captures.
    if (captureRoll_ && std::ranges::find(rolls_, captureRoll_) != rolls_.end())
        return captureRoll_;
    std::shared_ptr<Roll> open = openRoll();
    if (open && !open->projectID() && !open->isResults())
        return open;
    return nullptr;
}

void RollStore::captureHere() {
    // Moves capture to the open roll. Without this call captureTarget stays with the earlier
    // capture roll; for a project or results roll nothing changes.
    if (roll_ && !roll_->projectID() && !roll_->isResults())
        setCaptureRoll(roll_);
}

// ---- Names -------------------------------------------------------------------------

int RollStore::highestFrameNumber(const QStringList& names) {
    // One to three digits at the very end, after an underscore, hyphen or space: "Lake_007.tif"
    // gives 7, while "Lake007.tif" and "Lake_1234.tif" give nothing.
    static const QRegularExpression number(u"[_\\- ](\\d{1,3})$"_s);
    int highest = 0;
    for (const QString& name : names) {
        if (!ScanExtensions::isScan(name))
            continue;
        const QRegularExpressionMatch match = number.match(withoutExtension(name));
        if (match.hasMatch())
            highest = std::max(highest, match.captured(1).toInt());
    }
    return highest;
}

QString RollStore::nextCaptureName(const Roll& roll) const {
    const QString base = FolderPaths::lastComponent(roll.folder());
    // Names from the catalogue and from the folder both count as taken, so a photo that the
    // catalogue knows but the folder lacks keeps its name. If the catalogue can't be read, the
    // folder's names decide.
    QStringList taken;
    if (roll.catalogID()) {
        if (const CorvelCore::Catalog* catalog = Library::catalog()) {
            try {
                for (const CorvelCore::ImageRecord& image : catalog->rollImages(roll.catalogID()->toStdString()))
                    taken << QString::fromStdString(image.fileName);
            } catch (const std::exception&) {
            }
        }
    }
    taken << FolderPaths::entryNames(roll.folder());
    // Numbering goes on above both the frame count and the highest number found, and gaps aren't
    // filled: 12 frames with a highest name of "Lake_015.tif" give "Lake_016".
    const int start = std::max(roll.frameCount(), highestFrameNumber(taken));
    for (int n = start + 1;; ++n) {
        const QString candidate = base + u'_' + u"%1"_s.arg(n, 3, 10, QChar(u'0'));
        // Covers names given to a capture or copy whose file isn't in the folder yet.
        if (reservedNames_.contains(roll.folder() + u'/' + candidate))
            continue;
        // The dot closes the name: "Lake_016.jpg" takes "Lake_016" for every other extension too,
        // but "Lake_016b.tif" doesn't.
        const QString prefix = candidate + u'.';
        if (std::ranges::any_of(taken, [&](const QString& name) { return name.startsWith(prefix); }))
            continue;
        return candidate;
    }
}

// ---- Adding a new file ---------------------------------------------------------------

void RollStore::addCaptured(const QString& file, std::function<void()> done) {
    // Holds done by reference, so it mustn't be called after done has been moved; the copying path
    // below hands done to copyIn and returns without it.
    auto finish = [&done] {
        if (done)
            done();
    };
    std::shared_ptr<Roll> target = captureTarget();
    if (!target) {
        // With no roll to take the file, its own folder is opened as one and the question is asked
        // again.
        openAsRoll(QFileInfo(file).absolutePath());
        target = captureTarget();
    }
    if (!target) {
        capture_->setStatus(u"No roll to capture into. Open or create a roll."_s);
        finish();
        return;
    }
    setCaptureRoll(target);
    // Both the next name and the check for duplicates read the roll's frames, so these have to be
    // loaded first.
    ensureLoaded(*target);
    if (!FolderPaths::holdsFile(target->folder(), file)) {
        copyIn(target, file, std::move(done), 0);
        return;
    }
    addInRoll(target, file, std::nullopt);
    finish();
}

void RollStore::copyIn(const std::shared_ptr<Roll>& target, const QString& source, std::function<void()> done,
                       int attempts) {
    const QString name = nextCaptureName(*target);
    const QString reservation = target->folder() + u'/' + name;
    reservedNames_.insert(reservation);
    const QString sourceName = QFileInfo(source).fileName();
    const QString copy =
        FolderPaths::join(FolderPaths::resolved(target->folder()), name + u'.' + QFileInfo(source).suffix());
    capture_->setStatus(u"Copying "_s + sourceName + u"\u2026"_s);

    // Made here and not inside the job, so a copy that is still queued is already counted.
    auto ticket = std::make_shared<RunningCopies::Ticket>(runningCopies_);
    services_.jobs.run(
        Lane::utility, this,
        [ticket, source, copy]() mutable {
            std::expected<void, FileCopy::Failure> copied = FileCopy::copyNew(source, copy);
            // Let go as soon as the copying ends. The count then falls without the callback below,
            // which can't run while its thread is blocked in waitForCopies.
            ticket.reset();
            return copied;
        },
        [this, target, source, sourceName, copy, reservation, attempts,
         done = std::move(done)](std::expected<std::expected<void, FileCopy::Failure>, QString> result) mutable {
            // Freed before a retry or addInRoll; copyIn reserves a new name for each try.
            reservedNames_.remove(reservation);
            std::optional<FileCopy::Failure> failure;
            // The outer result tells whether the job ran, the inner one whether the copy worked. A
            // failed job is noted as not taken, so it isn't tried again.
            if (!result)
                failure = FileCopy::Failure{false, result.error()};
            else if (!*result)
                failure = result->error();
            // attempts counts the tries before this one. With a limit of 3 the values 0 and 1
            // allow another try and 2 reports the failure. done moves along, so it is called once,
            // after the last try.
            if (failure && failure->taken && attempts + 1 < copyAttempts) {
                copyIn(target, source, std::move(done), attempts + 1);
                return;
            }
            if (failure) {
                const QString roll = target->customTitle().value_or(FolderPaths::lastComponent(target->folder()));
                capture_->setStatus(u"Couldn\u2019t copy "_s + sourceName + u" into \u201C"_s + roll + u"\u201D: "_s +
                                    failure->description);
            } else {
                addInRoll(target, copy, source);
            }
            if (done)
                done();
        });
}

void RollStore::addInRoll(const std::shared_ptr<Roll>& target, const QString& file,
                          const std::optional<QString>& source) {
    reservedNames_.remove(target->folder() + u'/' + withoutExtension(QFileInfo(file).fileName()));
    const QString resolved = FolderPaths::resolved(file);
    const FrameList& existing = target->frames();
    // Paths are compared in resolved form, so a file reached by two paths is still added once.
    if (std::ranges::any_of(existing, [&](const std::shared_ptr<Frame>& frame) {
            return FolderPaths::resolved(frame->file()) == resolved;
        }))
        return;

    auto [settings, pendingLook] = startingSettings(*target);
    // Only a film type chosen for the roll confirms the settings at once.
    const bool confirmed = target->chosenFilmType().has_value();
    auto added = std::make_shared<Frame>(file, static_cast<int>(existing.size()) + 1, std::move(settings), confirmed);
    added->setPendingLook(pendingLook);

    const QString fileName = QFileInfo(file).fileName();
    if (target->catalogID()) {
        if (const CorvelCore::Catalog* catalog = Library::catalog()) {
            // syncImages gets the names of the whole roll with the new one last, and the new
            // file's record is then looked up in its answer.
            std::vector<std::string> files;
            files.reserve(existing.size() + 1);
            for (const std::shared_ptr<Frame>& frame : existing)
                files.push_back(frame->fileName().toStdString());
            files.push_back(fileName.toStdString());
            try {
                // An accented letter can be stored as one character or as a letter plus a mark.
                // Both names are brought to the composed form, or the same name could fail to
                // match.
                const QString wanted = fileName.normalized(QString::NormalizationForm_C);
                for (const CorvelCore::ImageRecord& image :
                     catalog->syncImages(target->catalogID()->toStdString(), files, {})) {
                    if (QString::fromStdString(image.fileName).normalized(QString::NormalizationForm_C) == wanted) {
                        // The id is set before saveFrame and setFrames. If the catalogue throws,
                        // the frame still joins the roll, without an id.
                        added->setCatalogID(QString::fromStdString(image.id));
                        fingerprintInBackground();
                        break;
                    }
                }
            } catch (const std::exception&) {
            }
        }
    }
    if (added->settingsConfirmed())
        saveFrame(*added, false);

    // The list is copied, extended and set as a whole. existing may refer to the list being
    // replaced, so it isn't read after this.
    FrameList frames = existing;
    frames.push_back(added);
    target->setFrames(std::move(frames));

    capture_->setStatus(source ? u"Added "_s + fileName + u" (from "_s + QFileInfo(*source).fileName() + u')'
                               : u"Added "_s + fileName);
    if (showNewest_) {
        if (roll_ != target)
            show(target, 0);
        // The new frame is last, so its index is one less than the count, while its frame number
        // equals the count.
        select(static_cast<int>(target->frames().size()) - 1);
    }
    makeThumbnails(target, FrameList{added});
}

std::pair<CorvelCore::ConversionSettings, std::optional<CorvelCore::FilmType>> RollStore::startingSettings(
    const Roll& target) const {
    std::shared_ptr<Frame> model;
    // The selected frame is the model if the target is open, else its last frame. Unlike liveFilm,
    // an open roll with nothing selected also uses its last frame.
    if (roll_.get() == &target && frame())
        model = frame();
    else if (!target.frames().empty())
        model = target.frames().back();

    CorvelCore::ConversionSettings settings;
    std::optional<CorvelCore::FilmType> pendingLook;
    if (continueLook_ && model) {
        settings = model->settings();
        // Spots, neutral point and crop belong to one picture and would be wrong on the next; the
        // other settings carry over.
        settings.spots.clear();
        settings.neutralPoint.reset();
        settings.crop.reset();
        settings.cropRatio.reset();
        // A type chosen for the roll overrides the model's. Without one the model's type is also
        // kept as the pending look, for finishLook to compare with the type the frame ends up
        // with.
        if (target.chosenFilmType())
            settings.filmType = *target.chosenFilmType();
        else
            pendingLook = model->settings().filmType;
    } else {
        settings = CorvelCore::defaultSettings();
        if (target.chosenFilmType())
            settings.filmType = *target.chosenFilmType();
    }
    // The stock comes from the roll in both cases, also over one carried from the model.
    settings.filmStock = target.filmStock();
    return {std::move(settings), pendingLook};
}

// ---- The carried look ----------------------------------------------------------------

bool RollStore::finishLook(Frame& frame) {
    // True is returned only when the film type turns out to differ from the carried one. The
    // pending look is cleared below, so a second call does nothing.
    if (!frame.pendingLook())
        return false;
    const CorvelCore::FilmType carried = *frame.pendingLook();
    frame.setPendingLook(std::nullopt);

    CorvelCore::ConversionSettings settings = frame.settings();
    const auto holder = std::ranges::find_if(rolls_, [&](const std::shared_ptr<Roll>& roll) {
        return std::ranges::any_of(roll->frames(), [&](const std::shared_ptr<Frame>& own) { return own.get() == &frame; });
    });
    // An unsure guess gives way to the roll's vote: a frame set to slide becomes color negative if
    // the roll votes so. A sure guess, or a roll without a vote, leaves the type as it is.
    if (holder != rolls_.end() && frame.guess() && !frame.guess()->sure) {
        if (const std::optional<CorvelCore::FilmType> vote = rollVote(**holder); vote && *vote != settings.filmType)
            settings.filmType = *vote;
    }
    const bool differs = settings.filmType != carried;
    if (differs) {
        // The base and slopes came with a look for another film type, so the base goes back to
        // automatic and the slopes are dropped. With the same type both stay.
        settings.base = CorvelCore::BaseSetting{CorvelCore::BaseSetting::Auto{}};
        settings.slopes.reset();
    }
    frame.setSettings(std::move(settings));
    frame.setSettingsConfirmed(true);
    saveFrame(frame, false);
    return differs;
}

// ---- Renamed files of the watched folder ------------------------------------------

void RollStore::markSeen(const QStringList& names, const QString& folder) {
    capture_->markSeen(names, folder);
}
