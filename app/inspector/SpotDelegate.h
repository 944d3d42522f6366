// Draws the rows of the Heal tab's spot list and tells which part of a row
// lies under a point: the close-up (36 px square, the raised ground until it
// arrives), the title and detail lines, and for a spot its status with the
// show/hide and options buttons, for a mark its heal and unmark buttons.
// Rows are drawn, not made of widgets, so a list of hundreds of marks costs
// only the rows in view.
#pragma once

#include <QStyledItemDelegate>

class SpotDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    static constexpr int rowHeight = 44;
    static constexpr int rowGap = 4;
    static constexpr int thumbSize = 36;
    static constexpr int buttonWidth = 22;

    enum class Part { row, eye, menu, heal, unmark };

    // The part of a row under a point; `mark` for a mark's row.
    static Part partAt(const QRect& row, bool mark, const QPoint& point);
    // Where a part lies in a row (the whole row for `Part::row`).
    static QRect partRect(const QRect& row, Part part);

    // The tooltip of a button of a row (for `Part::row`, none).
    static QString partHelp(Part part, bool hidden, bool fill);
    // The spoken name of a row's button.
    static QString partName(Part part, bool hidden, const QString& title);

    explicit SpotDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
