// The library grid's cells as a list model: one row per frame the grid
// shows, each a snapshot of the values its cell draws (`GridRow`).
//
// The rows follow the document store's open roll: every frame of the
// results pseudo-roll, else the frames passing the library's rating and
// label filter, in roll order. A row is keyed by its frame's file (a file
// found twice gets "#2" and so on after the second key), and the model
// keeps a key→row hash. It changes only by inserting and removing runs of
// rows and by `dataChanged` of the rows whose snapshot changed, never by a
// reset, so a view's scroll position holds while frames, hits and
// thumbnails arrive. Lives on the GUI thread; the store outlives it.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QMetaObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/document/ColorLabel.h"
#include "client/records/Analysis.h"

class Frame;
class Roll;
class RollStore;
class SearchHit;

// What one cell draws.
struct GridRow {
    QString key;
    int index = 0;  // the frame's position in the whole roll
    int number = 0;
    QString fileName;
    QString filePath;
    QImage thumbnail;
    std::optional<QString> unreadable;
    int rating = 0;
    std::optional<ColorLabel> label;
    std::vector<CorvelCore::AnalysisWarning> warnings;
    bool current = false;
    bool selected = false;
    bool mixedFormats = false;
    // The roll a project's frame comes from.
    std::optional<QString> from;
    // A hit cell: the hit's problem, offline flag, whether its image is in
    // the library, its folder and its place line.
    bool isHit = false;
    std::optional<QString> problem;
    bool offline = false;
    bool inLibrary = true;
    QString folderPath;
    QString place;

    // The cell's help text.
    QString help() const;
    // What assistive technology reads for the cell's stars and label dot,
    // which are drawn, not widgets: "Rating: 3 stars, Red label".
    QString accessibleMarks() const;

    friend bool operator==(const GridRow& a, const GridRow& b);
};
Q_DECLARE_METATYPE(GridRow)

class LibraryGridModel final : public QAbstractListModel {
    Q_OBJECT

  public:
    // The snapshot of a row, as a `GridRow`.
    static constexpr int RowRole = Qt::UserRole + 1;

    explicit LibraryGridModel(RollStore& store, QObject* parent = nullptr);
    ~LibraryGridModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const GridRow& row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // The row of a key (a frame's file); -1 when none shows it.
    int rowOf(const QString& key) const { return keyRows_.value(key, -1); }
    // The hit a row shows in the results pseudo-roll; null elsewhere.
    std::shared_ptr<SearchHit> hitAt(int row) const;
    // The roll whose frames the rows are.
    const std::shared_ptr<Roll>& roll() const { return roll_; }

    // Reads the store again (also called on every change it follows).
    void rebuild();

  private:
    std::vector<GridRow> collect() const;
    GridRow snapshot(int index, const QHash<QString, QString>& titles) const;
    QHash<QString, QString> projectTitles() const;
    // Takes a new snapshot of the rows of these roll positions.
    void refreshIndex(int index);
    void refreshAll();
    // Only the current and selected marks.
    void refreshSelection();
    void follow();
    void disconnectFrames();
    void frameMarksChanged(int index);

    RollStore& store_;
    std::shared_ptr<Roll> roll_;
    std::vector<std::shared_ptr<Frame>> followed_;
    std::vector<std::shared_ptr<SearchHit>> followedHits_;
    std::vector<QMetaObject::Connection> frameConnections_;
    std::vector<QMetaObject::Connection> rollConnections_;
    std::vector<GridRow> rows_;
    QHash<QString, int> keyRows_;
    // The row of each roll position; -1 when filtered out.
    std::vector<int> indexRows_;
    // The roll's frames have more than one file type.
    bool mixedFormats_ = false;
};
