/*
 * Builds the column once, top to bottom, and afterwards reacts to signals. Store signals swap the
 * roll area between list and button and show or hide the tags. Questions take a longer path: a
 * setter writes the request and emits, a queued `present…` method reads it, asks, acts on the
 * store and clears it. Clearing emits again, and the extra call finds nothing to do. A flag, or
 * the sheet pointer, keeps each kind of question to one at a time. The folder browser and the
 * smart-folder editor are handed in after construction.
 */
#include "app/sidebar/SidebarView.h"

#include <algorithm>
#include <ranges>

#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QVBoxLayout>

#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/services/FolderBrowser.h"
#include "app/sidebar/CollectionRow.h"
#include "app/sidebar/FoldersSection.h"
#include "app/sidebar/ProjectsSection.h"
#include "app/sidebar/RollFilterMenu.h"
#include "app/sidebar/RollListView.h"
#include "app/sidebar/SidebarDialogs.h"
#include "app/sidebar/SidebarHelpers.h"
#include "app/sidebar/SidebarSection.h"
#include "app/sidebar/SmartFoldersSection.h"
#include "app/sidebar/TagsSection.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/KeyTable.h"
#include "app/widgets/LayoutStore.h"
#include "app/widgets/PaneButton.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// The dashed button of the empty roll list: "Open Folder of Scans…".
class DashedButton : public QAbstractButton {
  public:
    explicit DashedButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(u"openFolderButton"_s);
        setText(u"Open Folder of Scans…"_s);
        setFont(Theme::font(12));
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        // The same offsets as in `paintEvent`: 10 before the symbol, 12 for it, 6 between and 10
        // after the text, so a text 130 wide gives 168. Change both together, or the label no
        // longer fits.
        return {10 + 12 + 6 + metrics.horizontalAdvance(text()) + 10, metrics.height() + 20};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen dashes(Theme::stroke(), 1);
        dashes.setDashPattern({4, 4});
        p.setPen(dashes);
        // A one-pixel pen is centred on its path; moving the path in by half a pixel keeps the
        // whole outline inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const int symbol = 12;
        p.drawPixmap(QRect(10, (height() - symbol) / 2, symbol, symbol),
                     Symbols::pixmap(u"folder.badge.plus", symbol, Theme::secondary(), devicePixelRatioF()));
        p.setPen(Theme::secondary());
        p.setFont(font());
        p.drawText(rect().adjusted(10 + symbol + 6, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// A section's body, with room below it.
void addSpace(SidebarSection* section, int below) {
    // `setContentsMargins` replaces all four sides, so the top is read back first: a section built
    // with 10 above keeps its 10 and gains `below` underneath.
    section->layout()->setContentsMargins(0, section->layout()->contentsMargins().top(), 0, below);
}

}  // namespace

const QStringList& SidebarView::sectionKeys() {
    // Made on the first call and kept, so the returned reference stays valid. The strings must
    // match the keys given to the sections, or `section` finds nothing for them.
    static const QStringList keys{u"sidebar.library"_s,  u"sidebar.folders"_s, u"sidebar.rolls"_s,
                                  u"sidebar.projects"_s, u"sidebar.smart"_s,   u"sidebar.tags"_s};
    return keys;
}

SidebarView::SidebarView(RollStore& store, LayoutStore& layout, QSettings& defaults, Actions actions,
                         QWidget* parent)
    : QScrollArea(parent), store_(store), defaults_(defaults), actions_(std::move(actions)) {
    setObjectName(u"sidebar"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    // Drags over the content arrive at the viewport, and the scroll area passes them on to its own
    // drag handlers.
    viewport()->setAcceptDrops(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::panel());
    setPalette(ground);
    setAutoFillBackground(true);
    viewport()->setPalette(ground);
    viewport()->setAutoFillBackground(true);

    column_ = new QWidget;
    column_->setObjectName(u"sidebarColumn"_s);
    column_->setPalette(ground);
    column_->setAutoFillBackground(true);
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(0, 0, 0, 12);
    columnLayout_->setSpacing(0);

    buildLibrary(layout);
    columnLayout_->addWidget(divider());
    // Only a header for now; `setFolders` looks this section up by its key and fills it.
    columnLayout_->addWidget(new SidebarSection(u"Folders"_s, u"sidebar.folders"_s, defaults_, 10, column_));
    columnLayout_->addWidget(divider());
    buildRolls();
    columnLayout_->addWidget(divider());
    auto* projects = new SidebarSection(u"Projects"_s, u"sidebar.projects"_s, defaults_, 0, column_);
    addSpace(projects, 4);
    columnLayout_->addWidget(projects);
    columnLayout_->addWidget(divider());
    auto* smart = new SidebarSection(u"Smart Folders"_s, u"sidebar.smart"_s, defaults_, 0, column_);
    addSpace(smart, 4);
    columnLayout_->addWidget(smart);
    // Needs both sections to exist, since it puts buttons in their headers and lists in their
    // bodies.
    buildOrganising(projects, smart);
    auto* tags = new SidebarSection(u"Tags"_s, u"sidebar.tags"_s, defaults_, 0, column_);
    new TagsSection(store_, *tags, actions_.onTag);
    columnLayout_->addWidget(tags);
    columnLayout_->addStretch(1);
    setWidget(column_);

    connect(&store_, &RollStore::tagCountsChanged, this, &SidebarView::refreshTags);
    // The signal reports later changes only, so the tags known now are applied once here.
    refreshTags();
}

SidebarView::~SidebarView() = default;

// ---- folders, smart folders, projects and their questions ----

namespace {

// The "plus" of a section header that adds something.
IconButton* addButton(const QString& help, const QString& name, QWidget* parent) {
    auto* add = new IconButton(u"plus"_s, help, false, std::nullopt, parent);
    add->setObjectName(name);
    return add;
}

}  // namespace

void SidebarView::buildOrganising(SidebarSection* projects, SidebarSection* smart) {
    // Filled before the project and smart-folder sections are made, because they receive it, and
    // before `setFolders` can run, which passes `browse` on.
    requests_ = SectionRequests{
        .editSmart = [this](const SmartEdit& edit) { setEditingSmart(edit); },
        .deleteSmart = [this](const CorvelCore::SmartFolder& folder) { setDeletingSmart(folder); },
        .nameProject =
            [this](const QString& name, const ProjectNaming& naming) {
                // The text goes first, so that a listener to `namingChanged` already reads the
                // name that belongs to the prompt.
                setNewName(name);
                setNaming(naming);
            },
        .deleteProject = [this](const CorvelCore::ProjectRecord& project) { setDeletingProject(project); },
        .browse =
            [this] {
                if (actions_.onBrowse)
                    actions_.onBrowse();
            },
    };

    IconButton* newProject = addButton(u"New project: photos picked from any rolls"_s, u"addProject"_s, projects);
    connect(newProject, &QAbstractButton::clicked, this, [this] {
        setNewName(QString());
        setNaming(ProjectNaming::newProject());
    });
    projects->addAccessory(newProject);
    projectsSection_ = new ProjectsSection(store_, requests_, projects->body());
    projects->bodyLayout()->addWidget(projectsSection_);

    IconButton* newSmart = addButton(u"New Smart Folder: a saved rule that fills itself"_s, u"addSmartFolder"_s, smart);
    connect(newSmart, &QAbstractButton::clicked, this, [this] { setEditingSmart(SmartEdit{}); });
    smart->addAccessory(newSmart);
    smartSection_ = new SmartFoldersSection(store_, requests_, smart->body());
    smart->bodyLayout()->addWidget(smartSection_);

    // What the state asks for is shown once control is back in the event
    // loop, so that the menu or button that asked has finished.
    const auto later = [this](void (SidebarView::*present)()) {
        // `this` is also the receiver of the queued call, so Qt drops a call that is still waiting
        // when the sidebar is destroyed. The method gets no arguments and reads the state when it
        // runs: two changes in a row queue two calls, and each acts on what is set by then.
        return [this, present] { QMetaObject::invokeMethod(this, present, Qt::QueuedConnection); };
    };
    connect(this, &SidebarView::editingSmartChanged, this, later(&SidebarView::presentEditingSmart));
    connect(this, &SidebarView::deletingSmartChanged, this, later(&SidebarView::presentDeletingSmart));
    connect(this, &SidebarView::namingChanged, this, later(&SidebarView::presentNaming));
    connect(this, &SidebarView::deletingProjectChanged, this, later(&SidebarView::presentDeletingProject));
    connect(this, &SidebarView::removingChanged, this, later(&SidebarView::presentRemoving));
}

void SidebarView::setFolders(FolderBrowser& folders) {
    // The first browser stays; a later call ends here and adds no second button or tree.
    if (foldersSection_ != nullptr)
        return;
    // The local variable hides the method of the same name, hence `this->`.
    SidebarSection* section = this->section(u"sidebar.folders"_s);
    IconButton* add = addButton(u"Add a folder or drive where you keep scans. Its folders show here as they are on "
                                u"disk; looking through them imports nothing."_s,
                                u"addFolder"_s, section);
    connect(add, &QAbstractButton::clicked, this,
            [this, &folders] { folders.addLocation(store_.services().dialogs); });
    section->addAccessory(add);
    foldersSection_ = new FoldersSection(store_, folders, requests_.browse, section->body());
    section->bodyLayout()->addWidget(foldersSection_);
}

void SidebarView::setSmartEditor(SmartEditorHook editor) {
    smartEditor_ = std::move(editor);
}

void SidebarView::setEditingSmart(std::optional<SmartEdit> edit) {
    // Stored before the sheet is rejected, because `reject` runs the `finished` handler at once:
    // it finds no value here and so doesn't call this setter again. When the sheet is closed by
    // the user, the handler has already reset `smartSheet_`, and its call to this setter rejects
    // nothing.
    editingSmart_ = std::move(edit);
    // Cleared from outside: the open sheet goes too.
    if (QDialog* sheet = smartSheet_.data(); !editingSmart_ && sheet != nullptr)
        sheet->reject();
    emit editingSmartChanged();
}

void SidebarView::setDeletingSmart(std::optional<CorvelCore::SmartFolder> folder) {
    // Not compared with the old value: setting the same folder again still emits, so its question
    // can be asked again.
    deletingSmart_ = std::move(folder);
    emit deletingSmartChanged();
}

void SidebarView::setNaming(std::optional<ProjectNaming> naming) {
    naming_ = std::move(naming);
    emit namingChanged();
}

void SidebarView::setNewName(QString name) {
    // Unlike the requests, the text is compared, so an unchanged name emits nothing.
    if (name == newName_)
        return;
    newName_ = std::move(name);
    emit newNameChanged();
}

void SidebarView::setDeletingProject(std::optional<CorvelCore::ProjectRecord> project) {
    deletingProject_ = std::move(project);
    emit deletingProjectChanged();
}

void SidebarView::presentEditingSmart() {
    // The call queued by clearing the state ends here. So does one that comes while a sheet is
    // open, or before an editor has been given.
    if (!editingSmart_ || smartSheet_ || !smartEditor_)
        return;
    QDialog* sheet = smartEditor_(editingSmart_->folder, window());
    if (sheet == nullptr)
        return;
    smartSheet_ = sheet;
    // `finished` comes for accepting and rejecting alike. The sheet is still emitting at this
    // point, so it is deleted later, not here. The pointer is reset before the state is cleared,
    // so that the setter doesn't try to reject a sheet that has just closed.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        sheet->deleteLater();
        if (smartSheet_ == sheet)
            smartSheet_ = nullptr;
        if (editingSmart_)
            setEditingSmart(std::nullopt);
    });
    // The editor hook may hand back a sheet it has already shown.
    if (!sheet->isVisible())
        sheet->open();
}

void SidebarView::presentDeletingSmart() {
    if (!deletingSmart_ || askingSmart_)
        return;
    // Set around the question, so that a queued call arriving before the answer can't ask a second
    // time.
    askingSmart_ = true;
    const std::optional<int> answer = store_.services().dialogs.ask(
        SidebarDialogs::deleteSmartQuestion(QString::fromStdString(deletingSmart_->name)));
    askingSmart_ = false;
    // Removes on answer 0 alone. An empty answer doesn't equal 0, and the state is tested again
    // because it may have been cleared while the question was up.
    if (answer == 0 && deletingSmart_)
        store_.removeSmartFolder(*deletingSmart_);
    // Reached whatever the answer. The signal queues one more call, which returns at the top.
    setDeletingSmart(std::nullopt);
}

void SidebarView::presentNaming() {
    if (!naming_ || askingName_)
        return;
    askingName_ = true;
    const std::optional<QString> typed =
        store_.services().dialogs.prompt(SidebarDialogs::namingPrompt(*naming_, newName_));
    askingName_ = false;
    // An empty text is still an answer and goes on; an empty optional means cancelled. The request
    // is tested again in case it was cleared meanwhile.
    if (typed && naming_) {
        setNewName(*typed);
        if (naming_->isNew()) {
            // The name goes as typed; a blank one is the catalogue's to name.
            if (const std::optional<CorvelCore::ProjectRecord> created = store_.createProject(newName_, {})) {
                // Without a created project nothing is opened and the grid isn't brought forward.
                store_.openProject(*created);
                if (actions_.onBrowse)
                    actions_.onBrowse();
            }
        } else {
            // `isNew` was false, so the request holds a project and can be dereferenced.
            store_.renameProject(*naming_->project, newName_);
        }
    }
    // Cancelled: `newName` keeps its text for the next request to replace.
    setNaming(std::nullopt);
}

void SidebarView::presentDeletingProject() {
    if (!deletingProject_ || askingProject_)
        return;
    // Each kind of question has its own flag, so an open project question doesn't hold back one
    // about a roll or a smart folder.
    askingProject_ = true;
    const std::optional<int> answer = store_.services().dialogs.ask(
        SidebarDialogs::deleteProjectQuestion(QString::fromStdString(deletingProject_->name)));
    askingProject_ = false;
    if (answer == 0 && deletingProject_)
        store_.removeProject(*deletingProject_);
    setDeletingProject(std::nullopt);
}

void SidebarView::presentRemoving() {
    if (!removing_ || askingRoll_)
        return;
    askingRoll_ = true;
    const std::optional<int> answer =
        store_.services().dialogs.ask(SidebarDialogs::removeRollQuestion(removing_->name()));
    askingRoll_ = false;
    // `removing_` shares ownership of the roll, which keeps it alive through the question and the
    // removal, until the state is cleared below.
    if (answer == 0 && removing_)
        store_.removeRoll(removing_);
    setRemoving(nullptr);
}

// ---- end of folders, smart folders, projects and their questions ----

QWidget* SidebarView::divider() {
    auto* line = new QWidget(column_);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    const QColor panel = Theme::panel();
    const QColor stroke = Theme::stroke();
    const qreal a = stroke.alphaF();
    // Mixes the translucent stroke into the panel colour to get an opaque fill, channel by
    // channel. With a panel value of 0.2 and a stroke of 1.0 at alpha 0.1, the result is 0.2 × 0.9
    // + 1.0 × 0.1 = 0.28.
    palette.setColor(QPalette::Window, QColor::fromRgbF(float(panel.redF() * (1 - a) + stroke.redF() * a),
                                                        float(panel.greenF() * (1 - a) + stroke.greenF() * a),
                                                        float(panel.blueF() * (1 - a) + stroke.blueF() * a)));
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    return line;
}

void SidebarView::buildLibrary(LayoutStore& layout) {
    auto* library = new SidebarSection(u"Library"_s, u"sidebar.library"_s, defaults_, 10, column_);
    addSpace(library, 4);
    auto* hide = new PaneButton(layout, PaneButton::Pane::sidebar, library);
    hide->setObjectName(u"sidebarPane"_s);
    library->addAccessory(hide);
    for (const Collection& view : RollStore::libraryViews()) {
        auto* row = new CollectionRow(store_, view.id, view.title, SidebarHelpers::icon(view.id), library->body());
        row->setToolTip(SidebarHelpers::viewHelp(view.id));
        // The view is captured by value, so a later click doesn't depend on the loop's reference.
        connect(row, &QAbstractButton::clicked, this, [this, view] {
            store_.showCollection(view);
            if (actions_.onBrowse)
                actions_.onBrowse();
        });
        auto* outer = new QHBoxLayout;
        outer->setContentsMargins(6, 0, 6, 0);
        outer->addWidget(row);
        library->bodyLayout()->addLayout(outer);
    }
    columnLayout_->addWidget(library);
}

void SidebarView::buildRolls() {
    rolls_ = new SidebarSection(u"Film Rolls"_s, u"sidebar.rolls"_s, defaults_, 10, column_);
    filterMenu_ = new RollFilterMenu(store_, rolls_);
    rolls_->addAccessory(filterMenu_);
    auto* add = new IconButton(u"plus"_s,
                               KeyTable::withShortcut(u"Open a folder of scans as a roll"_s, u"openFolder") +
                                   u". The scans stay where they are."_s,
                               false, std::nullopt, rolls_);
    add->setObjectName(u"addRoll"_s);
    connect(add, &QAbstractButton::clicked, this, [this] {
        if (actions_.onOpen)
            actions_.onOpen();
    });
    rolls_->addAccessory(add);
    columnLayout_->addWidget(rolls_);
    connect(&store_, &RollStore::rollsChanged, this, &SidebarView::refreshRolls);
    // Builds the first content; the signal above only brings later changes.
    refreshRolls();
}

void SidebarView::refreshRolls() {
    // Empty when no roll is known at all, not when a filter hides them.
    const bool none = store_.rolls().empty();
    // Returns when the right content is already there: the button with no rolls, or the list with
    // some. The second half matters on the first call, when both pointers are null: with rolls
    // known, `none` and "button exists" are both false and so agree, yet the list still has to be
    // built. A change from 3 rolls to 4 keeps the list; from 1 to 0 replaces it.
    if (none == (openButton_ != nullptr) && (none || rollList_ != nullptr))
        return;
    // The old content may be the sender of what changed the rolls.
    for (QWidget* old : {openButton_, static_cast<QWidget*>(rollList_)})
        if (old != nullptr) {
            // Deletion waits for the event loop, so the old content is hidden now to keep it from
            // showing beside the new.
            old->hide();
            old->deleteLater();
        }
    openButton_ = nullptr;
    rollList_ = nullptr;
    if (none) {
        auto* holder = new QWidget(rolls_->body());
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(10, 0, 10, 8);
        auto* button = new DashedButton(holder);
        row->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (actions_.onOpen)
                actions_.onOpen();
        });
        rolls_->bodyLayout()->addWidget(holder);
        // This is the holder with its margins, not the button inside it, so that replacing the
        // content removes both.
        openButton_ = holder;
    } else {
        rollList_ = new RollListView(store_,
                                     RollRow::Requests{
                                         .details = [this](const std::shared_ptr<Roll>& roll) { setRenaming(roll); },
                                         .remove = [this](const std::shared_ptr<Roll>& roll) { setRemoving(roll); },
                                     },
                                     rolls_->body());
        rolls_->bodyLayout()->addWidget(rollList_);
    }
}

void SidebarView::refreshTags() {
    // Hides the section as a whole, header included. Its stored open state isn't touched, so it
    // comes back as it was.
    section(u"sidebar.tags"_s)->setVisible(!store_.tagCounts().empty());
}

SidebarSection* SidebarView::section(const QString& key) const {
    // Sections are direct children of the column, so nothing deeper is searched. An unknown key
    // gives null.
    return column_->findChild<SidebarSection*>(key, Qt::FindDirectChildrenOnly);
}

CollectionRow* SidebarView::collectionRow(const QString& id) const {
    // Rows lie deeper, inside a section's body, so this search goes through all levels. It matches
    // on the object name and gives null when there is no such row.
    return column_->findChild<CollectionRow*>(id);
}

void SidebarView::setRenaming(std::shared_ptr<Roll> roll) {
    renaming_ = std::move(roll);
    emit renamingChanged();
}

void SidebarView::setRemoving(std::shared_ptr<Roll> roll) {
    removing_ = std::move(roll);
    emit removingChanged();
}

QStringList SidebarView::droppedFolders(const QList<QUrl>& urls) {
    QStringList folders;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        // `isDir` is false for a path that doesn't exist, so missing locations drop out together
        // with plain files. From a web address, folder A, a file and folder B, the result is A, B.
        const QFileInfo info(url.toLocalFile());
        if (info.isDir())
            folders << info.absoluteFilePath();
    }
    return folders;
}

bool SidebarView::openDropped(const QList<QUrl>& urls) {
    const QStringList folders = droppedFolders(urls);
    // With A and B dropped, B is opened first and A last.
    for (const QString& folder : std::views::reverse(folders))
        store_.openFolder(folder);
    // Tells whether there were folders to open, not how opening them went.
    return !folders.isEmpty();
}

void SidebarView::dragEnterEvent(QDragEnterEvent* event) {
    // Looks at the locations themselves, so a drag of files or web links alone is refused before
    // it is dropped.
    if (event->mimeData()->hasUrls() && !droppedFolders(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarView::dragMoveEvent(QDragMoveEvent* event) {
    // The same test as on entering, so the answer stays the same while the drag moves over the
    // sidebar.
    if (event->mimeData()->hasUrls() && !droppedFolders(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarView::dropEvent(QDropEvent* event) {
    // The condition does the work: `openDropped` opens the folders as it is evaluated, and runs
    // only when the drop carries locations.
    if (event->mimeData()->hasUrls() && openDropped(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}
