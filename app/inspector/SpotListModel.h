// The rows of the Heal tab's spot list: one for each spot of the frame, in
// the order made, then one for each of the first 200 marks Find Likely Dust
// left. A row is known by its position; every value is read from the frame
// and the store when asked, so the rows always show what is there now.
#pragma once

#include <QAbstractListModel>
#include <memory>

class Frame;
class RollStore;

class SpotListModel : public QAbstractListModel {
    Q_OBJECT

  public:
    static constexpr int markRowLimit = 200;

    enum Role {
        // True for a mark's row.
        MarkRole = Qt::UserRole + 1,
        // The position among the spots, or among the marks.
        IndexRole,
        // "Spot 3", "Speck 7".
        TitleRole,
        // "Heal stroke · 24 px"; "Marked, not healed" for a mark.
        DetailRole,
        // "Hidden", "Outside the crop", "Healed", "Cloned"; none for a mark.
        StatusRole,
        // The colour of the status (for a mark, of its detail).
        StatusColourRole,
        // The close-up, a null image while there is none.
        ThumbRole,
        HiddenRole,
        FillRole,
        SelectedRole,
    };

    SpotListModel(RollStore& store, std::shared_ptr<Frame> frame, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int spotCount() const;
    int markCount() const;

    // Rows come and go (or change what they show).
    void reset();
    // Only the close-ups or the selection changed.
    void refresh();

  private:
    RollStore& store_;
    std::shared_ptr<Frame> frame_;
};
