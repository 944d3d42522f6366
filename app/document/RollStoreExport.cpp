// Export jobs: choosing the frames, waiting for their film types, naming the
// files, making the folder, converting at most two scans at once on the
// viewer lane, and the notice or report at the end; exporting again and the
// default folder.
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "app/document/ExportJob.h"
#include "app/document/ExportNames.h"
#include "app/document/ExportReport.h"
#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/Delay.h"
#include "app/services/ErrorText.h"
#include "app/services/ImageEngine.h"
#include "app/services/ImageSize.h"
#include "app/services/Jobs.h"
#include "app/services/Opener.h"
#include "app/services/Preferences.h"
#include "app/services/StopFlag.h"
#include "app/services/Trouble.h"
#include "client/Errors.h"
#include "client/Scan.h"

using namespace Qt::StringLiterals;

namespace {

// A source above this many megapixels makes the export convert one scan at
// a time.
constexpr double largeSource = 60.0;
constexpr std::chrono::milliseconds holdAfterLastJob{1500};
// How many further names one job tries when files keep appearing at them.
constexpr int mostNewNames = 100;

// How one job went: failed, written (under a further name when a file
// appeared at its own while it was converted), or stopped (Stop in the
// export's progress) before its scan was read.
struct ExportOutcome {
    std::optional<ExportFailure> failure;
    bool renamed = false;
    bool stopped = false;
};

// Converts and writes one job; off the GUI thread. The names were chosen so
// that nothing is replaced, and the writer keeps any file found at the
// target: a file that appeared there meanwhile makes the job take the next
// free " 2", " 3" … name. The opened scan is let go when it returns. A
// raised `stop` ends the opening, waiting for memory or decoding, at once.
ExportOutcome exportOne(const ImageEngine& engine, const ExportJob& job, const ExportOptions& options,
                        const StopFlag& stop) {
    std::shared_ptr<const OpenedScan> scan;
    try {
        if (stop.raised())
            return {std::nullopt, false, true};
        // The open waits until the converted picture fits beside the
        // scan's image, so that the conversion never waits holding it.
        scan = engine.open(job.url, false, OpenWatch{stop.get(), false, true});
    } catch (const std::exception& error) {
        if (stop.raised())
            return {std::nullopt, false, true};
        return {ExportFailure::read(job.url, ErrorText::plain(error))};
    }
    CorvelCore::ConversionSettings settings = job.settings;
    if (!job.confirmed)
        settings.orientation = scan->info().orientation;
    for (int n = 1; n <= mostNewNames + 1; ++n) {
        try {
            scan->exportFile(settings, std::nullopt, n == 1 ? job.out : numberedPath(job.out, n), options.format,
                             options.space, options.longEdge, job.metadata, false);
            return {std::nullopt, n > 1};
        } catch (const CorvelCore::CorvelError& error) {
            if (CorvelCore::exportExists(error) && n <= mostNewNames)
                continue;
            const QString plain = ErrorText::plain(error);
            if (error.kind() == CorvelCore::CorvelError::Kind::Export)
                return {ExportFailure::write(job.url, Trouble::plainWriteError(plain))};
            return {ExportFailure::read(job.url, plain)};
        } catch (const std::exception& error) {
            return {ExportFailure::read(job.url, ErrorText::plain(error))};
        }
    }
    return {};
}

}  // namespace

struct RollStore::ExportRun {
    ExportOptions options;
    std::vector<ExportJob> jobs;
    int renamed = 0;
    int limit = 2;
    std::size_t next = 0;
    int running = 0;
    int finished = 0;
    // Files written; after a cancel, fewer than the jobs finished.
    int written = 0;
    std::vector<ExportFailure> failures;
    QStringList retry;
    // Raised by Stop in the progress: the jobs' scans stop opening, and no
    // job starts.
    StopFlag stop;
    bool cancelled = false;
    bool waitingForMemory = false;
    bool ended = false;
};

FrameList RollStore::exportTargets(ExportFrames frames) const {
    const std::shared_ptr<Roll> open = roll();
    if (!open)
        return {};
    switch (frames) {
    case ExportFrames::current:
        if (const std::shared_ptr<Frame> shown = frame())
            return {shown};
        return {};
    case ExportFrames::selected:
        return selectedFrames();
    case ExportFrames::filtered: {
        FrameList passing;
        for (const std::shared_ptr<Frame>& each : open->frames())
            if (passesFilter(*each))
                passing.push_back(each);
        return passing;
    }
    case ExportFrames::roll:
        return open->frames();
    }
    return {};
}

void RollStore::setMegapixelsProbe(std::function<double(const QString&)> probe) {
    megapixelsProbe_ = std::move(probe);
}

bool RollStore::filmTypesToCome(const Roll& roll, const FrameList& frames) const {
    // Once the roll's run has ended, no guess is coming: what a frame holds
    // then is its type.
    if (guessingRoll_.get() != &roll)
        return false;
    return std::ranges::any_of(frames, [](const std::shared_ptr<Frame>& frame) {
        if (frame->unreadable())
            return false;
        // The user's own type, unless it was given before the file's own
        // values came (then, as one left alone, it follows the guess).
        if (frame->settingsConfirmed() && !frame->earlyEdits())
            return false;
        // An unsure guess may still give way to the roll's vote.
        return !frame->guess() || !frame->guess()->sure;
    });
}

void RollStore::exportWhenFilmTypesKnown() {
    if (!waitingExport_)
        return;
    const std::shared_ptr<Roll> open = roll();
    if (open == waitingExport_->roll) {
        FrameList targets;
        for (const std::shared_ptr<Frame>& each : open->frames())
            if (waitingExport_->options.only->contains(each->file()))
                targets.push_back(each);
        if (filmTypesToCome(*open, targets))
            return;
    }
    const WaitingExport waited = *std::exchange(waitingExport_, std::nullopt);
    setExporting(std::nullopt);
    if (open != waited.roll) {
        announce(u"Export cancelled: 0 of "_s + QString::number(waited.total) +
                 (waited.total == 1 ? u" frame"_s : u" frames"_s) + u" exported"_s);
        return;
    }
    exportFiles(waited.options);
}

void RollStore::exportFiles(const ExportOptions& options) {
    const std::shared_ptr<Roll> open = roll();
    if (!open)
        return;
    if (exporting()) {
        setExportRetry(std::nullopt);
        setExportReportFolder(std::nullopt);
        setExportReport(u"An export is still running. Export again when it has finished."_s);
        return;
    }
    setExportRetry(std::nullopt);
    setExportReportFolder(std::nullopt);
    setExportUnreadable({});

    FrameList targets;
    if (options.only) {
        for (const std::shared_ptr<Frame>& each : open->frames())
            if (options.only->contains(each->file()))
                targets.push_back(each);
    } else {
        targets = exportTargets(options.frames);
    }
    if (filmTypesToCome(*open, targets)) {
        ExportOptions chosen = options;
        chosen.only = QStringList();
        for (const std::shared_ptr<Frame>& each : targets)
            *chosen.only << each->file();
        waitingExport_ = WaitingExport{std::move(chosen), open, static_cast<int>(targets.size())};
        setExporting(Progress{0, static_cast<int>(targets.size())});
        return;
    }

    QStringList sources;
    for (const std::shared_ptr<Frame>& each : open->frames())
        sources << each->file();
    ExportNamer namer(options.folder, exportExtension(options.format), sources);
    const QString rollName = open->name();
    const std::optional<QString> rollDate = open->date() ? open->date()->xmp() : std::nullopt;

    auto run = std::make_shared<ExportRun>();
    run->options = options;
    for (const std::shared_ptr<Frame>& each : targets) {
        const QString base = exportBaseName(each->file(), each->settings().filmType, each->number(), options.naming,
                                            rollName);
        const std::optional<QString> label =
            each->label() ? std::optional<QString>(colorLabelName(*each->label())) : std::nullopt;
        run->jobs.push_back({each->file(), each->settings(), each->settingsConfirmed(), namer.take(base),
                             exportMetadata(rollName, each->number(), each->rating(), label, each->tags(), rollDate)});
    }
    run->renamed = namer.renamed();

    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(options.folder.toStdString()), made);
    if (made || !QFileInfo(options.folder).isDir()) {
        const QString why = made ? QString::fromStdString(made.message()) : u"Not a directory"_s;
        QStringList all;
        for (const ExportJob& job : run->jobs)
            all << job.url;
        setExportRetry(ExportRetry{options, all});
        setExportReport(u"Nothing was exported: the folder \u201c"_s + QFileInfo(options.folder).fileName() +
                        u"\u201d couldn't be made ("_s + why + u")."_s + u"\n\n"_s +
                        Trouble::writeAdvice({why}, options.folder));
        return;
    }

    const int total = static_cast<int>(run->jobs.size());
    if (exportHold_)
        exportHold_->cancel();
    exportRun_ = run;
    setExporting(Progress{0, total});
    watchWorkMemory(
        run->stop, [this, run] { return exportRun_ == run && !run->cancelled; },
        [this, run](bool waiting) {
            if (waiting != run->waitingForMemory && exporting()) {
                run->waitingForMemory = waiting;
                setExporting(Progress{exporting()->done, exporting()->total, waiting});
            }
        });

    QStringList paths;
    for (const ExportJob& job : run->jobs)
        paths << job.url;
    std::function<double(const QString&)> probe = megapixelsProbe_;
    if (!probe)
        probe = megapixels;
    services_.jobs.run(
        Lane::utility, this,
        [paths, probe] {
            for (const QString& path : paths)
                if (probe(path) > largeSource)
                    return true;
            return false;
        },
        [this, run](std::expected<bool, QString> large) {
            run->limit = large.value_or(false) ? 1 : 2;
            pumpExport(run);
        });
}

void RollStore::pumpExport(const std::shared_ptr<ExportRun>& run) {
    while (run->running < run->limit && run->next < run->jobs.size()) {
        const ExportJob job = run->jobs[run->next++];
        ++run->running;
        const ImageEngine* engine = &services_.engine;
        services_.jobs.run(
            Lane::viewer, this,
            [engine, job, options = run->options, stop = run->stop] { return exportOne(*engine, job, options, stop); },
            [this, run, source = job.url](std::expected<ExportOutcome, QString> result) {
                --run->running;
                const bool stopped = result && result->stopped;
                std::optional<ExportFailure> failure =
                    result ? std::move(result->failure) : std::optional(ExportFailure::read(source, result.error()));
                if (result && result->renamed)
                    ++run->renamed;
                if (failure) {
                    if (failure->kind == ExportFailure::Kind::write)
                        run->retry << source;
                    run->failures.push_back(std::move(*failure));
                } else if (!stopped) {
                    ++run->written;
                }
                ++run->finished;
                setExporting(Progress{run->finished, static_cast<int>(run->jobs.size()), run->waitingForMemory});
                pumpExport(run);
            });
    }
    if (run->running == 0 && run->next >= run->jobs.size())
        finishExport(run);
}

void RollStore::cancelExport() {
    if (waitingExport_) {
        const int total = std::exchange(waitingExport_, std::nullopt)->total;
        setExporting(std::nullopt);
        announce(u"Export cancelled: 0 of "_s + QString::number(total) + (total == 1 ? u" frame"_s : u" frames"_s) +
                 u" exported"_s);
        return;
    }
    const std::shared_ptr<ExportRun> run = exportRun_;
    if (!run || run->cancelled)
        return;
    run->cancelled = true;
    run->stop.raise();
    // What has not started never will; what runs comes back at once unless
    // its scan is read already, when its file is finished.
    run->next = run->jobs.size();
    if (run->waitingForMemory) {
        run->waitingForMemory = false;
        if (exporting())
            setExporting(Progress{exporting()->done, exporting()->total});
    }
    if (run->running == 0)
        finishExport(run);
}

void RollStore::finishExport(const std::shared_ptr<ExportRun>& run) {
    // A run cancelled before its first job ends at the cancel.
    if (std::exchange(run->ended, true))
        return;
    const int total = static_cast<int>(run->jobs.size());
    if (exportRun_ == run)
        exportRun_.reset();
    if (run->waitingForMemory) {
        run->waitingForMemory = false;
        setExporting(Progress{run->finished, total});
    }
    if (run->cancelled && run->failures.empty()) {
        announce(u"Export cancelled: "_s + QString::number(run->written) + u" of "_s + QString::number(total) +
                 (total == 1 ? u" frame"_s : u" frames"_s) + u" exported"_s);
    } else if (!run->failures.empty()) {
        setExportRetry(run->retry.isEmpty() ? std::nullopt
                                            : std::optional(ExportRetry{run->options, run->retry}));
        setExportReportFolder(run->options.folder);
        QStringList unreadable;
        for (const ExportFailure& failure : run->failures)
            if (failure.kind == ExportFailure::Kind::read)
                unreadable << failure.source;
        setExportUnreadable(unreadable);
        setExportReport(exportReportText(run->failures, total, run->options.folder));
    } else {
        QString notice = exportNotice(total, run->renamed);
        // The opener's own notice of a folder nothing opened would give way
        // at once to the count: it follows the count instead.
        if (run->options.openFolder) {
            const QUrl folder = QUrl::fromLocalFile(run->options.folder);
            if (!services_.opener.open(folder)) {
                announceFailure(notice + u". "_s + Opener::openFailure(folder));
                notice.clear();
            }
        }
        if (!notice.isEmpty())
            announce(notice);
    }
    // A stopped export's progress goes at once: its notice says how far it
    // got.
    if (run->cancelled) {
        setExporting(std::nullopt);
        return;
    }
    if (!exportHold_)
        exportHold_ = std::make_shared<Delay>(services_.clock, holdAfterLastJob, [this] { setExporting(std::nullopt); });
    exportHold_->start();
}

void RollStore::exportAgain(const QString& folder) {
    const std::optional<ExportRetry> retry = exportRetry();
    if (!retry)
        return;
    ExportOptions options = retry->options;
    options.folder = folder;
    options.only = retry->files;
    exportFiles(options);
}

std::optional<QString> RollStore::defaultExportFolder() const {
    const std::shared_ptr<Roll> open = roll();
    if (!open)
        return std::nullopt;
    if (!open->projectID() && !open->isResults() && !onCameraCard(open->folder()))
        return QDir(open->folder()).filePath(u"Exports"_s);
    return QDir(QDir(Preferences::libraryFolder()).filePath(u"Exports"_s)).filePath(fileNameSafe(open->name()));
}
