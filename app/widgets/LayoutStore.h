// The main window's panel layout and the user's saved workspaces.
//
// One store a process, on the main thread. Every change of the layout is
// written at once to the defaults store under "layout" (JSON), the workspaces
// under "workspaces" (a JSON array); a run started with "--screenshot"
// reads both but writes neither.
#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

#include "app/widgets/PanelLayout.h"

class QSettings;
class Dialogs;

class LayoutStore : public QObject {
    Q_OBJECT

public:
    // Reads the stored layout and workspaces from `defaults`; writes nothing.
    // `arguments` are the process's arguments.
    LayoutStore(QSettings& defaults, const QStringList& arguments, Dialogs& dialogs, QObject* parent = nullptr);

    const PanelLayout& current() const { return current_; }
    // Takes a new layout; an equal one changes and writes nothing.
    void setCurrent(const PanelLayout& layout);
    // Takes a layout as one explicit assignment: observers hear of it and it
    // is written even when it equals the current one.
    void assign(const PanelLayout& layout);
    // Opens or folds one inspector section. Observers always hear of it; the
    // layout is written when the value changed.
    void setSection(const QString& key, bool open);

    const QList<Workspace>& workspaces() const { return workspaces_; }
    bool persist() const { return persist_; }

    // Saves the current layout under a name trimmed of spaces and tabs: over
    // the first workspace of that name in any capitals (keeping its id, name
    // and place), else as a new workspace at the end. A blank name saves
    // nothing.
    void saveWorkspace(const QString& name);
    // Removes every workspace with that id and writes the list; the layout on
    // screen stays.
    void removeWorkspace(const Workspace& workspace);

    // The "Save Workspace" question, the replace question for a name in use,
    // then `saveWorkspace`.
    void promptToSave();
    // The delete question, then `removeWorkspace`.
    void promptToRemove(const Workspace& workspace);

    // Names trimmed as workspace names are: spaces and tabs at both ends.
    static QString trimmedName(const QString& name);

signals:
    void currentChanged();
    void workspacesChanged();

private:
    void save();
    void saveWorkspaces();
    Workspace* named(const QString& trimmed);

    QSettings& defaults_;
    Dialogs& dialogs_;
    bool persist_;
    PanelLayout current_;
    QList<Workspace> workspaces_;
};
