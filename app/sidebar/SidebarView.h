// The library sidebar: one scrolling column of collapsible sections,
// Library, Folders, Film Rolls, Projects, Smart Folders and, while the store
// lists tags, Tags. Each section's open state lives in the defaults store
// ("sidebar.library", "sidebar.folders", "sidebar.rolls",
// "sidebar.projects", "sidebar.smart", "sidebar.tags"; true when unset).
//
// The sidebar changes only the document store (the shown collection, the
// open roll, the roll filter and order) and never talks to the grid. Folders
// dropped on it (local directories only) are opened as rolls, the last
// dropped first. The Folders, Projects, Smart Folders and Tags sections come
// with their own components.
//
// Rows and header buttons ask for a sheet or question only by setting the
// sidebar's state (`renaming`, `removing`, `editingSmart`, `deletingSmart`,
// `naming` with `newName`, `deletingProject`); the sidebar presents what the
// state asks for once control is back in the event loop, and clears the
// state when the question or sheet is done.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QUrl>

#include "app/sidebar/SidebarRequests.h"

class CollectionRow;
class FolderBrowser;
class FoldersSection;
class ProjectsSection;
class QDialog;
class LayoutStore;
class QSettings;
class QVBoxLayout;
class Roll;
class RollFilterMenu;
class RollListView;
class RollStore;
class SidebarSection;
class SmartFoldersSection;

class SidebarView : public QScrollArea {
    Q_OBJECT

  public:
    struct Actions {
        // Ask for a folder of scans and open it as a roll.
        std::function<void()> onOpen;
        // Show the photos that carry a tag.
        std::function<void(const QString&)> onTag;
        // Bring the library grid forward after a choice here.
        std::function<void()> onBrowse;
    };

    // The section keys, top to bottom.
    static const QStringList& sectionKeys();

    SidebarView(RollStore& store, LayoutStore& layout, QSettings& defaults, Actions actions,
                QWidget* parent = nullptr);
    ~SidebarView() override;

    // The section under a key of `sectionKeys()`.
    SidebarSection* section(const QString& key) const;
    CollectionRow* collectionRow(const QString& id) const;
    RollFilterMenu* filterMenu() const { return filterMenu_; }
    // The list while rolls are known; null otherwise.
    RollListView* rollList() const { return rollList_; }
    // The dashed button shown while no roll is known; null otherwise.
    QWidget* openFolderButton() const { return openButton_; }

    // The roll whose details sheet is asked for, and the roll whose removal
    // waits for confirmation.
    const std::shared_ptr<Roll>& renaming() const { return renaming_; }
    void setRenaming(std::shared_ptr<Roll> roll);
    const std::shared_ptr<Roll>& removing() const { return removing_; }
    void setRemoving(std::shared_ptr<Roll> roll);

    // The local folders among dropped locations, in drop order; web
    // addresses, files and locations that can't be inspected are left out.
    static QStringList droppedFolders(const QList<QUrl>& urls);
    // Opens the folders, the last first; false when there are none.
    bool openDropped(const QList<QUrl>& urls);

    // ---- folders, smart folders, projects and their questions ----
    // The smart-folder editor: a sheet for the folder (none: a new one) over
    // the window, or null. Until one is given nothing is shown.
    using SmartEditorHook = std::function<QDialog*(const std::optional<CorvelCore::SmartFolder>&, QWidget* window)>;
    void setSmartEditor(SmartEditorHook editor);
    // The Folders section draws this browser's tree; before it is given the
    // section shows nothing. The browser must outlive the sidebar.
    void setFolders(FolderBrowser& folders);
    FoldersSection* foldersSection() const { return foldersSection_; }
    SmartFoldersSection* smartSection() const { return smartSection_; }
    ProjectsSection* projectsSection() const { return projectsSection_; }

    const std::optional<SmartEdit>& editingSmart() const { return editingSmart_; }
    void setEditingSmart(std::optional<SmartEdit> edit);
    const std::optional<CorvelCore::SmartFolder>& deletingSmart() const { return deletingSmart_; }
    void setDeletingSmart(std::optional<CorvelCore::SmartFolder> folder);
    const std::optional<ProjectNaming>& naming() const { return naming_; }
    void setNaming(std::optional<ProjectNaming> naming);
    // The name prompt's text.
    const QString& newName() const { return newName_; }
    void setNewName(QString name);
    const std::optional<CorvelCore::ProjectRecord>& deletingProject() const { return deletingProject_; }
    void setDeletingProject(std::optional<CorvelCore::ProjectRecord> project);
    // ---- end of folders, smart folders, projects and their questions ----

  signals:
    void renamingChanged();
    void removingChanged();
    void editingSmartChanged();
    void deletingSmartChanged();
    void namingChanged();
    void newNameChanged();
    void deletingProjectChanged();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildLibrary(LayoutStore& layout);
    void buildRolls();
    void refreshRolls();
    void refreshTags();
    QWidget* divider();
    void buildOrganising(SidebarSection* projects, SidebarSection* smart);
    // Each shows its question or sheet for the state as it is then.
    void presentEditingSmart();
    void presentDeletingSmart();
    void presentNaming();
    void presentDeletingProject();
    void presentRemoving();

    RollStore& store_;
    QSettings& defaults_;
    Actions actions_;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    SidebarSection* rolls_ = nullptr;
    RollFilterMenu* filterMenu_ = nullptr;
    RollListView* rollList_ = nullptr;
    QWidget* openButton_ = nullptr;
    std::shared_ptr<Roll> renaming_;
    std::shared_ptr<Roll> removing_;
    SectionRequests requests_;
    SmartEditorHook smartEditor_;
    QPointer<QDialog> smartSheet_;
    // The questions being asked now.
    bool askingSmart_ = false;
    bool askingName_ = false;
    bool askingProject_ = false;
    bool askingRoll_ = false;
    FoldersSection* foldersSection_ = nullptr;
    SmartFoldersSection* smartSection_ = nullptr;
    ProjectsSection* projectsSection_ = nullptr;
    std::optional<SmartEdit> editingSmart_;
    std::optional<CorvelCore::SmartFolder> deletingSmart_;
    std::optional<ProjectNaming> naming_;
    QString newName_;
    std::optional<CorvelCore::ProjectRecord> deletingProject_;
};
