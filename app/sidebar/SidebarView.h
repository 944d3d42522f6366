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
// with their own components; here they are headers over empty bodies.
#pragma once

#include <functional>
#include <memory>

#include <QScrollArea>
#include <QStringList>
#include <QUrl>

class CollectionRow;
class LayoutStore;
class QSettings;
class QVBoxLayout;
class Roll;
class RollFilterMenu;
class RollListView;
class RollStore;
class SidebarSection;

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

  signals:
    void renamingChanged();
    void removingChanged();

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
};
