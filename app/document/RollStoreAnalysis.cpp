// Analyze Roll: the run that measures every frame of a roll again, the
// film-base and contrast checks, the question about mixed film bases, and
// the finishing step that locks the roll and keeps the report. Also the roll
// measures read back from saved settings when a roll is loaded, and its last
// report from the defaults, where it is kept.
//
// The run lives on the GUI thread; each frame is measured in a job of the
// viewer lane, one scan open at a time, and the contrast probes run side by
// side once every frame is measured. Nothing calls a run off.
#include <algorithm>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QSet>
#include <QSettings>

#include "app/document/RollStore.h"
#include "app/editing/UndoManager.h"
#include "app/services/AppDefaults.h"
#include "app/services/ImageEngine.h"
#include "app/services/Jobs.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;
using CorvelCore::Analysis;
using CorvelCore::ConversionSettings;
using CorvelCore::FilmType;

namespace {

// What measuring one frame gives: its analysis, the settings it was measured
// with carrying its own density range, and its clip probe when it has one.
struct FrameMeasure {
    Analysis analysis;
    // Goes on to the contrast check as the "before" side: whiteShare is asked with these settings
    // first, then with the roll's range in place of the frame's own.
    ConversionSettings ownRange;
    // Null for black and white, for process versions below 2 and when no range could be worked
    // out. Such a frame takes no part in the contrast check.
    std::shared_ptr<const ClipSample> probe;
};

// The frame's base measured afresh, with its own colour balance and contrast.
ConversionSettings measurementSettings(ConversionSettings settings) {
    // Whatever an earlier lock wrote into the frame is dropped here. Otherwise a second run would
    // measure the roll's shared values instead of the frame.
    settings.base.value = CorvelCore::BaseSetting::Auto{};
    settings.slopes = std::nullopt;
    settings.rollRange = std::nullopt;
    return settings;
}

// Off the GUI thread. Nothing for slides and positives; a scan that can't
// be opened throws.
std::optional<FrameMeasure> measureFrame(const ImageEngine& engine, const QString& file,
                                         const ConversionSettings& settings) {
    // Tested before the scan is opened, so a slide costs no file read. The empty result is a
    // success, unlike the throw of a failed open.
    if (settings.filmType == FilmType::slide || settings.filmType == FilmType::positive)
        return std::nullopt;
    const std::shared_ptr<const OpenedScan> scan = engine.open(file, true);
    FrameMeasure measure{scan->analyze(measurementSettings(settings)), measurementSettings(settings), nullptr};
    // The roll function is given a list of one, so the range it returns is the frame's own.
    const std::optional<float> own = CorvelCore::rollRange({measure.analysis});
    measure.ownRange.rollRange = own;
    // The same process limit stands in finishAnalysis, which gives the shared range only to frames
    // of version 2 and up. Older frames need no probe.
    if (settings.filmType == FilmType::colorNegative && settings.processVersion >= 2 && own)
        measure.probe = scan->clipProbe(measure.ownRange);
    return measure;
}

// Where the roll's last report is kept between launches.
const QString reportKind = u"report"_s;

// Frame keys, in the form frameLockKey gives, of the frames that keep their own contrast. A lock
// doesn't hand these frames a roll range unless they already hold one.
QSet<QString> ownContrastKeys(const Roll& roll) {
    const QStringList keys =
        AppDefaults::stringList(AppDefaults::store(), RollStore::rollLockKey(roll, u"contrast.own"_s));
    return QSet<QString>(keys.begin(), keys.end());
}

}  // namespace

// State of one run, handed from callback to callback by shared pointer, and also held by the
// question while it waits. It keeps its own roll, so the run can finish after another roll has
// become the current one.
struct RollStore::AnalysisRun {
    struct Job {
        QString file;
        ConversionSettings settings;
    };
    struct Probe {
        // The frame's number as the roll shows it, not its place in jobs.
        int number = 0;
        ConversionSettings settings;
        std::shared_ptr<const ClipSample> probe;
    };

    std::shared_ptr<Roll> roll;
    // Same order and length as jobs, so one index finds a frame and the settings copied from it.
    FrameList frames;
    std::vector<Job> jobs;
    // Index of the job now being measured. It moves on only in that job's callback, which relies
    // on it to know its own frame.
    std::size_t next = 0;

    // Holds measured frames only, so it can be shorter than jobs and its positions don't match
    // them. An entry here and one in lines are added together.
    std::vector<RollAnalysis::Measured> measured;
    std::vector<RollReport::FrameResult> lines;
    std::vector<Probe> probes;
    std::vector<int> differing;
    std::vector<RollReport::ContrastClip> clips;
    // Contrast results still to come; the one that brings it to zero carries the run on.
    std::size_t probesLeft = 0;
    // The finishing step has run (it runs once, whatever calls it).
    bool finished = false;
};

// ---- Starting and reading ------------------------------------------------------

void RollStore::analyzeRoll() {
    const std::shared_ptr<Roll> roll = roll_;
    // The analysing mark set below stays until finishAnalysis clears it, even while the
    // mixed-bases question waits, so the same roll can't have two runs at once.
    if (!roll || roll->projectID() || roll->isResults() || roll->analyzing())
        return;
    endUndoBurst();
    auto run = std::make_shared<AnalysisRun>();
    run->roll = roll;
    run->frames = roll->frames();
    // Settings are copied now, so edits made during the run don't alter what is measured. The
    // finishing step reads the frames afresh and keeps such edits.
    for (const std::shared_ptr<Frame>& frame : run->frames)
        run->jobs.push_back({frame->file(), frame->settings()});
    // A roll without frames shows 0 of 0, and measureNext goes straight on to checkRun.
    roll->setAnalyzing(Progress{0, static_cast<int>(run->jobs.size())});
    measureNext(run);
}

RollAnalysisState RollStore::rollAnalysis() const {
    if (!roll_)
        return RollAnalysisState::none();
    // Progress comes before the report because the roll still holds its previous report while a
    // new run is going.
    if (const std::optional<Progress>& progress = roll_->analyzing())
        return RollAnalysisState::running(progress->done, progress->total);
    if (const std::optional<RollReport>& report = roll_->report())
        return RollAnalysisState::finished(*report);
    return RollAnalysisState::none();
}

std::optional<CorvelCore::Rgb> RollStore::rollSlopes() const {
    return roll_ ? roll_->rollSlopes() : std::nullopt;
}

// Fills in only what the roll lacks, so values already set are kept. Slopes and range are looked
// for separately and each comes from the first colour negative that has one: if frame 1 has
// neither, frame 2 only slopes and frame 3 both, slopes come from 2 and the range from 3.
void RollStore::recallRollMeasures(Roll& roll) {
    // The mark of the last analysis comes back with the frames it measured.
    if (!roll.report() && !roll.projectID() && !roll.isResults())
        if (const QString kept = AppDefaults::store().value(rollLockKey(roll, reportKind)).toString(); !kept.isEmpty())
            roll.setReport(rollReportFromText(kept));
    FrameList negatives;
    for (const std::shared_ptr<Frame>& frame : roll.frames())
        if (frame->settings().filmType == FilmType::colorNegative)
            negatives.push_back(frame);
    if (!roll.rollSlopes())
        for (const std::shared_ptr<Frame>& frame : negatives)
            if (frame->settings().slopes) {
                roll.setRollSlopes(frame->settings().slopes);
                break;
            }
    if (!roll.rollRange())
        for (const std::shared_ptr<Frame>& frame : negatives)
            if (frame->settings().rollRange) {
                roll.setRollRange(frame->settings().rollRange);
                break;
            }
}

// ---- The run ---------------------------------------------------------------------

void RollStore::measureNext(const std::shared_ptr<AnalysisRun>& run) {
    if (run->next >= run->jobs.size()) {
        checkRun(run);
        return;
    }
    const AnalysisRun::Job& job = run->jobs[run->next];
    // The next job is started only from this one's callback, which is what keeps a single scan
    // open. File and settings are copied into the job because it runs off the GUI thread; the
    // engine is held by reference.
    services_.jobs.run(
        Lane::viewer, this,
        [&engine = services_.engine, file = job.file, settings = job.settings] {
            return measureFrame(engine, file, settings);
        },
        [this, run](std::expected<std::optional<FrameMeasure>, QString> result) {
            const std::size_t at = run->next;
            // A scan that couldn't be opened is left out like a slide.
            if (result && *result) {
                FrameMeasure& measure = **result;
                const std::shared_ptr<Frame>& frame = run->frames[at];
                const FilmType film = run->jobs[at].settings.filmType;
                if (measure.probe)
                    run->probes.push_back({frame->number(), measure.ownRange, measure.probe});
                const auto warned = [&measure](CorvelCore::AnalysisWarning warning) {
                    return std::ranges::find(measure.analysis.warnings, warning) != measure.analysis.warnings.end();
                };
                // The exposure and both warnings are read here, before the analysis is moved into
                // measured below. The warned helper looks into that same analysis, so it can't be
                // used after the move.
                run->lines.push_back({frame->number(), measure.analysis.autoExposure,
                                      warned(CorvelCore::AnalysisWarning::noFilmBorder),
                                      warned(CorvelCore::AnalysisWarning::baseNearClipping)});
                run->measured.push_back({frame, std::move(measure.analysis), film});
            }
            // Skipped and failed frames count too, so progress reaches its total: with 36 jobs the
            // last has index 35 and reports 36 of 36.
            run->next = at + 1;
            run->roll->setAnalyzing(Progress{static_cast<int>(at + 1), static_cast<int>(run->jobs.size())});
            measureNext(run);
        });
}

void RollStore::checkRun(const std::shared_ptr<AnalysisRun>& run) {
    run->differing = RollAnalysis::differing(run->measured);

    std::vector<Analysis> negatives;
    for (const RollAnalysis::Measured& entry : run->measured)
        if (entry.film == FilmType::colorNegative)
            negatives.push_back(entry.analysis);
    // Sharing a range takes two colour negatives, the same limit as in finishAnalysis. Both work
    // from the same analyses, so the check uses the very range a lock would write.
    const std::optional<float> range =
        negatives.size() < 2 || run->probes.empty() ? std::nullopt : CorvelCore::rollRange(negatives);
    if (!range) {
        handOver(run);
        return;
    }
    // The full count is set before any job starts, so an early result can't bring it to zero too
    // soon. It is at least 1 here, as an empty probe list gave no range above.
    run->probesLeft = run->probes.size();
    for (const AnalysisRun::Probe& probe : run->probes) {
        services_.jobs.run(
            Lane::viewer, this,
            [probe, range]() -> std::optional<RollReport::ContrastClip> {
                // The same probe is asked twice with settings that differ only in rollRange, so
                // any change in the share comes from the roll's range.
                const float own = probe.probe->whiteShare(probe.settings);
                ConversionSettings shared = probe.settings;
                shared.rollRange = range;
                const float withRoll = probe.probe->whiteShare(shared);
                if (!RollAnalysis::clips(own, withRoll))
                    return std::nullopt;
                return RollReport::ContrastClip{probe.number, own, withRoll};
            },
            [this, run](std::expected<std::optional<RollReport::ContrastClip>, QString> clip) {
                if (clip && *clip)
                    run->clips.push_back(**clip);
                // A failed probe adds no clip but is still counted, or the run would never end.
                // With three probes the count goes 2, 1, 0 and only the third result passes on.
                if (--run->probesLeft > 0)
                    return;
                // Results come in the order the jobs end, so they are put back in frame order for
                // the report.
                std::ranges::sort(run->clips, {}, &RollReport::ContrastClip::number);
                handOver(run);
            });
    }
}

void RollStore::handOver(const std::shared_ptr<AnalysisRun>& run) {
    // When no base stands out there is nothing to ask, and the roll is locked at once.
    if (run->differing.empty()) {
        finishAnalysis(run, true);
        return;
    }
    std::vector<int> numbers = run->differing;
    std::ranges::sort(numbers);
    // The question may outlive the store, so it holds a guarded pointer and answering after the
    // store is gone does nothing. Holding the run keeps its measurements until the answer comes.
    askMixedBases(MixedBases{run->roll, std::move(numbers), [guard = QPointer<RollStore>(this), run](bool lock) {
                                 if (RollStore* store = guard.data())
                                     store->finishAnalysis(run, lock);
                             }});
}

// ---- The question ----------------------------------------------------------------

void RollStore::askMixedBases(MixedBases question) {
    // One question at a time: one left waiting is answered "Don't Lock", so
    // that its roll can be analysed again.
    if (mixedBases_) {
        // Copied and cleared before its finish is called, because clearing destroys the stored
        // question along with its function.
        const MixedBases waiting = *mixedBases_;
        setMixedBases(std::nullopt);
        if (waiting.finish)
            waiting.finish(false);
    }
    setMixedBases(std::move(question));
}

void RollStore::answerMixedBases(bool lock) {
    if (!mixedBases_)
        return;
    // A copy, because finish normally leads to finishAnalysis, which clears mixedBases_ and would
    // destroy the function while it runs.
    const MixedBases question = *mixedBases_;
    if (question.finish)
        question.finish(lock);
    // A question whose finishing step was gone still goes away.
    if (mixedBases_ && mixedBases_->roll == question.roll)
        setMixedBases(std::nullopt);
}

// ---- Finishing -------------------------------------------------------------------

void RollStore::finishAnalysis(const std::shared_ptr<AnalysisRun>& run, bool lock) {
    if (run->finished)
        return;
    run->finished = true;
    Roll& roll = *run->roll;
    // The roll is compared so that a question about another roll stays up.
    if (mixedBases_ && mixedBases_->roll == run->roll)
        setMixedBases(std::nullopt);

    // Worked out before the loop below overwrites any slopes. It looks at every colour negative in
    // the roll, including those that couldn't be measured.
    const bool allSlopes = std::ranges::all_of(roll.frames(), [](const std::shared_ptr<Frame>& frame) {
        return frame->settings().filmType != FilmType::colorNegative || frame->settings().slopes.has_value();
    });
    const bool colorWanted = rollLockWanted(roll, u"color"_s);
    const bool contrastWanted = rollLockWanted(roll, u"contrast"_s);
    const QSet<QString> ownKeys = ownContrastKeys(roll);
    const QSet<int> differing(run->differing.begin(), run->differing.end());

    int lockedFrames = 0;
    // The step's name is returned only if some frame really changed.
    inUndoGroup([&]() -> std::optional<QString> {
        bool changed = false;
        // Each film type gets a base of its own. An entry's film is the one the frame had when the
        // run began.
        for (const FilmType film : {FilmType::colorNegative, FilmType::blackAndWhite}) {
            std::vector<const RollAnalysis::Measured*> group;
            std::vector<Analysis> analyses;
            for (const RollAnalysis::Measured& entry : run->measured)
                if (entry.film == film) {
                    // Points into run->measured, which no longer grows at this stage, so the
                    // pointers stay valid.
                    group.push_back(&entry);
                    analyses.push_back(entry.analysis);
                }
            if (group.empty())
                continue;
            const bool anyDiffers = std::ranges::any_of(
                group, [&](const RollAnalysis::Measured* entry) { return differing.contains(entry->frame->number()); });
            const std::optional<CorvelCore::Rgb> base = CorvelCore::rollBase(analyses);
            const bool colour = film == FilmType::colorNegative;
            std::optional<CorvelCore::Rgb> slopes;
            std::optional<float> range;
            if (colour) {
                // One frame has nothing to share. Slopes and range then stay empty, which clears
                // the roll's earlier values below and, on a lock, can clear those in the frame.
                if (group.size() >= 2) {
                    slopes = CorvelCore::rollSlopes(analyses);
                    range = CorvelCore::rollRange(analyses);
                }
                // Set before lock is looked at: after "Don't Lock" the roll still has its new
                // measures, while the frames are left untouched.
                roll.setRollSlopes(slopes);
                roll.setRollRange(range);
            }
            if (!lock)
                continue;
            for (const RollAnalysis::Measured* entry : group) {
                const std::shared_ptr<Frame>& frame = entry->frame;
                // Taken from the frame as it is now, not from the run's copy, and before anything
                // is written, since undo goes back to this state.
                const EditState before{frame->settings(), frame->userEdited(), frame->settingsConfirmed()};
                ConversionSettings settings = before.settings;
                // If no base in the group differs, every frame takes the roll's. Otherwise only
                // frames whose analysis isn't clean do: of 10 frames with 8 clean, 2 take it and 8
                // keep the base setting they have.
                if (base && (!anyDiffers || !RollAnalysis::clean(entry->analysis))) {
                    settings.base.value = CorvelCore::BaseSetting::Values{*base};
                    // Counts frames given the roll's base, even if they already had that same
                    // value, so it can be above the number of frames changed.
                    ++lockedFrames;
                }
                if (colour) {
                    const std::uint32_t process = settings.processVersion;
                    // Slopes already in the frame are replaced even when shared colour isn't
                    // wanted, so no frame keeps those of an earlier run.
                    if (settings.slopes || (colorWanted && (process >= 2 || allSlopes)))
                        settings.slopes = slopes;
                    if (process >= 2 &&
                        (settings.rollRange || (contrastWanted && !ownKeys.contains(frameLockKey(*frame)))))
                        settings.rollRange = range;
                }
                // A frame the lock leaves as it was gets no save, no undo entry and no confirmed
                // mark.
                if (settings == before.settings)
                    continue;
                frame->setSettings(std::move(settings));
                // The edit mark stays as it was: a lock is no edit of the frame's own.
                frame->setSettingsConfirmed(true);
                saveFrame(*frame, false);
                registerUndo(frame, before);
                changed = true;
            }
        }
        return changed ? std::optional(u"Analyze Roll"_s) : std::nullopt;
    });

    std::vector<RollReport::ContrastClip> kept;
    // Done after the lock, so keepsClip is given the frames with their final settings.
    for (const RollReport::ContrastClip& clip : run->clips)
        if (RollAnalysis::keepsClip(clip, roll.frames(), ownKeys))
            kept.push_back(clip);
    // The total is all the jobs: with 36 frames of which 2 are slides, 36 is passed although at
    // most 34 were measured.
    roll.setReport(RollAnalysis::report(lock, lockedFrames, static_cast<int>(run->jobs.size()), run->measured,
                                        run->lines, run->differing, kept));
    AppDefaults::store().setValue(rollLockKey(roll, reportKind), rollReportText(*roll.report()));
    // Cleared only once the new report is set, so rollAnalysis goes from running straight to the
    // new result and never shows the old one in between.
    roll.setAnalyzing(std::nullopt);
    // Another roll may have been opened meanwhile. The view is then left alone, but the analysed
    // roll still gets its thumbnails below.
    if (run->roll == roll_) {
        setAnalysisKey(std::nullopt);
        render();
    }
    makeThumbnails(run->roll, std::nullopt);
}
