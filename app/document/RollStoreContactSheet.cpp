// The contact-sheet source: which frames go on the sheet and its heading;
// writing it through the maker with its progress (saying when its scans wait
// for memory), its cancelling and its one-sentence failure.
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "app/document/RollStore.h"
#include "app/services/Clock.h"
#include "app/services/ImageEngine.h"
#include "app/services/Opener.h"
#include "client/Engine.h"

using namespace Qt::StringLiterals;

// Gathers the frames and heading for a contact sheet and has the maker write it, one sheet at a
// time. Progress that is set means a sheet is being written, and contactSheetRun_ numbers the runs
// so that late reports and results are dropped. Progress comes from background tasks and is passed
// to the GUI thread before the store is touched. Cancelling only raises a flag; the maker's last
// callback ends the run, tells how it went and hands over the files.
std::optional<RollStore::ContactSheetSource> RollStore::contactSheetSource() const {
    const std::shared_ptr<Roll> open = roll();
    if (!open)
        return std::nullopt;
    // One selected frame is just the current one, so it means the whole roll; from two on, only
    // the selected frames go on the sheet.
    const FrameList frames = selection().size() < 2 ? open->frames() : selectedFrames();
    ContactSheetSource source;
    for (const std::shared_ptr<Frame>& each : frames) {
        source.items.push_back({each->file(), each->number(), each->fileName(), each->rating(),
                                each->label() ? std::optional(colorLabelName(*each->label())) : std::nullopt,
                                each->settings(), each->currentAnalysis()});
        // Added in step with items, so both lists have the same length and order.
        source.thumbnails.push_back(each->thumbnail());
    }
    const QString folder = QFileInfo(open->folder()).fileName();
    const QString shown = open->customTitle().value_or(folder);
    // The user's own stock name goes first; only without one is a stock looked for in the folder's
    // name.
    std::optional<QString> stock = open->customStock();
    if (!stock) {
        if (const std::optional<std::string> named = CorvelCore::filmStockName(folder.toStdString()))
            stock = QString::fromStdString(*named);
    }
    source.title = stock ? *stock + u" \u2014 "_s + shown : shown;
    QStringList parts;
    // The folder is named only when the title shows something else. Title "Summer", folder "Lake",
    // 12 frames and no date begin the line with "Lake · 12 frames".
    if (folder != shown)
        parts << folder;
    if (open->date())
        parts << open->date()->label();
    parts << QString::number(source.items.size()) + u" frames"_s;
    parts << u"Orvane"_s;
    source.subtitle = parts.join(u" \u00b7 "_s);
    return source;
}

QString RollStore::contactSheetSaved(const QStringList& files) {
    if (files.size() == 1)
        return u"Saved the contact sheet \u201C"_s + QFileInfo(files.first()).fileName() + u"\u201D"_s;
    return u"Saved the contact sheet in %1 pages"_s.arg(files.size());
}

void RollStore::setContactSheetMaker(ContactSheetMaker* maker) {
    // Kept as a plain pointer and not owned, so the maker has to outlive its use here. With null,
    // exportContactSheet refuses.
    contactSheetMaker_ = maker;
}

void RollStore::contactSheetReport(int generation, Progress progress) {
    // A report that comes after its sheet has ended would otherwise look
    // like a sheet being written and refuse every later one.
    if (generation != contactSheetRun_ || !contactSheetProgress())
        return;
    // The memory wait is reported by watchWorkMemory and not by the maker, so the present value is
    // carried over, or each finished frame would clear it.
    progress.waitingForMemory = contactSheetProgress()->waitingForMemory;
    setContactSheetProgress(progress);
}

void RollStore::cancelContactSheet() {
    // Progress stays set until the maker's last callback, so a new sheet is refused until the
    // cancelled one has ended.
    if (contactSheetProgress())
        contactSheetStop_.raise();
}

void RollStore::exportContactSheet(const ContactSheetOptions& options, const QString& to, bool open,
                                   std::function<void(QStringList)> done) {
    // For the early returns only: it refers to done, which is moved into the maker's callback
    // further down.
    const auto answer = [&done](QStringList written) {
        if (done)
            done(std::move(written));
    };
    if (contactSheetProgress() || contactSheetMaker_ == nullptr)
        return answer({});
    std::optional<ContactSheetSource> source = contactSheetSource();
    if (!source)
        return answer({});
    setContactSheetProblem(std::nullopt);
    // The new number shuts out callbacks of earlier runs, and the fresh flag keeps a stop raised
    // for the last sheet from ending this one.
    const int generation = ++contactSheetRun_;
    contactSheetStop_ = StopFlag();
    // Set before the memory watch and the maker start, because the watch's condition and
    // contactSheetReport both need progress to be present.
    setContactSheetProgress(Progress{0, static_cast<int>(source->items.size())});
    watchWorkMemory(
        contactSheetStop_,
        [this, generation] { return generation == contactSheetRun_ && contactSheetProgress().has_value(); },
        [this](bool waiting) {
            Progress progress = *contactSheetProgress();
            // Progress is set again only when the waiting state really changes.
            if (waiting != progress.waitingForMemory) {
                progress.waitingForMemory = waiting;
                setContactSheetProgress(progress);
            }
        });
    QPointer<RollStore> store(this);
    contactSheetMaker_->make(
        std::move(source->items), source->title, source->subtitle, options, to, contactSheetStop_,
        [store, generation](int finished, int total) {
            // Called from the maker's background tasks: the store is looked
            // at only on the GUI thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [store, generation, finished, total] {
                    if (store)
                        store->contactSheetReport(generation, Progress{finished, total});
                },
                Qt::QueuedConnection);
        },
        [store, generation, open, done = std::move(done)](std::expected<QStringList, QString> written) {
            RollStore* self = store.data();
            // Tested before anything else, since the store may be gone or the result may belong to
            // an earlier run.
            if (self == nullptr || generation != self->contactSheetRun_)
                return;
            // Ends the run: reports still queued for the GUI thread carry the old number and are
            // dropped.
            ++self->contactSheetRun_;
            QStringList files;
            // Looked at before the result, so a cancelled sheet shows no problem even if the maker
            // answers with an error.
            if (self->contactSheetStop_.raised()) {
                // Cancelled: nothing is asked for any more. Files put in
                // place before the maker saw the stop are told, and not
                // opened.
                self->setContactSheetProgress(std::nullopt);
                if (written && !written->isEmpty()) {
                    files = *written;
                    self->announce(contactSheetSaved(files));
                }
            } else if (written) {
                files = *written;
                self->setContactSheetProgress(std::nullopt);
                // As after an export, a sheet nothing opened is told after
                // what was saved.
                const QUrl first = files.isEmpty() ? QUrl() : QUrl::fromLocalFile(files.first());
                // Only the first file is opened, however many pages there are.
                if (open && !files.isEmpty() && !self->services_.opener.open(first))
                    self->announceFailure(contactSheetSaved(files) + u". "_s + Opener::openFailure(first));
            } else {
                // Set while progress is still on, so whatever reacts to its end already finds the
                // reason.
                self->setContactSheetProblem(u"Couldn't write the contact sheet: "_s + written.error() + u" "_s +
                                             u"Choose another folder, or make sure the disk has free space, and save again."_s);
                self->setContactSheetProgress(std::nullopt);
            }
            if (done)
                done(files);
        });
}
