/*
 * Presents two lists, the frame's spots and the store's dust marks, as one flat list without
 * keeping a copy of either. data() works out which list a row falls in and reads the value there
 * and then, so rowCount() changes the moment the sources do. The view learns of it only through
 * reset() or refresh(), and the owner must call the one that fits: reset() when rows were added or
 * removed, refresh() when their number is the same.
 */
#include "app/inspector/SpotListModel.h"

#include <QColor>
#include <QImage>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/HealText.h"
#include "app/inspector/SpotDelegate.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::Spot;

namespace {

// The spot a mark becomes when healed, as far as its close-up goes.
Spot markSpot(const CorvelCore::DustCandidate& mark) {
    // Gives marks the same kind of thumbnail key as spots, so data() can look both up in one
    // table.
    return Spot{.x = mark.x, .y = mark.y, .radius = mark.radius, .source = std::nullopt};
}

}  // namespace

SpotListModel::SpotListModel(RollStore& store, std::shared_ptr<Frame> frame, QObject* parent)
    : QAbstractListModel(parent), store_(store), frame_(std::move(frame)) {}

int SpotListModel::spotCount() const {
    return int(frame_->settings().spots.size());
}

int SpotListModel::markCount() const {
    return int(store_.dustCandidates().size());
}

int SpotListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, and only the invalid root index has rows.
    if (parent.isValid()) return 0;
    // With 3 spots and 250 marks this gives 3 + 200 = 203 rows. Spots are not limited.
    return spotCount() + std::min(markCount(), markRowLimit);
}

QVariant SpotListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int spots = spotCount();
    const bool mark = index.row() >= spots;
    // With 3 spots, row 5 is the mark at position 2. The row check above keeps `at` inside its
    // list.
    const int at = mark ? index.row() - spots : index.row();
    if (role == MarkRole) return mark;
    if (role == IndexRole) return at;

    if (mark) {
        const CorvelCore::DustCandidate& candidate = store_.dustCandidates()[std::size_t(at)];
        switch (role) {
            case TitleRole:
                // Falls back to the position, counted from 1, when the store has no number for
                // this mark.
                return u"Speck "_s + QString::number(store_.dustNumber(candidate).value_or(at + 1));
            case DetailRole:
                return u"Marked, not healed"_s;
            case StatusColourRole:
                return Theme::warn();
            case ThumbRole:
                return store_.spotThumbs().value(RollStore::thumbKey(markSpot(candidate)));
            case Qt::ToolTipRole:
                return u"A speck Find Likely Dust marked, not healed yet. Click to go to it when zoomed."_s;
            case Qt::AccessibleTextRole:
                return data(index, TitleRole);
            case Qt::AccessibleDescriptionRole:
                // The row's buttons are drawn, not widgets: the row tells their names.
                return SpotDelegate::partName(SpotDelegate::Part::heal, false, {}) + u", "_s +
                       SpotDelegate::partName(SpotDelegate::Part::unmark, false, {});
            case HiddenRole:
            case FillRole:
            case SelectedRole:
                return false;
            default:
                return {};
        }
    }

    const Spot& spot = frame_->settings().spots[std::size_t(at)];
    switch (role) {
        case TitleRole:
            return u"Spot "_s + QString::number(at + 1);
        case DetailRole:
            return HealText::spotDetail(spot, HealText::longEdge(store_.info()));
        case StatusRole:
            // The order matters: a hidden spot reads "Hidden" even if it also lies outside the
            // crop.
            if (spot.hidden) return u"Hidden"_s;
            if (!store_.displayedSpot(spot)) return u"Outside the crop"_s;
            return spot.fill ? u"Healed"_s : u"Cloned"_s;
        case StatusColourRole:
            // Uses the same two tests as the status text, so the quiet colour goes with "Hidden"
            // and "Outside the crop".
            return spot.hidden || !store_.displayedSpot(spot) ? Theme::secondary() : Theme::good();
        case ThumbRole:
            return store_.spotThumbs().value(RollStore::thumbKey(spot));
        case HiddenRole:
            return spot.hidden;
        case FillRole:
            return spot.fill;
        case SelectedRole:
            // An empty selection equals no position, so no row is selected then.
            return store_.selectedSpot() == at;
        case Qt::ToolTipRole:
            return u"The close-up shows the spot as scanned, before the fix. Click to select it on the photo (and go "
                   "to it when zoomed)."_s;
        case Qt::AccessibleTextRole:
            return u"Spot "_s + QString::number(at + 1);
        case Qt::AccessibleDescriptionRole: {
            const QString title = u"Spot "_s + QString::number(at + 1);
            return SpotDelegate::partName(SpotDelegate::Part::eye, spot.hidden, title) + u", "_s +
                   SpotDelegate::partName(SpotDelegate::Part::menu, spot.hidden, title);
        }
        default:
            return {};
    }
}

// Nothing is cached, so there is nothing to do between the two calls; they make attached views
// discard their rows and ask again.
void SpotListModel::reset() {
    beginResetModel();
    endResetModel();
}

void SpotListModel::refresh() {
    const int rows = rowCount();
    // Without a list of roles the signal covers all of them. An empty list is skipped because it
    // has no first or last index to name.
    if (rows > 0) emit dataChanged(index(0), index(rows - 1));
}
