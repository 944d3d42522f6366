/*
 * Bridges the filmstrip's list view and Thumb, which supplies the size, the drawing and the
 * tooltip text; the delegate adds the placing of the thumb and the badge switch.
 */
#include "app/widgets/FilmstripDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "app/document/FilmstripRoles.h"
#include "app/widgets/Thumb.h"

FilmstripDelegate::FilmstripDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void FilmstripDelegate::setShowFormat(bool show) {
    if (show == showFormat_)
        return;
    showFormat_ = show;
    // The size itself stays the same; the signal makes an attached view lay out and redraw its
    // items, so the badges appear or vanish.
    emit sizeHintChanged({});
}

void FilmstripDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSize cell = Thumb::size();
    // Centres the thumb in the item's rectangle: in one 10 px wider than the thumb it starts 5 px
    // from the left.
    const QRect area(option.rect.left() + (option.rect.width() - cell.width()) / 2,
                     option.rect.top() + (option.rect.height() - cell.height()) / 2, cell.width(), cell.height());
    Thumb::paint(*painter, area, Thumb::fromIndex(index, showFormat_));
}

QSize FilmstripDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return Thumb::size();
}

bool FilmstripDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) {
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        // Returning true marks the event as handled, so the base class doesn't show a tooltip of
        // its own.
        QToolTip::showText(event->globalPos(), Thumb::toolTip(index.data(FilmstripRoles::Name).toString()), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
