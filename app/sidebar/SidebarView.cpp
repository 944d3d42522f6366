#include "app/sidebar/SidebarView.h"

#include <algorithm>
#include <ranges>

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
#include "app/shell/IconButton.h"
#include "app/shell/KeyTable.h"
#include "app/shell/LayoutStore.h"
#include "app/shell/PaneButton.h"
#include "app/shell/Symbols.h"
#include "app/shell/Theme.h"
#include "app/sidebar/CollectionRow.h"
#include "app/sidebar/RollFilterMenu.h"
#include "app/sidebar/RollListView.h"
#include "app/sidebar/SidebarHelpers.h"
#include "app/sidebar/SidebarSection.h"
#include "app/sidebar/TagsSection.h"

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
        return {10 + 12 + 6 + metrics.horizontalAdvance(text()) + 10, metrics.height() + 20};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen dashes(Theme::stroke(), 1);
        dashes.setDashPattern({4, 4});
        p.setPen(dashes);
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
    section->layout()->setContentsMargins(0, section->layout()->contentsMargins().top(), 0, below);
}

}  // namespace

const QStringList& SidebarView::sectionKeys() {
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
    columnLayout_->addWidget(new SidebarSection(u"Folders"_s, u"sidebar.folders"_s, defaults_, 0, column_));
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
    auto* tags = new SidebarSection(u"Tags"_s, u"sidebar.tags"_s, defaults_, 0, column_);
    new TagsSection(store_, *tags, actions_.onTag);
    columnLayout_->addWidget(tags);
    columnLayout_->addStretch(1);
    setWidget(column_);

    connect(&store_, &RollStore::tagCountsChanged, this, &SidebarView::refreshTags);
    refreshTags();
}

SidebarView::~SidebarView() = default;

QWidget* SidebarView::divider() {
    auto* line = new QWidget(column_);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    const QColor panel = Theme::panel();
    const QColor stroke = Theme::stroke();
    const qreal a = stroke.alphaF();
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
    refreshRolls();
}

void SidebarView::refreshRolls() {
    // Empty when no roll is known at all, not when a filter hides them.
    const bool none = store_.rolls().empty();
    if (none == (openButton_ != nullptr) && (none || rollList_ != nullptr))
        return;
    // The old content may be the sender of what changed the rolls.
    for (QWidget* old : {openButton_, static_cast<QWidget*>(rollList_)})
        if (old != nullptr) {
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
    section(u"sidebar.tags"_s)->setVisible(!store_.tagCounts().empty());
}

SidebarSection* SidebarView::section(const QString& key) const {
    return column_->findChild<SidebarSection*>(key, Qt::FindDirectChildrenOnly);
}

CollectionRow* SidebarView::collectionRow(const QString& id) const {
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
        const QFileInfo info(url.toLocalFile());
        if (info.isDir())
            folders << info.absoluteFilePath();
    }
    return folders;
}

bool SidebarView::openDropped(const QList<QUrl>& urls) {
    const QStringList folders = droppedFolders(urls);
    for (const QString& folder : std::views::reverse(folders))
        store_.openFolder(folder);
    return !folders.isEmpty();
}

void SidebarView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls() && !droppedFolders(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() && !droppedFolders(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void SidebarView::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasUrls() && openDropped(event->mimeData()->urls()))
        event->acceptProposedAction();
    else
        event->ignore();
}
