// The sidebar's film-roll list: one row per roll of the store's
// `visibleRolls()`, in that order. Any change to the list, the filter, the
// order or a listed roll's name, stock, date, details, film type (also one
// that follows from its frames' settings) or offline state resets the model
// (the order may have changed with it). Lives on the
// GUI thread; the store outlives it.
#pragma once

#include <memory>
#include <vector>

#include <QAbstractListModel>
#include <QMetaObject>

class Roll;
class RollStore;

class RollsModel final : public QAbstractListModel {
    Q_OBJECT

  public:
    enum Role {
        subtitleRole = Qt::UserRole + 1,  // stock or film type, and the date
        folderRole,                       // the roll folder's path
        offlineRole,                      // the folder is missing
        frameCountRole,                   // the frames, or the catalogue's count
        openRole,                         // the store's open roll
        yearRole,                         // the date's year; 0 undated
    };

    explicit RollsModel(RollStore& store, QObject* parent = nullptr);
    ~RollsModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The roll of a row; null outside the rows.
    std::shared_ptr<Roll> rollAt(int row) const;

  private:
    void rebuild();
    void disconnectRolls();

    RollStore& store_;
    std::vector<std::shared_ptr<Roll>> rows_;
    std::vector<QMetaObject::Connection> connections_;
};
