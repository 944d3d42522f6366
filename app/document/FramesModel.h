// The open roll's frames as the filmstrip lists them: one row per frame, in
// roll order, each a snapshot of the values its cell shows (the roles of
// FilmstripRoles.h). The model follows the store's open roll, current frame,
// selection and results, and each frame's own changes; a changed frame list
// resets it. Lives on the GUI thread; the store outlives it.
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QMetaObject>
#include <QString>
#include <memory>
#include <vector>

class Frame;
class Roll;
class RollStore;

class FramesModel final : public QAbstractListModel {
    Q_OBJECT

  public:
    explicit FramesModel(RollStore& store, QObject* parent = nullptr);
    ~FramesModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What one cell shows.
    struct Row {
        int number = 0;
        QString name;
        QImage thumbnail;
        int rating = 0;
        QString label;       // null without a label
        QString unreadable;  // null while the scan can be opened
        bool current = false;
        bool selected = false;
        bool offline = false;
        QString filePath;
    };

  private:
    // Follows the store's open roll: new rows and connections to its frames.
    void rebuild();
    // Takes new snapshots of every row, announcing the rows that changed.
    void refreshAll();
    // Takes a new snapshot of the frame's row, announcing what changed.
    void refreshFrame(const Frame* frame);
    void refreshRow(int row);
    Row snapshot(int row) const;
    void disconnectAll();

    RollStore& store_;
    std::shared_ptr<Roll> roll_;
    std::vector<std::shared_ptr<Frame>> frames_;
    std::vector<Row> rows_;
    std::vector<QMetaObject::Connection> connections_;
};
