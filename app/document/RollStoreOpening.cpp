// Opening folders of scans: the chosen folder's check, the walk below it,
// registering a roll in the catalogue, browsing, and opening found images.
#include <algorithm>
#include <exception>
#include <expected>
#include <utility>

#include <QDirIterator>
#include <QFileInfo>

#include "app/document/FolderPaths.h"
#include "app/document/RollStore.h"
#include "app/services/ErrorText.h"
#include "app/services/FolderBrowser.h"
#include "app/services/Jobs.h"
#include "app/services/Library.h"
#include "app/services/Trouble.h"
#include "app/services/ScanExtensions.h"
#include "app/services/Timing.h"
#include "client/Catalog.h"

using namespace Qt::StringLiterals;

namespace {

// How far below a chosen folder the walk looks for roll folders.
constexpr int walkDepth = 8;

std::optional<CorvelCore::Bytes> bookmarkOf(const QString& folder) {
    const std::optional<FolderBookmark> bookmark = FolderBookmark::of(folder);
    if (!bookmark)
        return std::nullopt;
    const QByteArray data = bookmark->data();
    return CorvelCore::Bytes(data.begin(), data.end());
}

// The index of the roll's first frame of that file name, in whichever
// Unicode form either is written.
std::optional<int> frameNamed(const Roll& roll, const QString& name) {
    const QString wanted = FolderPaths::composed(name);
    const FrameList& frames = roll.frames();
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (FolderPaths::composed(frames[i]->fileName()) == wanted)
            return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

const QSet<QString>& RollStore::extensions() {
    return ScanExtensions::all();
}

bool RollStore::isScanName(QStringView name) {
    return !name.startsWith(u'.') && ScanExtensions::isScan(name);
}

bool RollStore::holdsScans(const QString& folder) {
    QDirIterator entries(FolderPaths::resolved(folder),
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        if (isScanName(entries.fileName()))
            return true;
    }
    // Scans whose names aren't text aren't listed above; the roll opened
    // for them says why it shows none.
    const QStringList unspellable = FolderPaths::files(FolderPaths::resolved(folder)).unspellable;
    return std::ranges::any_of(unspellable, [](const QString& name) { return isScanName(name); });
}

std::shared_ptr<Roll> RollStore::openRoll() const {
    if (roll_ && roll_->isResults())
        return homeRoll_;
    return roll_;
}

void RollStore::openFolder(const QString& folder) {
    const QString path = FolderPaths::cleaned(folder);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isDir()) {
        announceFailure(u"\u201C"_s + FolderPaths::lastComponent(folder) +
                        u"\u201D isn't there: it was moved, renamed or deleted, or its drive isn't connected. "_s +
                        u"Choose it again where it is now."_s);
        return;
    }
    if (holdsScans(path)) {
        openAsRoll(path);
        return;
    }
    // Each walk ends by browsing or opening its own folder; a walk that
    // fails counts as finding nothing.
    services_.jobs.run(
        Lane::viewer, this, [path] { return FolderBrowser::findRolls(path, walkDepth).folders; },
        [this, path](std::expected<QStringList, QString> found) {
            if (found && !found->isEmpty())
                browse(path);
            else
                openAsRoll(path);
        });
}

namespace {

// The catalogue's record of the roll of `folder`, when it lists one.
std::optional<CorvelCore::RollRecord> catalogRecordOf(const CorvelCore::Catalog& catalog, const QString& folder) {
    try {
        for (CorvelCore::RollRecord& record : catalog.rolls())
            if (FolderPaths::sameFolder(QString::fromStdString(record.folderPath), folder))
                return std::move(record);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

}  // namespace

void RollStore::openAsRoll(const QString& folder) {
    const QString path = FolderPaths::cleaned(folder);
    std::optional<CorvelCore::RollRecord> record;
    if (const CorvelCore::Catalog* catalog = Library::catalog()) {
        try {
            record = catalog->openRoll(path.toStdString(), bookmarkOf(path));
        } catch (const std::exception& error) {
            // Another program holds the catalogue: a roll it already lists
            // is read as it stands there; a folder it doesn't list yet is
            // worked on all the same, its edits kept until they can go in.
            const bool held = Trouble::catalogHeld(error);
            if (held)
                record = catalogRecordOf(*catalog, path);
            if (!record && held)
                Library::reportFailure(u"Orvane can't add \u201C"_s + FolderPaths::lastComponent(path) +
                                       u"\u201D to your rolls yet: "_s + ErrorText::clause(error) +
                                       u". You can work on it meanwhile: your edits are kept, and saved with the "
                                       u"roll as soon as the catalog is free."_s);
            else if (!record)
                Library::reportFailure(u"Couldn't add \u201C"_s + FolderPaths::lastComponent(path) +
                                       u"\u201D to the catalog: "_s + ErrorText::plain(error));
        }
    }
    std::shared_ptr<Roll> roll = loadRoll(path, record);
    RollList rolls{roll};
    rolls.reserve(rolls_.size() + 1);
    for (const std::shared_ptr<Roll>& known : rolls_)
        if (!FolderPaths::sameFolder(known->folder(), path))
            rolls.push_back(known);
    setRolls(std::move(rolls));
    showLoaded(roll, 0);
}

void RollStore::browse(const QString& folder) {
    const QString path = FolderPaths::cleaned(folder);
    for (const std::shared_ptr<Roll>& known : rolls_)
        if (FolderPaths::sameFolder(known->folder(), path)) {
            showLoaded(known, 0);
            return;
        }
    showLoaded(loadRoll(path, std::nullopt), 0);
}

bool RollStore::open(const SearchHit& hit) {
    const CorvelCore::FoundImage& found = hit.found();
    const QString fileName = QString::fromStdString(found.fileName);
    if (!found.imageId.empty()) {
        const QString rollID = QString::fromStdString(found.rollId);
        const std::shared_ptr<Roll> roll = listedRoll(rollID);
        if (!roll || roll->offline()) {
            const std::optional<QString>& title = hit.rollTitle();
            const QString name = title && !title->isEmpty() ? *title : FolderPaths::lastComponent(QString::fromStdString(found.folderPath));
            announceFailure(u"\u201C"_s + name +
                            u"\u201D isn\u2019t available. Connect the drive it\u2019s on, or use Locate\u2026 on the roll in Film Rolls."_s);
            return false;
        }
        showLoaded(roll, 0);
        if (const std::optional<int> index = frameNamed(*roll, fileName)) {
            setSelection(TextSet{roll->frames()[static_cast<std::size_t>(*index)]->file()});
            selectFound(*index);
        }
        return true;
    }

    // A file found on disk: shown in its folder, browsed or known.
    const QString file = FolderPaths::join(FolderPaths::cleaned(QString::fromStdString(found.folderPath)), fileName);
    const QString folder = QFileInfo(file).path();
    browse(folder);
    if (!roll_)
        return false;
    // The shown roll is the file's folder only when its frames lie there;
    // frames hold resolved paths, so the folders are compared resolved.
    if (const std::optional<int> index = frameNamed(*roll_, fileName)) {
        const std::shared_ptr<Frame>& frame = roll_->frames()[static_cast<std::size_t>(*index)];
        if (FolderPaths::holdsFile(folder, frame->file())) {
            setSelection(TextSet{frame->file()});
            selectFound(*index);
            return true;
        }
    }
    return true;
}

// ---- Joins with selection and roll analysis --------------------------------

void RollStore::keepOpenRoll() {
    const std::shared_ptr<Roll> open = openRoll();
    const CorvelCore::Catalog* catalog = Library::catalog();
    if (!open || !open->catalogID() || open->offline() || catalog == nullptr)
        return;
    // Its time of opening moves to now and nothing else changes. By its id:
    // the catalogue may spell its folder otherwise, and a second roll of the
    // folder must never come of it.
    try {
        catalog->markRollOpened(open->catalogID()->toStdString());
    } catch (const std::exception& error) {
        Timing::line(u"keeping the open roll failed: "_s + Library::describe(error));
    }
}

void RollStore::showLoaded(std::shared_ptr<Roll> roll, int at) {
    show(std::move(roll), at);
}

void RollStore::selectFound(int index) {
    select(index);
}
