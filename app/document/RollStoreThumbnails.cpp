// Frame thumbnails: a run over a whole roll or some of its frames takes what
// it can from the thumbnail cache, renders the rest on the thumbnail lane
// nearest the current frame first, and hands each frame its picture, the
// engine's film-type guess, the file's orientation and an analysis. The
// current frame's thumbnail follows the viewer's renders and reaches the
// cache after a quiet spell. Also the cache lookup of a search hit and the
// viewer's pan requests. In crop mode, whose renders show the picture
// uncropped, the current frame's thumbnail is rendered from its open scan
// after each change.
//
// A run is scheduled from the GUI thread: it keeps at most its worker count
// of renders on the lane and submits the next when one comes back. A
// cancelled run submits nothing more; what is already rendering finishes and
// writes the cache, unless its roll was left: then its scans stop opening at
// once, even one waiting for memory.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>

#include "app/document/DisplayImage.h"
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/ErrorText.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/services/ThumbnailCache.h"
#include "app/services/Timing.h"
#include "client/Catalog.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

namespace {

// How long the filmstrip's copy of a render waits before it is cached.
constexpr std::chrono::milliseconds cacheWriteWait{800};

// The edge of a thumbnail render.
constexpr std::uint32_t thumbnailEdge = 360;

// The name a frame's thumbnail and failure marker go by.
QString thumbnailID(const Frame& frame) {
    return frame.catalogID() ? *frame.catalogID() : ThumbnailCache::pathID(frame.file());
}

// A frame keeps its own film type when the user confirmed its settings or
// the roll's vote gave it one.
bool keepsFilmType(const Frame& frame) {
    return frame.settingsConfirmed() || frame.rollVotedType().has_value();
}

QString keyOf(const QString& file, const CorvelCore::ConversionSettings& settings, bool confirmed) {
    return ThumbnailCache::key(file, settings, confirmed);
}

// What the cache holds for one job.
struct Looked {
    QString key;
    std::optional<ThumbnailCache::Thumbnail> entry;
    std::optional<QString> failure;
};

// What rendering one job came to: a thumbnail, the sentence of a file that
// can't be opened, or neither (no picture came out, or `stopped`: its scan
// stopped opening).
struct Rendered {
    std::optional<RollStore::Thumbnail> thumbnail;
    std::optional<QString> failure;
    bool stopped = false;
};

}  // namespace

struct RollStore::ThumbnailJob {
    QString file;
    CorvelCore::ConversionSettings settings;
    bool confirmed = false;
    QString id;
};

struct RollStore::ThumbnailRunState {
    std::shared_ptr<Roll> roll;
    FrameList frames;
    std::vector<ThumbnailJob> jobs;
    bool wholeRoll = false;
    TaskHandle task = newTask();
    std::vector<Looked> looked;
    // Indices into `jobs` still to render, nearest the current frame first.
    std::vector<std::size_t> pending;
    std::size_t next = 0;
    int running = 0;
    int workers = 3;
    // The open roll's flag when the run is for the open roll: leaving the
    // roll ends the renders' scan openings at once. A run replaced by
    // another of the same roll lets its running renders finish.
    StopFlag stop;
    // Waiting for the frame asked for to open.
    bool held = false;
};

// ---- Rendering one thumbnail -------------------------------------------------

std::optional<RollStore::Thumbnail> RollStore::thumbnail(const ImageEngine& engine, const QString& file,
                                                         const CorvelCore::ConversionSettings& settings,
                                                         bool confirmed, const std::int32_t* stop) {
    const std::shared_ptr<const OpenedScan> scan = engine.open(file, true, OpenWatch{stop, false});
    CorvelCore::ConversionSettings used = settings;
    Thumbnail result;
    if (confirmed) {
        result.guess = CorvelCore::FilmGuess{used.filmType, true};
    } else {
        result.guess = scan->guessFilm();
        result.orientation = scan->info().orientation;
        used.filmType = result.guess.filmType;
    }
    result.analysis = scan->analyze(used);
    const CorvelCore::PreviewImage preview =
        scan->renderPreview(used, result.analysis, thumbnailEdge, CorvelCore::OutputSpace::displayP3);
    result.image = DisplayImage::fromPreview(preview);
    if (result.image.isNull())
        return std::nullopt;
    return result;
}

// ---- Runs ----------------------------------------------------------------------

void RollStore::setProcessorCount(int count) {
    processorCount_ = std::max(1, count);
}

int RollStore::processorCount() const {
    return processorCount_.value_or(QThread::idealThreadCount());
}

void RollStore::makeThumbnails(const std::shared_ptr<Roll>& roll, const std::optional<FrameList>& only) {
    if (!roll)
        return;
    auto run = std::make_shared<ThumbnailRunState>();
    run->roll = roll;
    run->wholeRoll = !only;
    if (roll == roll_)
        run->stop = rollStop_;
    if (only) {
        run->frames = *only;
    } else {
        if (roll_ != roll)
            return;
        Timing::line(u"thumbnail run for %1: %2 frames"_s.arg(roll->name()).arg(roll->frames().size()));
        run->frames = roll->frames();
    }
    run->jobs.reserve(run->frames.size());
    for (const std::shared_ptr<Frame>& frame : run->frames)
        run->jobs.push_back(ThumbnailJob{frame->file(), frame->settings(), keepsFilmType(*frame), thumbnailID(*frame)});
    if (run->wholeRoll) {
        if (thumbnailRun_)
            thumbnailRun_->cancel();
        setThumbnailRun(run->task);
        setGuessingRoll(roll);
        // Until the run ends, an unsure guess is no known film type. A roll
        // left mid-run stays so until a run over it ends.
        roll->setGuessing(true);
    }
    std::vector<ThumbnailJob> jobs = run->jobs;
    services_.jobs.run(
        Lane::viewer, this,
        [jobs = std::move(jobs)] {
            std::vector<Looked> looked;
            looked.reserve(jobs.size());
            for (const ThumbnailJob& job : jobs) {
                Looked one{keyOf(job.file, job.settings, job.confirmed), std::nullopt, std::nullopt};
                one.entry = ThumbnailCache::load(job.id, one.key);
                if (!one.entry)
                    one.failure = ThumbnailCache::failure(job.id, job.file);
                looked.push_back(std::move(one));
            }
            return looked;
        },
        [this, run](std::expected<std::vector<Looked>, QString> looked) {
            if (looked)
                run->looked = std::move(*looked);
            // A lookup that failed as a whole finds nothing: everything renders.
            run->looked.resize(run->jobs.size());
            for (std::size_t i = 0; i < run->jobs.size(); ++i)
                if (run->looked[i].key.isEmpty())
                    run->looked[i].key = keyOf(run->jobs[i].file, run->jobs[i].settings, run->jobs[i].confirmed);
            thumbnailLookupEnded(run);
        });
}

void RollStore::thumbnailLookupEnded(const std::shared_ptr<ThumbnailRunState>& run) {
    for (std::size_t i = 0; i < run->jobs.size(); ++i) {
        Frame& frame = *run->frames[i];
        Looked& looked = run->looked[i];
        if (looked.entry) {
            frame.setThumbnail(looked.entry->image);
            if (!run->jobs[i].confirmed && !frame.settingsConfirmed()) {
                takeGuess(looked.entry->guess, frame);
                takeOrientation(looked.entry->orientation, frame);
            }
            // Edited since the run began: the thumbnail shows the settings
            // from before the edit, read again now on top of the file's own.
            if (!run->jobs[i].confirmed && frame.settingsConfirmed()) {
                takeOwnAfterEarlyEdits(looked.entry->guess, looked.entry->orientation, frame);
                makeThumbnails(run->roll, FrameList{run->frames[i]});
            }
            looked.entry.reset();
        } else if (looked.failure) {
            frame.setUnreadable(*looked.failure);
        } else {
            run->pending.push_back(i);
        }
    }
    Timing::line(u"thumbnails: %1 from cache, %2 to render"_s.arg(run->jobs.size() - run->pending.size())
                     .arg(run->pending.size()));

    // Nearest the current frame first; equal distances keep the run's order.
    const FrameList& rollFrames = run->roll->frames();
    const auto positionOf = [&](const std::shared_ptr<Frame>& frame) -> long {
        const auto found = std::find(rollFrames.begin(), rollFrames.end(), frame);
        return found == rollFrames.end() ? 0 : static_cast<long>(found - rollFrames.begin());
    };
    const long current = run->roll == roll_ && frame() ? static_cast<long>(selected_) : 0;
    std::stable_sort(run->pending.begin(), run->pending.end(), [&](std::size_t a, std::size_t b) {
        return std::labs(positionOf(run->frames[a]) - current) < std::labs(positionOf(run->frames[b]) - current);
    });

    run->workers = Jobs::renderWorkers(processorCount());
    services_.jobs.reserve(Lane::thumbnails, run->workers);
    pumpThumbnailRun(run);
}

void RollStore::pumpThumbnailRun(const std::shared_ptr<ThumbnailRunState>& run) {
    const bool openRoll = run->roll == roll_ && !run->task->cancelled();
    // The flag raised when the renders gave way to the frame asked for:
    // the renders from now on watch the roll's new one.
    if (openRoll && run->stop.raised())
        run->stop = rollStop_;
    // While the frame asked for opens, nothing of the open roll's starts.
    if (openRoll && decoding_ && run->next < run->pending.size()) {
        if (!std::exchange(run->held, true))
            heldThumbnailRuns_.push_back(run);
        return;
    }
    while (run->running < run->workers && run->next < run->pending.size() && !run->task->cancelled()) {
        const std::size_t index = run->pending[run->next++];
        ++run->running;
        const ThumbnailJob job = run->jobs[index];
        const QString key = run->looked[index].key;
        const ImageEngine& engine = services_.engine;
        services_.jobs.run(
            Lane::thumbnails, this,
            [&engine, job, key, stop = run->stop] {
                Rendered rendered;
                try {
                    rendered.thumbnail = thumbnail(engine, job.file, job.settings, job.confirmed, stop.get());
                } catch (const std::exception& error) {
                    // A render stopped because its roll was left says
                    // nothing about the file.
                    if (stop.raised()) {
                        rendered.stopped = true;
                        return rendered;
                    }
                    rendered.failure = ErrorText::plain(error);
                    ThumbnailCache::storeFailure(*rendered.failure, job.id, job.file);
                    return rendered;
                }
                if (rendered.thumbnail)
                    ThumbnailCache::store(rendered.thumbnail->image, rendered.thumbnail->guess.filmType,
                                          rendered.thumbnail->guess.sure, rendered.thumbnail->orientation, job.id,
                                          key);
                return rendered;
            },
            [this, run, index](std::expected<Rendered, QString> rendered) {
                --run->running;
                // Stopped to give way to the frame asked for: rendered again
                // first, once that frame is open.
                if (rendered && rendered->stopped && run->roll == roll_ && !run->task->cancelled()) {
                    run->pending.insert(run->pending.begin() + static_cast<std::ptrdiff_t>(run->next), index);
                    pumpThumbnailRun(run);
                    return;
                }
                const std::shared_ptr<Frame>& frame = run->frames[index];
                // A replaced run's late results are kept only while its frames
                // are on screen.
                const bool shown = !run->task->cancelled() || (roll_ && openFrame(*frame) == frame);
                if (rendered && shown) {
                    const ThumbnailJob& madeFor = run->jobs[index];
                    if (rendered->failure) {
                        frame->setUnreadable(*rendered->failure);
                    } else if (rendered->thumbnail) {
                        const Thumbnail& made = *rendered->thumbnail;
                        frame->setThumbnail(made.image);
                        frame->setUnreadable(std::nullopt);
                        if (!madeFor.confirmed && !frame->settingsConfirmed()) {
                            takeGuess(made.guess, *frame);
                            takeOrientation(made.orientation, *frame);
                        }
                        // Edited while the thumbnail was made, as above.
                        const bool edited = !madeFor.confirmed && frame->settingsConfirmed();
                        if (edited)
                            takeOwnAfterEarlyEdits(made.guess, made.orientation, *frame);
                        if (finishLook(*frame) || edited)
                            makeThumbnails(run->roll, FrameList{frame});
                        if (!frame->analysis()) {
                            CorvelCore::ConversionSettings measured = madeFor.settings;
                            if (!madeFor.confirmed)
                                measured.filmType = made.guess.filmType;
                            frame->setAnalysis(made.analysis);
                            frame->setAnalysisFor(CorvelCore::analysisKey(measured));
                        }
                    }
                }
                pumpThumbnailRun(run);
                exportWhenFilmTypesKnown();
            });
    }
    if (run->running == 0 && (run->next >= run->pending.size() || run->task->cancelled()))
        thumbnailRunEnded(run);
}

void RollStore::giveWayToTheFrame() {
    rollStop_.raise();
    rollStop_ = StopFlag();
}

void RollStore::resumeThumbnailRuns() {
    if (decoding_)
        return;
    for (const std::shared_ptr<ThumbnailRunState>& run : std::exchange(heldThumbnailRuns_, {})) {
        run->held = false;
        pumpThumbnailRun(run);
    }
}

void RollStore::thumbnailRunEnded(const std::shared_ptr<ThumbnailRunState>& run) {
    if (!run->pending.empty())
        Timing::line(u"thumbnails rendered: %1"_s.arg(run->pending.size()));
    if (run->task->cancelled())
        return;
    if (run->wholeRoll && guessingRoll_ == run->roll) {
        setGuessingRoll(nullptr);
        run->roll->setGuessing(false);
    }
    // A roll left mid-run: the renders stopped guessed nothing, and their
    // frames' default film type must not replace what the catalogue holds.
    if (run->stop.raised())
        return;
    if (guessingRoll_ != run->roll)
        applyRollVote(run->roll, true);
    recordGuesses(run->frames);
    exportWhenFilmTypesKnown();
}

// ---- The current frame's thumbnail from its renders ----------------------------

void RollStore::thumbnailFromRender(const std::shared_ptr<Frame>& frame, const QImage& image) {
    if (thumbnailSave_)
        thumbnailSave_->cancel();
    if (!frame)
        return;
    const TaskHandle task = newTask();
    setThumbnailSave(task);
    setRenderThumbnail(task);
    const QString id = thumbnailID(*frame);
    const bool confirmed = keepsFilmType(*frame);
    const QString file = frame->file();
    const CorvelCore::ConversionSettings settings = frame->settings();
    const bool sure = confirmed || !frame->guess() || frame->guess()->sure;
    const std::optional<CorvelCore::Orientation> orientation =
        confirmed ? std::nullopt : std::optional(settings.orientation);
    services_.jobs.run(
        Lane::utility, this, [image] { return ThumbnailCache::scaled(image); },
        [this, task, frame, id, confirmed, file, settings, sure, orientation](std::expected<QImage, QString> scaled) {
            if (renderThumbnail_ == task)
                setRenderThumbnail(nullptr);
            if (!scaled || task->cancelled())
                return;
            frame->setThumbnail(*scaled);
            services_.clock.schedule(
                cacheWriteWait, [guard = QPointer<RollStore>(this), task, image = *scaled, id, confirmed, file,
                                 settings, sure, orientation] {
                    RollStore* store = guard.data();
                    if (store == nullptr || task->cancelled())
                        return;
                    store->services_.jobs.run(
                        Lane::utility, store,
                        [image, id, confirmed, file, settings, sure, orientation] {
                            ThumbnailCache::store(image, settings.filmType, sure, orientation, id,
                                                  keyOf(file, settings, confirmed));
                        },
                        [](const std::expected<void, QString>&) {});
                });
        });
}

// ---- The current frame's thumbnail in crop mode ----------------------------------

void RollStore::thumbnailFromScan(const std::shared_ptr<Frame>& frame) {
    if (!scan_ || !frame)
        return;
    // One render at a time; the last frame asked for meanwhile goes next.
    if (cropThumbnailRunning_) {
        cropThumbnailAgain_ = frame;
        return;
    }
    cropThumbnailRunning_ = true;
    const CorvelCore::ConversionSettings settings = frame->settings();
    services_.jobs.run(
        Lane::utility, this,
        [scan = scan_, settings, analysis = frame->currentAnalysis()] {
            return DisplayImage::fromPreview(
                scan->renderPreview(settings, analysis, thumbnailEdge, CorvelCore::OutputSpace::displayP3));
        },
        [this, frame, settings](std::expected<QImage, QString> image) {
            cropThumbnailRunning_ = false;
            // A render of settings the frame has left is no thumbnail of it.
            if (image && !image->isNull() && frame->settings() == settings)
                thumbnailFromRender(frame, *image);
            const std::shared_ptr<Frame> again = std::exchange(cropThumbnailAgain_, nullptr);
            if (!again)
                return;
            // The open scan is the current frame's; a frame left meanwhile
            // gets its thumbnail rendered from its own scan.
            if (again == this->frame())
                thumbnailFromScan(again);
            else if (roll_)
                makeThumbnails(roll_, FrameList{again});
        });
}

// ---- Search hits ---------------------------------------------------------------

void RollStore::loadThumbnail(const std::shared_ptr<SearchHit>& hit) {
    if (!hit || !hit->frame() || !hit->frame()->thumbnail().isNull() || hit->requested())
        return;
    hit->setRequested(true);
    const QString folder = QString::fromStdString(hit->found().folderPath);
    const QString file = hit->frame()->file();
    const CorvelCore::ConversionSettings settings = hit->frame()->settings();
    const bool confirmed = hit->frame()->settingsConfirmed();
    const QString id = hit->id();
    struct Lookup {
        std::optional<ThumbnailCache::Thumbnail> entry;
        std::optional<QString> failure;
        bool folderThere = false;
    };
    services_.jobs.run(
        Lane::viewer, this,
        [folder, file, settings, confirmed, id] {
            Lookup found;
            found.entry = ThumbnailCache::load(id, keyOf(file, settings, confirmed));
            found.failure = ThumbnailCache::failure(id, file);
            found.folderThere = QFileInfo(folder).isDir();
            return found;
        },
        [this, hit](std::expected<Lookup, QString> found) {
            if (!found)
                return;
            if (found->entry) {
                hit->frame()->setThumbnail(found->entry->image);
            } else if (!found->folderThere || hit->offline()) {
                hit->setOffline(true);
                hit->setProblem(u"Its roll\u2019s folder isn\u2019t available. Connect the drive it\u2019s on, or "
                                u"locate the folder from Film Rolls."_s);
            } else if (found->failure) {
                hit->setProblem(*found->failure);
            } else {
                thumbQueue_.push_back(hit);
                pumpThumbnails();
            }
        });
}

// ---- Pan -------------------------------------------------------------------------

void RollStore::pan(QPointF center) {
    const int id = panRequest_ ? panRequest_->id + 1 : 1;
    setPanRequest(PanRequest{QPointF(std::clamp(center.x(), 0.0, 1.0), std::clamp(center.y(), 0.0, 1.0)), id});
}
