/*
 * Keeps a column of project rows in step with the store. The constructor builds the note and the
 * empty column once; rebuild() replaces all rows, at the start and again on projectsChanged. rows_
 * lists the current rows in display order and row() searches it, so a pointer taken from either
 * holds only until the next rebuild.
 */
#include "app/sidebar/ProjectsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/sidebar/ProjectRow.h"
#include "app/widgets/NoteText.h"

using namespace Qt::StringLiterals;

ProjectsSection::ProjectsSection(RollStore& store, const SectionRequests& requests, QWidget* parent)
    : QWidget(parent), store_(store), requests_(requests) {
    setObjectName(u"projects"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    noteHolder_ = new QWidget(this);
    auto* padded = new QVBoxLayout(noteHolder_);
    padded->setContentsMargins(14, 0, 14, 8);
    note_ = Inspector::noteText(emptyNote(), noteHolder_);
    note_->setObjectName(u"projectsNote"_s);
    padded->addWidget(note_);
    outer->addWidget(noteHolder_);
    column_ = new QVBoxLayout;
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    outer->addLayout(column_);
    connect(&store_, &RollStore::projectsChanged, this, &ProjectsSection::rebuild);
    rebuild();
}

QString ProjectsSection::emptyNote() {
    return u"Group photos from any rolls: right-click photos › Add to Project."_s;
}

ProjectRow* ProjectsSection::row(const QString& id) const {
    for (ProjectRow* row : rows_)
        if (QString::fromStdString(row->project().id) == id)
            return row;
    return nullptr;
}

void ProjectsSection::rebuild() {
    // A change of projects can start in a row's own menu, so the old rows are hidden now and
    // deleted once control is back in the event loop.
    for (ProjectRow* old : rows_) {
        old->hide();
        old->deleteLater();
    }
    rows_.clear();
    // Deleting a row's layout leaves the row widget alone; deleteLater above takes care of that.
    while (QLayoutItem* item = column_->takeAt(0))
        delete item;
    noteHolder_->setVisible(store_.projects().empty());
    for (const CorvelCore::ProjectRecord& project : store_.projects()) {
        auto* row = new ProjectRow(store_, project, requests_, this);
        auto* padded = new QHBoxLayout;
        padded->setContentsMargins(6, 0, 6, 0);
        padded->addWidget(row);
        column_->addLayout(padded);
        rows_.push_back(row);
    }
}
