/*
 * Lists the store's tags with their photo counts in a dialog and lets the user filter, rename or
 * remove them. The filter text and the store's tagCountsChanged signal both lead to rebuild(),
 * which replaces all rows with those that listed() lets through. Each row's buttons ask the user
 * through Dialogs and pass a confirmed change to the store; the list itself is not edited here but
 * follows the store's signal.
 */
#include "app/sidebar/TagManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/services/Dialogs.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Labels.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// Rows are found by the tag's name under these object names.
QString rowName(const QString& tag) {
    return u"tagRow:"_s + tag;
}

}  // namespace

TagManager::TagManager(RollStore& store, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), store_(store), dialogs_(dialogs) {
    setObjectName(u"tagManager"_s);
    setWindowTitle(u"Tags"_s);
    setFixedSize(440, 480);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Theme::panel());
    setPalette(ground);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    QLabel* title = textLabel(u"Tags"_s, 18, Theme::text(), this, QFont::DemiBold);
    title->setObjectName(u"tagsTitle"_s);
    column->addWidget(title);

    filterField_ = new QLineEdit(this);
    filterField_->setObjectName(u"tagFilter"_s);
    filterField_->setFont(Theme::font(13));
    filterField_->setPlaceholderText(u"Filter"_s);
    // textChanged also fires when the field is cleared, which brings the full list back.
    connect(filterField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_ = text;
        rebuild();
    });
    column->addWidget(filterField_);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"tagList"_s);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(280);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_ = new QWidget(scroll);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(8, 4, 8, 4);
    rowsLayout_->setSpacing(2);
    // The stretch stays last and pushes the rows to the top; rebuild() inserts its rows in front
    // of it.
    rowsLayout_->addStretch(1);
    scroll->setWidget(rows_);
    column->addWidget(scroll, 1);

    QLabel* note = textLabel(u"Renaming a tag to a name that already exists merges the two."_s, 10,
                             Theme::secondary(), this);
    note->setWordWrap(true);
    column->addWidget(note);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    done_ = new QPushButton(u"Done"_s, this);
    done_->setObjectName(u"tagsDone"_s);
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(done_);
    column->addLayout(bar);

    connect(&store_, &RollStore::tagCountsChanged, this, &TagManager::rebuild);
    // Fills the list for the first time, once rows_ and its layout exist.
    rebuild();
}

// Keeps the order of the given tags. The filter matches anywhere in the name without regard to
// case, so "be" keeps both "Beach" and "Umber"; it isn't trimmed, so a typed space must match too.
std::vector<CorvelCore::TagCount> TagManager::listed(const std::vector<CorvelCore::TagCount>& tags,
                                                     const QString& filter) {
    std::vector<CorvelCore::TagCount> kept;
    for (const CorvelCore::TagCount& tag : tags)
        if (filter.isEmpty() || QString::fromStdString(tag.name).contains(filter, Qt::CaseInsensitive))
            kept.push_back(tag);
    return kept;
}

QString TagManager::removeTitle(const CorvelCore::TagCount& tag) {
    return u"Remove \u201C"_s + QString::fromStdString(tag.name) + u"\u201D from "_s + QString::number(tag.count) +
           u" photos?"_s;
}

QStringList TagManager::shownNames() const {
    QStringList names;
    for (const CorvelCore::TagCount& tag : shown_)
        names.append(QString::fromStdString(tag.name));
    return names;
}

// Finds the row by its exact tag name, then the button inside it. Null when the tag has no row,
// which includes a tag the filter hides. The button belongs to the current rows and goes with the
// next rebuild.
QPushButton* TagManager::renameButton(const QString& name) const {
    QWidget* row = rows_->findChild<QWidget*>(rowName(name), Qt::FindDirectChildrenOnly);
    return row ? row->findChild<QPushButton*>(u"renameTag"_s) : nullptr;
}

QWidget* TagManager::removeButton(const QString& name) const {
    QWidget* row = rows_->findChild<QWidget*>(rowName(name), Qt::FindDirectChildrenOnly);
    return row ? row->findChild<QWidget*>(u"removeTag"_s) : nullptr;
}

void TagManager::rebuild() {
    // The buttons of the old rows may be what changed the tags.
    for (QWidget* old : rows_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Taken out of the layout at once, so that the new rows can be numbered from 0 with only
        // the stretch behind them.
        rowsLayout_->removeWidget(old);
        // The old row lives on until the event loop deletes it. Without its name, renameButton()
        // and removeButton() can't find it in place of the new row for the same tag.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    // shown_ is set from the same list the rows are made from, so shownNames() agrees with what is
    // on screen.
    shown_ = listed(store_.tagCounts(), filter_);
    int at = 0;
    for (const CorvelCore::TagCount& tag : shown_)
        rowsLayout_->insertWidget(at++, rowFor(tag));
}

QWidget* TagManager::rowFor(const CorvelCore::TagCount& tag) {
    const QString name = QString::fromStdString(tag.name);
    auto* row = new QWidget(rows_);
    row->setObjectName(rowName(name));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    QLabel* nameLabel = textLabel(name, 13, Theme::text(), row);
    // A tag is the user's own text: with automatic detection, a name such as "<b>x</b>" could be
    // drawn as markup instead of as typed.
    nameLabel->setTextFormat(Qt::PlainText);
    line->addWidget(nameLabel);
    line->addStretch(1);
    // The application font's digits are all one width.
    QLabel* count = textLabel(QString::number(tag.count), 13, Theme::secondary(), row);
    count->setObjectName(u"tagCount"_s);
    line->addWidget(count);
    auto* rename = new QPushButton(u"Rename…"_s, row);
    rename->setObjectName(u"renameTag"_s);
    rename->setFlat(true);
    // Keeps Done as the default button while Rename has the focus.
    rename->setAutoDefault(false);
    rename->setToolTip(u"Renames this tag on every photo. A name that already exists merges the two tags."_s);
    // The tag is captured by value, because the one passed in belongs to shown_, which the next
    // rebuild replaces.
    connect(rename, &QPushButton::clicked, this, [this, tag] { askRename(tag); });
    line->addWidget(rename);
    auto* remove = new IconButton(u"trash"_s, u"Remove this tag from every photo"_s, false,
                                  u"Remove this tag from every photo"_s, row);
    remove->setObjectName(u"removeTag"_s);
    connect(remove, &QAbstractButton::clicked, this, [this, tag] { askRemove(tag); });
    line->addWidget(remove);
    return row;
}

// The prompt starts with the current name. Cancelling it returns no text and leaves the tags
// alone; otherwise the text goes to the store as typed. renaming_ holds the tag from before the
// prompt opens until the rename has been passed on, and is cleared on both paths.
void TagManager::askRename(const CorvelCore::TagCount& tag) {
    newName_ = QString::fromStdString(tag.name);
    renaming_ = tag;
    const std::optional<QString> typed =
        dialogs_.prompt(TextPrompt{.title = u"Rename Tag"_s,
                                   .message = QString(),
                                   .text = newName_,
                                   .button = u"Rename"_s,
                                   .placeholder = u"Name"_s});
    if (typed) {
        newName_ = *typed;
        // The catalogue trims the new name and ignores a blank or unchanged one.
        store_.renameTagEverywhere(QString::fromStdString(renaming_->name), newName_);
    }
    renaming_.reset();
}

// The answer is an index into the buttons: 0 removes the tag, 1 cancels. Cancel is also the
// default button, so removal takes a deliberate choice.
void TagManager::askRemove(const CorvelCore::TagCount& tag) {
    deleting_ = tag;
    const std::optional<int> answer = dialogs_.ask(Question{.message = removeTitle(tag),
                                                            .informative = QString(),
                                                            .buttons = {u"Remove Tag"_s, u"Cancel"_s},
                                                            .defaultButton = 1,
                                                            .cancelButton = 1,
                                                            .style = Question::Style::warning});
    // An empty answer doesn't equal 0, so a question closed without a choice removes nothing.
    if (answer == 0 && deleting_)
        store_.deleteTagEverywhere(QString::fromStdString(deleting_->name));
    deleting_.reset();
}
