// The rows of the sidebar's Smart Folders section: the built-in smart
// folders and then the user's own, as the store lists them. A click shows a
// folder's photos in the grid; the user's folders offer "Edit…" and
// "Delete…" in their context menu, the built-in ones no menu at all.
#pragma once

#include <vector>

#include <QWidget>

#include "app/sidebar/CollectionRow.h"
#include "app/sidebar/SidebarRequests.h"

class QMenu;
class QVBoxLayout;
class RollStore;

class SmartFolderRow : public CollectionRow {
    Q_OBJECT

  public:
    SmartFolderRow(RollStore& store, CorvelCore::SmartFolder folder, const SectionRequests& requests,
                   QWidget* parent = nullptr);

    const CorvelCore::SmartFolder& folder() const { return folder_; }
    // The context menu; null for a built-in folder.
    QMenu* makeMenu(QWidget* parent);

    static QString symbolFor(const CorvelCore::SmartFolder& folder);
    static QString helpFor(const CorvelCore::SmartFolder& folder);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    CorvelCore::SmartFolder folder_;
    const SectionRequests& requests_;
};

class SmartFoldersSection : public QWidget {
    Q_OBJECT

  public:
    // `requests` must outlive the section.
    SmartFoldersSection(RollStore& store, const SectionRequests& requests, QWidget* parent = nullptr);

    // The rows as shown, top to bottom.
    const std::vector<SmartFolderRow*>& rows() const { return rows_; }
    SmartFolderRow* row(const QString& id) const;

  private:
    void rebuild();

    RollStore& store_;
    const SectionRequests& requests_;
    QVBoxLayout* column_ = nullptr;
    std::vector<SmartFolderRow*> rows_;
};
