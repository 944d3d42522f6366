/*
 * Shows one project's name and photo count and marks the row while that project is open. The row
 * works from the record it was given: a click hands it to the store, and the menu passes a copy to
 * the callbacks for renaming and deleting. The store's signals lead to refresh, which sets the
 * open mark and the ink but leaves name and count as they were built.
 */
#include "app/sidebar/ProjectRow.h"
#include "app/sidebar/RowHighlight.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include "app/document/Roll.h"
#include "app/document/RollStore.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"
#include "app/widgets/TailLabel.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int projectSymbolPixels = 12;

}  // namespace

ProjectRow::ProjectRow(RollStore& store, CorvelCore::ProjectRecord project, const SectionRequests& requests,
                       QWidget* parent)
    : QAbstractButton(parent), store_(store), project_(std::move(project)), requests_(requests) {
    const QString name = QString::fromStdString(project_.name);
    setObjectName(QString::fromStdString(project_.id));
    setText(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(u"Photos you picked from any rolls. Right-click to rename or delete it; the photos stay in their "
               u"rolls."_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    icon_ = new QLabel(this);
    icon_->setFixedWidth(16);
    icon_->setAlignment(Qt::AlignCenter);
    row->addWidget(icon_);
    title_ = tailLabel(name, 12, Theme::text(), this, QFont::Medium);
    title_->setObjectName(u"title"_s);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title_, 1);
    row->addSpacing(4);
    // Taken once from the record; refresh doesn't change it, so a new count needs a new row.
    count_ = textLabel(QString::number(project_.imageCount), 11, Theme::text(), this);
    count_->setObjectName(u"count"_s);
    row->addWidget(count_);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The project is opened before the browse callback runs. The callback may be empty, and
        // the project still opens.
        store_.openProject(project_);
        if (requests_.browse)
            requests_.browse();
    });
    connect(&store_, &RollStore::rollChanged, this, &ProjectRow::refresh);
    connect(&store_, &RollStore::homeRollChanged, this, &ProjectRow::refresh);
    // The mark depends on the collection as well as the roll, so showing or leaving a collection
    // must refresh it too.
    connect(&store_, &RollStore::collectionChanged, this, &ProjectRow::refresh);
    refresh();
}

QString ProjectRow::titleText() const {
    return title_->text();
}

QString ProjectRow::countText() const {
    return count_->text();
}

void ProjectRow::refresh() {
    const std::shared_ptr<Roll> open = store_.openRoll();
    // While a collection is showing no project row is marked, even if the project's roll is still
    // the open one.
    open_ = !store_.collection() && open && open->projectID() == QString::fromStdString(project_.id);
    const QColor ink = open_ ? Theme::accentText() : Theme::text();
    icon_->setPixmap(Symbols::pixmap(u"rectangle.stack", projectSymbolPixels, ink, devicePixelRatioF()));
    setTextColour(title_, ink);
    setTextColour(count_, ink);
    update();
}

QMenu* ProjectRow::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The actions hold their own copy of the record, so they name the project as it was when the
    // menu was built.
    const CorvelCore::ProjectRecord project = project_;
    const SectionRequests* requests = &requests_;
    menu->addAction(u"Rename…"_s, menu, [requests, project] {
        // Tested when the action runs; with no callback set, choosing it does nothing.
        if (requests->nameProject)
            requests->nameProject(QString::fromStdString(project.name), ProjectNaming::rename(project));
    });
    menu->addAction(u"Delete…"_s, menu, [requests, project] {
        if (requests->deleteProject)
            requests->deleteProject(project);
    });
    return menu;
}

void ProjectRow::paintEvent(QPaintEvent*) {
    if (open_)
        RowHighlight::paint(*this, RowHighlight::cornerRadius);
}

void ProjectRow::contextMenuEvent(QContextMenuEvent* event) {
    // An accepted event stops here and isn't passed on to the parent widget.
    event->accept();
    QMenu* menu = makeMenu(this);
    // popup doesn't wait for a choice, so the menu is left to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
