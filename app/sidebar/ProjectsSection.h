// The rows of the sidebar's Projects section: one row per project in the
// store's order, or, with no project at all, a note on how to make one.
#pragma once

#include <vector>

#include <QWidget>

#include "app/sidebar/SidebarRequests.h"

class ProjectRow;
class QLabel;
class QVBoxLayout;
class RollStore;

class ProjectsSection : public QWidget {
    Q_OBJECT

  public:
    // `requests` must outlive the section.
    ProjectsSection(RollStore& store, const SectionRequests& requests, QWidget* parent = nullptr);

    static QString emptyNote();

    const std::vector<ProjectRow*>& rows() const { return rows_; }
    ProjectRow* row(const QString& id) const;
    // The note shown while there is no project.
    QLabel* note() const { return note_; }

  private:
    void rebuild();

    RollStore& store_;
    const SectionRequests& requests_;
    QVBoxLayout* column_ = nullptr;
    QWidget* noteHolder_ = nullptr;
    QLabel* note_ = nullptr;
    std::vector<ProjectRow*> rows_;
};
