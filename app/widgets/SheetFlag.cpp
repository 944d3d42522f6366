/*
 * Ties a dialog to a boolean of the store. The action sets the flag, the store's change signal
 * runs `present`, and `present` opens or rejects the dialog until it matches the flag. Closing the
 * dialog clears the flag, so both sides end up agreeing whichever moved first.
 */
#include "app/widgets/SheetFlag.h"

#include <memory>

#include <QAction>
#include <QDialog>
#include <QPointer>

#include "app/document/RollStore.h"
#include "app/widgets/KeyTable.h"

QAction* sheetAction(RollStore& store, QObject* parent, const QString& text, const QString& objectName,
                     QStringView command, SheetFlag flag) {
    auto* action = new QAction(text, parent);
    action->setObjectName(objectName);
    action->setShortcut(KeyTable::sequence(command));
    QObject::connect(action, &QAction::triggered, &store, [&store, flag] { (store.*flag.set)(true); });
    return action;
}

void presentWhileSet(RollStore& store, QWidget* window, SheetFlag flag, std::function<QDialog*()> make) {
    // The lambda is copied into the connection and perhaps into the queued call; the shared
    // pointer gives all copies one record of the sheet. The `QPointer` inside turns null once the
    // sheet is deleted.
    auto shown = std::make_shared<QPointer<QDialog>>();
    auto present = [&store, flag, make = std::move(make), shown] {
        QDialog* open = *shown;
        const bool onScreen = open != nullptr && open->isVisible();
        const bool wanted = (store.*flag.isSet)();
        if (wanted && !onScreen) {
            QDialog* sheet = make();
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            sheet->setWindowModality(Qt::WindowModal);
            // The sheet is already hidden when `finished` arrives, so the `present` that this
            // clearing sets off finds nothing to do.
            QObject::connect(sheet, &QDialog::finished, &store, [&store, flag] { (store.*flag.set)(false); });
            *shown = sheet;
            sheet->open();
        } else if (!wanted && onScreen) {
            open->reject();
        }
    };
    QObject::connect(&store, flag.changed, window, present);
    // A flag set before this call sends no further change signal. The queued call opens its sheet
    // once control is back in the event loop.
    if ((store.*flag.isSet)())
        QMetaObject::invokeMethod(window, present, Qt::QueuedConnection);
}
