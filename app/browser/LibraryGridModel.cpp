/*
 * Keeps the grid's cells as a list of value snapshots, one per shown frame, and tells the views
 * about the smallest change it can. Changes to the roll, the hits or the filter go through
 * rebuild(), which collects new rows, matches them with the old ones by key, signals the
 * differences and then renews the lookup tables. Last, follow() connects to the frames and hits
 * themselves, whose later signals refresh a single row through those tables. Selection changes
 * take a shorter way and touch two flags per row. A row's place in the list and its frame's index
 * in the roll differ as soon as the filter hides a frame.
 */
#include "app/browser/LibraryGridModel.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "app/browser/GridTexts.h"
#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/document/SearchHit.h"
#include "app/widgets/RatingBar.h"

using namespace Qt::StringLiterals;

// Decides whether a row is signalled as changed, so a field left out here would change without the
// views being told. Thumbnails are compared by cache key, which is quick but goes by identity:
// equal pixels in a separately made image count as a change.
bool operator==(const GridRow& a, const GridRow& b) {
    return a.key == b.key && a.index == b.index && a.number == b.number && a.fileName == b.fileName &&
           a.filePath == b.filePath && a.thumbnail.cacheKey() == b.thumbnail.cacheKey() &&
           a.unreadable == b.unreadable && a.rating == b.rating && a.label == b.label && a.warnings == b.warnings &&
           a.current == b.current && a.selected == b.selected && a.mixedFormats == b.mixedFormats && a.from == b.from &&
           a.isHit == b.isHit && a.problem == b.problem && a.offline == b.offline && a.inLibrary == b.inLibrary &&
           a.folderPath == b.folderPath && a.place == b.place;
}

QString GridRow::help() const {
    if (isHit) return GridTexts::hitCellHelp(offline, problem, inLibrary, fileName, folderPath);
    return GridTexts::rollCellHelp(fileName, from);
}

QString GridRow::accessibleMarks() const {
    return u"Rating: "_s + RatingBar::ratingText(rating) + u", "_s +
           GridTexts::labelAccessibleName(label ? std::optional(colorLabelName(*label)) : std::nullopt);
}

// Signals are sorted by what they can alter: the first group may add, remove or reorder rows, the
// second only moves the selection, the third only changes texts within rows.
LibraryGridModel::LibraryGridModel(RollStore& store, QObject* parent) : QAbstractListModel(parent), store_(store) {
    for (auto changed : {&RollStore::rollChanged, &RollStore::resultHitsChanged, &RollStore::minRatingChanged,
                         &RollStore::labelFilterChanged})
        connect(&store_, changed, this, &LibraryGridModel::rebuild);
    for (auto changed : {&RollStore::selectedChanged, &RollStore::selectionChanged})
        connect(&store_, changed, this, &LibraryGridModel::refreshSelection);
    for (auto changed : {&RollStore::rollsChanged, &RollStore::searchedFolderChanged})
        connect(&store_, changed, this, &LibraryGridModel::refreshAll);
    rebuild();
}

LibraryGridModel::~LibraryGridModel() {
    // Cut here while the members still exist; QObject's own destructor would do it only after they
    // are gone.
    disconnectFrames();
    for (const QMetaObject::Connection& connection : rollConnections_) disconnect(connection);
}

// A flat list: a valid parent is a cell, and cells have no children.
int LibraryGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LibraryGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const GridRow& shown = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return shown.fileName;
        case Qt::ToolTipRole:
            return shown.help();
        case Qt::AccessibleTextRole:
            return shown.fileName;
        case Qt::AccessibleDescriptionRole:
            return shown.accessibleMarks();
        case RowRole:
            // Hands out a copy of the whole row, so a reader needs no further access to the frame.
            return QVariant::fromValue(shown);
        default:
            return {};
    }
}

std::shared_ptr<SearchHit> LibraryGridModel::hitAt(int row) const {
    if (row < 0 || row >= rowCount() || !roll_ || !roll_->isResults()) return nullptr;
    // The row's stored index, not its place in the list, is the position in the store's hits. The
    // check below covers a hit list that is now shorter than when the rows were built.
    const auto at = static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)].index);
    const HitList& hits = store_.resultHits();
    return at < hits.size() ? hits[at] : nullptr;
}

// Maps a clean folder path to its roll's title, and stays empty unless the open roll is a project.
// When two known rolls share a folder, the first one names it.
QHash<QString, QString> LibraryGridModel::projectTitles() const {
    QHash<QString, QString> titles;
    if (!roll_ || !roll_->projectID()) return titles;
    for (const std::shared_ptr<Roll>& known : store_.rolls()) {
        // cleanPath makes "/a//b/" and "/a/b" the same key; snapshot() cleans its folder the same
        // way before looking it up.
        const QString key = QDir::cleanPath(known->folder());
        if (!titles.contains(key)) titles.insert(key, known->customTitle().value_or(QFileInfo(key).fileName()));
    }
    return titles;
}

// Builds a row from the present state of one frame. The index must lie within the roll's frames,
// which the callers see to. The key is the bare file path here; only collect() tells duplicates
// apart.
GridRow LibraryGridModel::snapshot(int index, const QHash<QString, QString>& titles) const {
    const Frame& frame = *roll_->frames()[static_cast<std::size_t>(index)];
    GridRow row;
    row.key = frame.file();
    row.index = index;
    row.number = frame.number();
    row.fileName = frame.fileName();
    row.filePath = frame.file();
    row.thumbnail = frame.thumbnail();
    row.unreadable = frame.unreadable();
    row.rating = frame.rating();
    row.label = frame.label();
    if (frame.analysis()) row.warnings = frame.analysis()->warnings;
    row.current = store_.selected() == index;
    row.selected = store_.selection().contains(frame.file());
    row.mixedFormats = mixedFormats_;
    if (roll_->projectID()) {
        const QString folder = QDir::cleanPath(QFileInfo(frame.file()).path());
        // A folder that no known roll has goes by its own name.
        row.from = titles.value(folder, QFileInfo(folder).fileName());
    }
    const HitList& hits = store_.resultHits();
    // Frame and hit belong together by position. Should the hits be fewer than the frames, the
    // surplus rows stay plain ones without hit data.
    if (roll_->isResults() && static_cast<std::size_t>(index) < hits.size()) {
        const SearchHit& hit = *hits[static_cast<std::size_t>(index)];
        row.isHit = true;
        row.problem = hit.problem();
        row.offline = hit.offline();
        row.inLibrary = !hit.found().imageId.empty();
        row.folderPath = QString::fromStdString(hit.found().folderPath);
        row.place = GridTexts::place(hit.rollTitle(), row.folderPath, store_.searchedFolder());
    }
    return row;
}

// Search results skip the filter here, so each of their frames gets a row. For other rolls index
// keeps counting past hidden frames: if only frames 0 and 2 pass, the second row has index 2.
std::vector<GridRow> LibraryGridModel::collect() const {
    std::vector<GridRow> fresh;
    if (!roll_) return fresh;
    const FrameList& frames = roll_->frames();
    const QHash<QString, QString> titles = projectTitles();
    QHash<QString, int> seen;
    fresh.reserve(frames.size());
    for (int index = 0; index < static_cast<int>(frames.size()); ++index) {
        if (!roll_->isResults() && !store_.passesFilter(*frames[static_cast<std::size_t>(index)])) continue;
        GridRow row = snapshot(index, titles);
        const int times = ++seen[row.key];
        // The same file may occur more than once, but rebuild() matches rows by key. The second
        // "/a/1.tif" becomes "/a/1.tif#2", the third "/a/1.tif#3".
        if (times > 1) row.key += u"#"_s + QString::number(times);
        fresh.push_back(std::move(row));
    }
    return fresh;
}

void LibraryGridModel::rebuild() {
    // On a change of roll the old roll's connections go first, so that its signals no longer cause
    // rebuilds here.
    if (store_.roll() != roll_) {
        for (const QMetaObject::Connection& connection : rollConnections_) disconnect(connection);
        rollConnections_.clear();
        roll_ = store_.roll();
        if (roll_) {
            rollConnections_.push_back(connect(roll_.get(), &Roll::framesChanged, this, &LibraryGridModel::rebuild));
            for (auto changed : {&Roll::offlineChanged, &Roll::projectIDChanged, &Roll::isResultsChanged})
                rollConnections_.push_back(connect(roll_.get(), changed, this, &LibraryGridModel::rebuild));
        }
    }
    // Read once: it looks at every frame.
    mixedFormats_ = roll_ && roll_->mixedFormats();
    // Has to come after mixedFormats_ is read, since snapshot() copies it into each row.
    std::vector<GridRow> fresh = collect();

    QSet<QString> freshKeys;
    freshKeys.reserve(static_cast<qsizetype>(fresh.size()));
    for (const GridRow& row : fresh) freshKeys.insert(row.key);
    QSet<QString> oldKeys;
    oldKeys.reserve(static_cast<qsizetype>(rows_.size()));
    for (const GridRow& row : rows_) oldKeys.insert(row.key);

    // The rows that stay must keep their order; otherwise everything goes
    // and comes again.
    std::vector<QString> keptOld;
    for (const GridRow& row : rows_)
        if (freshKeys.contains(row.key)) keptOld.push_back(row.key);
    std::vector<QString> keptFresh;
    for (const GridRow& row : fresh)
        if (oldKeys.contains(row.key)) keptFresh.push_back(row.key);

    // Old rows A B C and new rows B A D leave A B against B A, so the order is broken. With new
    // rows A D C it is A C against A C, and only B goes and D comes.
    if (keptOld != keptFresh) {
        if (!rows_.empty()) {
            beginRemoveRows({}, 0, static_cast<int>(rows_.size()) - 1);
            rows_.clear();
            endRemoveRows();
        }
        // With no old keys left, the loop below takes every new row as an insertion.
        oldKeys.clear();
    } else {
        // Going from the back leaves the positions still to be visited unshifted. Neighbours go in
        // one step: in A x y B, with x and y gone, last is 2, at falls to 0, and rows 1 to 2 are
        // removed.
        for (int at = static_cast<int>(rows_.size()) - 1; at >= 0;) {
            if (freshKeys.contains(rows_[static_cast<std::size_t>(at)].key)) {
                --at;
                continue;
            }
            const int last = at;
            while (at >= 0 && !freshKeys.contains(rows_[static_cast<std::size_t>(at)].key)) --at;
            beginRemoveRows({}, at + 1, last);
            rows_.erase(rows_.begin() + (at + 1), rows_.begin() + (last + 1));
            endRemoveRows();
        }
    }
    // Before each pass, the rows ahead of at already equal the new ones. With rows A B and new
    // rows A N M B, A matches, end runs from 1 to 3, N and M go in as rows 1 to 2, and B then
    // matches at 3.
    for (std::size_t at = 0; at < fresh.size();) {
        if (at < rows_.size() && rows_[at].key == fresh[at].key) {
            // The key matches but the content may not; equal rows stay silent, so the views don't
            // repaint them.
            if (!(rows_[at] == fresh[at])) {
                rows_[at] = std::move(fresh[at]);
                const QModelIndex changed = index(static_cast<int>(at));
                emit dataChanged(changed, changed);
            }
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < fresh.size() && !oldKeys.contains(fresh[end].key)) ++end;
        if (end == at) ++end;  // cannot happen with the order kept; keeps the loop going
        // Qt wants the first and last row inclusive, while end is one past the last.
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(end) - 1);
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at),
                     std::make_move_iterator(fresh.begin() + static_cast<std::ptrdiff_t>(at)),
                     std::make_move_iterator(fresh.begin() + static_cast<std::ptrdiff_t>(end)));
        endInsertRows();
        at = end;
    }

    keyRows_.clear();
    keyRows_.reserve(static_cast<qsizetype>(rows_.size()));
    // Maps a frame's index to its row, with -1 for a frame the filter hides: if frame 1 of three
    // is hidden, the table reads 0, -1, 1.
    indexRows_.assign(roll_ ? roll_->frames().size() : 0, -1);
    for (int at = 0; at < static_cast<int>(rows_.size()); ++at) {
        const GridRow& row = rows_[static_cast<std::size_t>(at)];
        keyRows_.insert(row.key, at);
        if (row.index >= 0 && static_cast<std::size_t>(row.index) < indexRows_.size())
            indexRows_[static_cast<std::size_t>(row.index)] = at;
    }
    follow();
}

// Connects to each frame and hit by position. The lists are copied so that the next call can tell
// whether anything was replaced or moved.
void LibraryGridModel::follow() {
    const FrameList frames = roll_ ? roll_->frames() : FrameList{};
    const HitList hits = roll_ && roll_->isResults() ? store_.resultHits() : HitList{};
    // The same objects in the same order mean the indexes captured below still hold. If the order
    // changes, all connections must be made anew, or a signal would refresh the wrong row.
    if (frames == followed_ && hits == followedHits_) return;
    disconnectFrames();
    followed_ = frames;
    followedHits_ = hits;
    for (int index = 0; index < static_cast<int>(followed_.size()); ++index) {
        const Frame* frame = followed_[static_cast<std::size_t>(index)].get();
        const auto refresh = [this, index] { refreshIndex(index); };
        // Rating and label have their own handler because they can decide whether the frame passes
        // the filter.
        const auto marks = [this, index] { frameMarksChanged(index); };
        for (auto changed :
             {&Frame::numberChanged, &Frame::thumbnailChanged, &Frame::analysisChanged, &Frame::unreadableChanged})
            frameConnections_.push_back(connect(frame, changed, this, refresh));
        for (auto changed : {&Frame::ratingChanged, &Frame::labelChanged})
            frameConnections_.push_back(connect(frame, changed, this, marks));
    }
    for (int index = 0; index < static_cast<int>(followedHits_.size()); ++index) {
        const SearchHit* hit = followedHits_[static_cast<std::size_t>(index)].get();
        const auto refresh = [this, index] { refreshIndex(index); };
        for (auto changed : {&SearchHit::problemChanged, &SearchHit::offlineChanged, &SearchHit::rollTitleChanged})
            frameConnections_.push_back(connect(hit, changed, this, refresh));
    }
}

void LibraryGridModel::disconnectFrames() {
    for (const QMetaObject::Connection& connection : frameConnections_) disconnect(connection);
    frameConnections_.clear();
    // The lists are emptied with the connections; otherwise follow() could take them for still
    // connected and leave early.
    followed_.clear();
    followedHits_.clear();
}

void LibraryGridModel::frameMarksChanged(int index) {
    // Under the filter a changed mark may hide or show the frame.
    if (roll_ && !roll_->isResults() && store_.filterActive())
        rebuild();
    else
        refreshIndex(index);
}

// Takes a frame's index, not a row. The bounds are checked against both the table and the roll, as
// the roll's frames may have changed since the last rebuild.
void LibraryGridModel::refreshIndex(int index) {
    if (!roll_ || index < 0 || static_cast<std::size_t>(index) >= indexRows_.size() ||
        static_cast<std::size_t>(index) >= roll_->frames().size())
        return;
    const int at = indexRows_[static_cast<std::size_t>(index)];
    // The filter hides this frame, so there is no row to refresh.
    if (at < 0) return;
    GridRow now = snapshot(index, projectTitles());
    GridRow& was = rows_[static_cast<std::size_t>(at)];
    // snapshot() gives the bare path; without this a duplicate would lose its "#2" and always look
    // changed.
    now.key = was.key;
    if (now == was) return;
    was = std::move(now);
    const QModelIndex changed = this->index(at);
    emit dataChanged(changed, changed);
}

void LibraryGridModel::refreshAll() {
    // The known rolls name a project's frames, the searched folder places
    // the hits; no other roll's rows read either.
    if (!roll_ || (!roll_->projectID() && !roll_->isResults())) return;
    // Made once for all rows, as it goes through every known roll.
    const QHash<QString, QString> titles = projectTitles();
    for (int at = 0; at < static_cast<int>(rows_.size()); ++at) {
        GridRow& was = rows_[static_cast<std::size_t>(at)];
        // A row whose frame is no longer there is left as it is; removing rows is up to rebuild().
        if (static_cast<std::size_t>(was.index) >= roll_->frames().size()) continue;
        GridRow now = snapshot(was.index, titles);
        now.key = was.key;
        if (now == was) continue;
        was = std::move(now);
        const QModelIndex changed = index(at);
        emit dataChanged(changed, changed);
    }
}

// Compares the two flags in place instead of taking new snapshots, which keeps selecting quick in
// a large roll.
void LibraryGridModel::refreshSelection() {
    const TextSet& selection = store_.selection();
    for (int at = 0; at < static_cast<int>(rows_.size()); ++at) {
        GridRow& row = rows_[static_cast<std::size_t>(at)];
        // The current cell goes by index and the selection by file path: of two rows showing the
        // same file one at most is current, but both are selected together.
        const bool current = row.index == store_.selected();
        const bool selected = selection.contains(row.filePath);
        if (current == row.current && selected == row.selected) continue;
        row.current = current;
        row.selected = selected;
        const QModelIndex changed = index(at);
        emit dataChanged(changed, changed);
    }
}
