/*
 * Turns the browser's locations, expanded set and listings into a flat column of rows. A change to
 * any of the three discards all rows and spinners, and addRow then walks the tree again from each
 * location. An expanded folder without a listing gets a spinner and a request to load;
 * childrenChanged later brings the rebuild that puts rows in its place.
 */
#include "app/sidebar/FoldersSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/services/FolderBrowser.h"
#include "app/sidebar/FolderRow.h"
#include "app/widgets/ThumbPlaceholder.h"

using namespace Qt::StringLiterals;

FoldersSection::FoldersSection(RollStore& store, FolderBrowser& folders, std::function<void()> onBrowse,
                               QWidget* parent)
    : QWidget(parent), store_(store), folders_(folders), onBrowse_(std::move(onBrowse)) {
    setObjectName(u"folders"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 6);
    outer->setSpacing(0);
    column_ = new QVBoxLayout;
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(1);
    outer->addLayout(column_);
    connect(&folders_, &FolderBrowser::locationsChanged, this, &FoldersSection::rebuild);
    connect(&folders_, &FolderBrowser::expandedChanged, this, &FoldersSection::rebuild);
    connect(&folders_, &FolderBrowser::childrenChanged, this, &FoldersSection::rebuild);
    rebuild();
}

FolderRow* FoldersSection::row(const QString& folder) const {
    for (FolderRow* row : rows_)
        if (row->entry().url == folder)
            return row;
    return nullptr;
}

QWidget* FoldersSection::spinnerBelow(const QString& folder) const {
    for (QWidget* spinner : spinners_)
        if (spinner->property("folder").toString() == folder)
            return spinner;
    return nullptr;
}

void FoldersSection::rebuild() {
    // A row's menu may have started what changed the tree: rows go later.
    for (QWidget* old : rows_) {
        // deleteLater waits for the event loop, so the old widgets are hidden now to keep them
        // from showing among the new rows.
        old->hide();
        old->deleteLater();
    }
    for (QWidget* old : spinners_) {
        old->hide();
        old->deleteLater();
    }
    // Cleared before the new rows are added, so row and spinnerBelow can't return a widget that is
    // due for deletion.
    rows_.clear();
    spinners_.clear();
    // takeAt hands over the layout item, which must be deleted here; that does not delete the
    // widget it held.
    while (QLayoutItem* item = column_->takeAt(0))
        delete item;
    // A location is drawn as a folder with subfolders and no count.
    for (const QString& location : folders_.locations())
        addRow(location, 0, true, 0, true);
}

void FoldersSection::addRow(const QString& folder, int scans, bool hasSubfolders, int depth, bool isLocation) {
    auto* row = new FolderRow(store_, folders_, FolderBrowser::Entry{folder, scans, hasSubfolders}, depth, isLocation,
                              onBrowse_, this);
    column_->addWidget(row);
    rows_.push_back(row);
    // A collapsed folder ends the walk, so an expanded folder inside it isn't drawn or loaded.
    if (!folders_.expanded().contains(folder))
        return;
    const auto listed = folders_.children().constFind(folder);
    // A missing listing differs from an empty one: an empty listing gives neither spinner nor
    // rows.
    if (listed == folders_.children().cend()) {
        auto* holder = new QWidget(this);
        holder->setProperty("folder", folder);
        holder->setObjectName(u"folderSpinner"_s);
        auto* line = new QHBoxLayout(holder);
        // At depth 0 this is 38 px, 20 px further in than a child row's own indent of 18.
        line->setContentsMargins(26 + 12 * (depth + 1), 2, 0, 2);
        auto* spinner = new ThumbPlaceholder(std::nullopt, false, holder);
        spinner->setFixedSize(12, 12);
        line->addWidget(spinner);
        line->addStretch(1);
        column_->addWidget(holder);
        spinners_.push_back(holder);
        // Ignored while a listing of the folder runs already.
        folders_.load(folder);
        return;
    }
    // Each child's whole subtree is added before its next sibling, which keeps rows_ in
    // top-to-bottom order.
    for (const FolderBrowser::Entry& child : *listed)
        addRow(child.url, child.scans, child.hasSubfolders, depth + 1, false);
}
