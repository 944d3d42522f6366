/*
 * Keeps one cached row of cell values per frame and finds out what to announce by comparing that
 * row with a fresh snapshot. A store or roll signal that may change the frame list leads to
 * rebuild(), which resets the model or, when the list is the same, only refreshes it. Narrower
 * signals go to refreshAll() or refreshFrame(), and both end in refreshRow(), which emits the
 * changed roles. frames_ and rows_ run in parallel, so a row number is valid in both.
 */
#include "app/document/FramesModel.h"

#include <algorithm>

#include "app/document/ColorLabel.h"
#include "app/document/FilmstripRoles.h"
#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/document/SearchHit.h"

using namespace Qt::StringLiterals;
namespace Roles = FilmstripRoles;

namespace {

// The roles a snapshot's fields answer, and which of them differ between two
// snapshots.
QList<int> changedRoles(const FramesModel::Row& was, const FramesModel::Row& now) {
    QList<int> roles;
    if (was.number != now.number) roles << Roles::Number;
    if (was.name != now.name) roles << Roles::Name;
    // Image identity, not pixels: copies of one QImage share the key, so an unchanged thumbnail
    // costs no pixel comparison.
    if (was.thumbnail.cacheKey() != now.thumbnail.cacheKey()) roles << Roles::Thumbnail;
    if (was.rating != now.rating) roles << Roles::Rating;
    // QString's comparison holds null and empty to be equal, while data() answers them
    // differently, so nullness is compared as well.
    if (was.label != now.label || was.label.isNull() != now.label.isNull()) roles << Roles::Label;
    if (was.unreadable != now.unreadable || was.unreadable.isNull() != now.unreadable.isNull())
        roles << Roles::Unreadable;
    if (was.current != now.current) roles << Roles::Current;
    if (was.selected != now.selected) roles << Roles::Selected;
    if (was.offline != now.offline) roles << Roles::Offline;
    if (was.filePath != now.filePath) roles << Roles::FilePath;
    return roles;
}

}  // namespace

// These four connections last as long as the model and stay out of connections_, which rebuild()
// empties each time.
FramesModel::FramesModel(RollStore& store, QObject* parent) : QAbstractListModel(parent), store_(store) {
    connect(&store_, &RollStore::rollChanged, this, &FramesModel::rebuild);
    connect(&store_, &RollStore::resultHitsChanged, this, &FramesModel::rebuild);
    connect(&store_, &RollStore::selectedChanged, this, &FramesModel::refreshAll);
    connect(&store_, &RollStore::selectionChanged, this, &FramesModel::refreshAll);
    rebuild();
}

FramesModel::~FramesModel() {
    // QObject's own destructor would drop these connections only after rows_ and frames_ are gone.
    disconnectAll();
}

int FramesModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no row has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant FramesModel::data(const QModelIndex& index, int role) const {
    // Also refuses a row past the end, which keeps the access to rows_ below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Roles::Number:
            return row.number;
        case Roles::Name:
            return row.name;
        case Roles::Thumbnail:
            return row.thumbnail;
        case Roles::Rating:
            return row.rating;
        // No label and a readable scan are no value at all, never an empty
        // text: a cell takes any text here for a label or a reason.
        case Roles::Label:
            return row.label.isNull() ? QVariant() : QVariant(row.label);
        case Roles::Unreadable:
            return row.unreadable.isNull() ? QVariant() : QVariant(row.unreadable);
        case Roles::Current:
            return row.current;
        case Roles::Selected:
            return row.selected;
        case Roles::Offline:
            return row.offline;
        case Roles::FilePath:
            return row.filePath;
        // The cell's element: the file, and its label dot's name (the dot is
        // drawn, not a widget of its own).
        case Qt::AccessibleTextRole:
            return row.name;
        case Qt::AccessibleDescriptionRole: {
            // The row holds the text colorLabelName gave, so it is turned back into the label to
            // get the spoken form.
            const std::optional<ColorLabel> label = colorLabelNamed(row.label);
            return label ? colorLabelSpokenName(*label) : QString();
        }
        default:
            return {};
    }
}

QHash<int, QByteArray> FramesModel::roleNames() const {
    return {
        {Roles::Number, "number"},     {Roles::Name, "name"},         {Roles::Thumbnail, "thumbnail"},
        {Roles::Rating, "rating"},     {Roles::Label, "label"},       {Roles::Unreadable, "unreadable"},
        {Roles::Current, "current"},   {Roles::Selected, "selected"}, {Roles::Offline, "offline"},
        {Roles::FilePath, "filePath"},
    };
}

void FramesModel::rebuild() {
    // All connections are made anew below; without this, each rebuild would add a second set and
    // every change would be handled twice.
    disconnectAll();
    const std::shared_ptr<Roll>& roll = store_.roll();
    const std::vector<std::shared_ptr<Frame>> frames = roll ? roll->frames() : std::vector<std::shared_ptr<Frame>>{};

    // Compares pointers and their order, not what the frames hold. The same list arriving again
    // keeps the view's position, as no reset happens.
    if (roll != roll_ || frames != frames_) {
        beginResetModel();
        // snapshot() reads roll_ and frames_, so both must be in place before the rows are filled.
        roll_ = roll;
        frames_ = frames;
        rows_.clear();
        rows_.reserve(frames_.size());
        for (int row = 0; row < static_cast<int>(frames_.size()); ++row) rows_.push_back(snapshot(row));
        endResetModel();
    } else {
        refreshAll();
    }

    if (roll_) {
        connections_.push_back(connect(roll_.get(), &Roll::framesChanged, this, &FramesModel::rebuild));
        connections_.push_back(connect(roll_.get(), &Roll::offlineChanged, this, &FramesModel::refreshAll));
    }
    for (const std::shared_ptr<Frame>& frame : frames_) {
        const Frame* watched = frame.get();
        // The raw pointer stays good because frames_ owns the frame, and disconnectAll() runs
        // before frames_ is replaced.
        const auto follow = [this, watched] { refreshFrame(watched); };
        connections_.push_back(connect(watched, &Frame::numberChanged, this, follow));
        connections_.push_back(connect(watched, &Frame::thumbnailChanged, this, follow));
        connections_.push_back(connect(watched, &Frame::ratingChanged, this, follow));
        connections_.push_back(connect(watched, &Frame::labelChanged, this, follow));
        connections_.push_back(connect(watched, &Frame::unreadableChanged, this, follow));
    }
    // A hit's change doesn't say which row it belongs to, so all rows are compared again.
    for (const std::shared_ptr<SearchHit>& hit : store_.resultHits())
        connections_.push_back(connect(hit.get(), &SearchHit::offlineChanged, this, &FramesModel::refreshAll));
}

void FramesModel::refreshAll() {
    for (int row = 0; row < static_cast<int>(rows_.size()); ++row) refreshRow(row);
}

void FramesModel::refreshFrame(const Frame* frame) {
    const auto found = std::find_if(frames_.begin(), frames_.end(),
                                    [frame](const std::shared_ptr<Frame>& held) { return held.get() == frame; });
    // A frame that is not in the list is ignored.
    if (found != frames_.end()) refreshRow(static_cast<int>(found - frames_.begin()));
}

void FramesModel::refreshRow(int row) {
    Row now = snapshot(row);
    Row& was = rows_[static_cast<std::size_t>(row)];
    const QList<int> roles = changedRoles(was, now);
    // When just the current frame moves from row 3 to row 7, refreshAll() compares every row, but
    // only those two emit, each with the Current role.
    if (roles.isEmpty()) return;
    // Stored before the signal, since views call data() while dataChanged is being delivered.
    was = std::move(now);
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, roles);
}

FramesModel::Row FramesModel::snapshot(int row) const {
    const Frame& frame = *frames_[static_cast<std::size_t>(row)];
    Row taken;
    taken.number = frame.number();
    taken.name = frame.fileName();
    taken.thumbnail = frame.thumbnail();
    taken.rating = frame.rating();
    if (frame.label()) taken.label = colorLabelName(*frame.label());
    // A null reason is swapped for a text that isn't null, because null in the row stands for a
    // scan that can be opened.
    if (frame.unreadable()) taken.unreadable = frame.unreadable()->isNull() ? u""_s : *frame.unreadable();
    taken.current = row == store_.selected();
    // The selection is kept by file path, whereas the current frame is a row number.
    taken.selected = store_.selection().contains(frame.file());
    taken.offline = roll_ && roll_->offline();
    // A found image's own folder may be the one missing.
    const auto& hits = store_.resultHits();
    // Hits are matched to frames by position. The size check comes before the access, so lists of
    // different lengths are never paired or read past their end.
    if (roll_ && roll_->isResults() && hits.size() == frames_.size() && hits[static_cast<std::size_t>(row)]->offline())
        taken.offline = true;
    taken.filePath = frame.file();
    return taken;
}

void FramesModel::disconnectAll() {
    // Disconnecting a handle whose sender is already gone does nothing, so stale entries need no
    // check.
    for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
    connections_.clear();
}
