// One project in the sidebar's Projects section: the stack symbol, the
// project's name and its number of photos (0 included). A click opens the
// project as a roll; the context menu renames or deletes it.
//
// The row is marked open while no collection is shown and the store's open
// roll (the roll behind search results included) shows this project.
#pragma once

#include <QAbstractButton>

#include "app/sidebar/SidebarRequests.h"

class QLabel;
class QMenu;
class RollStore;

class ProjectRow : public QAbstractButton {
    Q_OBJECT

  public:
    ProjectRow(RollStore& store, CorvelCore::ProjectRecord project, const SectionRequests& requests,
               QWidget* parent = nullptr);

    const CorvelCore::ProjectRecord& project() const { return project_; }
    bool isOpen() const { return open_; }
    QString titleText() const;
    QString countText() const;
    QMenu* makeMenu(QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void refresh();

    RollStore& store_;
    CorvelCore::ProjectRecord project_;
    const SectionRequests& requests_;
    bool open_ = false;
    QLabel* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
};
