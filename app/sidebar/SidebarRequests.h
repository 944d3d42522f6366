// What the sidebar's sections ask of the sidebar: the values that stand for
// an open smart-folder editor and an open project name prompt, and the
// callbacks through which a row or header button sets the sidebar's state.
#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "client/records/Catalog.h"
#include "client/records/Looks.h"

// The smart-folder editor asked for: a folder to edit, or none for a new
// one. Known by the folder's id, or "new".
struct SmartEdit {
    std::optional<CorvelCore::SmartFolder> folder;

    QString id() const;
    friend bool operator==(const SmartEdit& a, const SmartEdit& b) { return a.id() == b.id(); }
};

// The project name prompt asked for: a new project, or renaming one. Known
// by the project's id, or "new".
struct ProjectNaming {
    std::optional<CorvelCore::ProjectRecord> project;  // none: a new project

    static ProjectNaming newProject() { return {}; }
    static ProjectNaming rename(CorvelCore::ProjectRecord project) { return {std::move(project)}; }
    bool isNew() const { return !project.has_value(); }
    QString id() const;
    friend bool operator==(const ProjectNaming& a, const ProjectNaming& b) { return a.id() == b.id(); }
};

// The state changes a section asks for; unset members do nothing.
struct SectionRequests {
    std::function<void(const SmartEdit&)> editSmart;
    std::function<void(const CorvelCore::SmartFolder&)> deleteSmart;
    // Sets the prompt's text first, then the prompt.
    std::function<void(const QString& name, const ProjectNaming&)> nameProject;
    std::function<void(const CorvelCore::ProjectRecord&)> deleteProject;
    // Brings the library grid forward after a row showed something.
    std::function<void()> browse;
};
