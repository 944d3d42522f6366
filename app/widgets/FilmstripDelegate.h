// Paints the filmstrip's cells from a frames model's roles (FilmstripRoles)
// and gives each cell the file name and the selection hint as its tooltip.
#pragma once

#include <QStyledItemDelegate>

class FilmstripDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit FilmstripDelegate(QObject* parent = nullptr);

    // Cells show their file-type badge: the roll mixes file types.
    void setShowFormat(bool show);
    bool showFormat() const { return showFormat_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    bool showFormat_ = false;
};
