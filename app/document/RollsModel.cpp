/*
 * Keeps a copy of the store's visible rolls in rows_ and answers queries by row, reading each
 * value from the roll when asked. Signals of the store, the rolls and their frames lead to
 * rebuild(), which refills rows_ and renews the connections within one model reset. The store's
 * rollChanged leaves the rows alone and only reports openRole as changed.
 */
#include "app/document/RollsModel.h"

#include <utility>

#include "app/document/Frame.h"
#include "app/document/Roll.h"
#include "app/document/RollStore.h"

RollsModel::RollsModel(RollStore& store, QObject* parent) : QAbstractListModel(parent), store_(store) {
    connect(&store_, &RollStore::rollsChanged, this, &RollsModel::rebuild);
    connect(&store_, &RollStore::rollFilterChanged, this, &RollsModel::rebuild);
    connect(&store_, &RollStore::rollSortChanged, this, &RollsModel::rebuild);
    connect(&store_, &RollStore::rollChanged, this, [this] {
        // Both the roll that was open and the one that is now may need redrawing, so the whole
        // span is reported; an empty list has no last row to name.
        if (!rows_.empty())
            emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1), {openRole});
    });
    rebuild();
}

RollsModel::~RollsModel() {
    // Ends the connections while the members still exist; ~QObject runs only after they are gone.
    disconnectRolls();
}

int RollsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

std::shared_ptr<Roll> RollsModel::rollAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return nullptr;
    return rows_[static_cast<std::size_t>(row)];
}

QVariant RollsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const std::shared_ptr<Roll> roll = rollAt(index.row());
    if (!roll)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return roll->name();
    case subtitleRole:
        return roll->subtitle();
    case folderRole:
        return roll->folder();
    case offlineRole:
        return roll->offline();
    case frameCountRole:
        return roll->frameCount();
    case openRole:
        return store_.roll() == roll;
    case yearRole:
        return roll->date() ? roll->date()->year : 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> RollsModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(subtitleRole, "subtitle");
    names.insert(folderRole, "folder");
    names.insert(offlineRole, "offline");
    names.insert(frameCountRole, "frameCount");
    names.insert(openRole, "open");
    names.insert(yearRole, "year");
    return names;
}

void RollsModel::rebuild() {
    beginResetModel();
    // Without this, each rebuild would add another set of connections and one signal would then
    // reset the model several times.
    disconnectRolls();
    rows_ = store_.visibleRolls();
    // A listed roll's change may move it or hide it: every roll is followed,
    // also those the filter hides now.
    for (const std::shared_ptr<Roll>& roll : store_.rolls()) {
        const Roll* source = roll.get();
        // The list deduces one type, so a signal with other parameters needs a connect of its own.
        // framesChanged and loadedChanged also renew the frame connections made below.
        for (auto signal : {&Roll::customTitleChanged, &Roll::customStockChanged, &Roll::detailsChanged,
                            &Roll::dateChanged, &Roll::offlineChanged, &Roll::catalogFilmTypeChanged,
                            &Roll::chosenFilmTypeChanged, &Roll::catalogMixedChanged, &Roll::framesChanged,
                            &Roll::knownCountChanged, &Roll::loadedChanged})
            connections_.push_back(connect(source, signal, this, &RollsModel::rebuild));
        // A loaded roll's film type is its frames' majority: a frame's edit
        // counts only when it changes the roll's type or its mixed state.
        if (!roll->loaded())
            continue;
        const auto typeOf = [source] { return std::pair(source->filmType(), source->isMixed()); };
        // `was` is the pair at connection time and is not updated here: a difference calls
        // rebuild(), which makes new lambdas with the new pair. From (type, false), an edit that
        // keeps the pair does nothing, while one that makes the roll mixed gives (type, true) and
        // resets the model.
        const auto onTypeChange = [this, typeOf, was = typeOf()] {
            if (typeOf() != was)
                rebuild();
        };
        connections_.push_back(connect(source, &Roll::guessingChanged, this, onTypeChange));
        for (const std::shared_ptr<Frame>& frame : roll->frames())
            for (auto changed : {&Frame::settingsChanged, &Frame::guessChanged, &Frame::unreadableChanged})
                connections_.push_back(connect(frame.get(), changed, this, onTypeChange));
    }
    endResetModel();
}

void RollsModel::disconnectRolls() {
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
}
