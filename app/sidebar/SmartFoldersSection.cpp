/*
 * Shows the store's smart folders as a column of rows and rebuilds them all whenever the store
 * reports a change. A click on a row shows its folder through the store and then asks for the
 * browse view, while the menu's actions go out through the callbacks in the shared
 * SectionRequests. Rows and menus keep a reference to those requests, not a copy.
 */
#include "app/sidebar/SmartFoldersSection.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include "app/document/RollStore.h"

using namespace Qt::StringLiterals;

SmartFolderRow::SmartFolderRow(RollStore& store, CorvelCore::SmartFolder folder, const SectionRequests& requests,
                               QWidget* parent)
    : CollectionRow(store, QString::fromStdString(folder.id), QString::fromStdString(folder.name), symbolFor(folder),
                    parent),
      folder_(std::move(folder)),
      requests_(requests) {
    // Uses folder_ because the parameter has been moved from; the base class, built first, still
    // read it whole.
    setToolTip(helpFor(folder_));
    connect(this, &QAbstractButton::clicked, this, [this, &store] {
        store.showSmartFolder(folder_);
        if (requests_.browse)
            requests_.browse();
    });
}

QString SmartFolderRow::symbolFor(const CorvelCore::SmartFolder& folder) {
    return folder.builtin ? u"gearshape"_s : u"gearshape.fill"_s;
}

QString SmartFolderRow::helpFor(const CorvelCore::SmartFolder& folder) {
    if (folder.builtin)
        return u"Fills itself with every matching photo, now and later."_s;
    return u"Fills itself with every photo that matches its rule, now and later. Right-click to edit or delete it."_s;
}

QMenu* SmartFolderRow::makeMenu(QWidget* parent) {
    if (folder_.builtin)
        return nullptr;
    auto* menu = new QMenu(parent);
    // The actions hold their own copy of the folder and the address of the requests, so they don't
    // reach through the row. Each callback is tested when the action runs, and an unset one does
    // nothing.
    const CorvelCore::SmartFolder folder = folder_;
    const SectionRequests* requests = &requests_;
    menu->addAction(u"Edit…"_s, menu, [requests, folder] {
        if (requests->editSmart)
            requests->editSmart(SmartEdit{folder});
    });
    menu->addAction(u"Delete…"_s, menu, [requests, folder] {
        if (requests->deleteSmart)
            requests->deleteSmart(folder);
    });
    return menu;
}

void SmartFolderRow::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted even when there is no menu, so a right-click on a built-in folder doesn't pass on
    // to the parent widget.
    event->accept();
    QMenu* menu = makeMenu(this);
    if (menu == nullptr)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

SmartFoldersSection::SmartFoldersSection(RollStore& store, const SectionRequests& requests, QWidget* parent)
    : QWidget(parent), store_(store), requests_(requests) {
    setObjectName(u"smartFolders"_s);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    connect(&store_, &RollStore::smartFoldersChanged, this, &SmartFoldersSection::rebuild);
    rebuild();
}

SmartFolderRow* SmartFoldersSection::row(const QString& id) const {
    for (SmartFolderRow* row : rows_)
        if (row->id() == id)
            return row;
    return nullptr;
}

void SmartFoldersSection::rebuild() {
    // A row may be the sender of what changed the list: it goes later.
    for (SmartFolderRow* old : rows_) {
        // Deletion waits for the event loop, so the old row is hidden now to keep it from showing
        // among the new ones.
        old->hide();
        old->deleteLater();
    }
    rows_.clear();
    // takeAt() hands over the item, here a row's outer layout. Deleting that layout leaves the row
    // widget alone, which deleteLater() takes care of.
    while (QLayoutItem* item = column_->takeAt(0))
        delete item;
    for (const CorvelCore::SmartFolder& folder : store_.smartFolders()) {
        auto* row = new SmartFolderRow(store_, folder, requests_, this);
        auto* outer = new QHBoxLayout;
        outer->setContentsMargins(6, 0, 6, 0);
        outer->addWidget(row);
        column_->addLayout(outer);
        rows_.push_back(row);
    }
}
