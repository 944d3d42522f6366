/*
 * Builds the search box and keeps it a mirror of the store. Typing, clearing and choosing a scope
 * write only to the store, whose signals run `refresh`, and that one method sets the icons, texts,
 * check marks and widths. The writes hang on signals that Qt sends for user actions alone, so
 * `refresh` can set the widgets without writing back to the store.
 */
#include "app/browser/SearchField.h"

#include <QActionGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "app/document/RollStore.h"
#include "app/widgets/MenuTitle.h"
#include "app/widgets/Symbols.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

namespace {

// Both conditions are needed: the scope can be set to the folder while there is no folder, and the
// texts then speak of the library.
bool searchesFolder(const RollStore& store) {
    return store.searchScope() == SearchScope::folder && store.searchFolder().has_value();
}

// Just the last part of the path: "/scans/2021" gives "2021". Empty when there is no folder.
QString folderName(const RollStore& store) {
    const std::optional<QString> folder = store.searchFolder();
    return folder ? QFileInfo(*folder).fileName() : QString();
}

}  // namespace

QString SearchField::placeholder(const RollStore& store) {
    return searchesFolder(store) ? u"Search This Folder"_s : u"Search Library"_s;
}

QString SearchField::help(const RollStore& store) {
    return searchesFolder(store)
               ? u"Searches file and folder names (and the film stock and year they imply), plus tags and notes. "
                 u"Every word must match."_s
               : u"Searches tags, notes, file names, roll names, film stocks, years and roll details such as the "
                 u"camera. Every word must match."_s;
}

SearchField::SearchField(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    setObjectName(u"searchField"_s);
    // As tall as its text field and insets: the header centres it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 5, 8, 5);
    row->setSpacing(6);

    plainScope_ = new QLabel(this);
    plainScope_->setObjectName(u"searchScopeIcon"_s);
    plainScope_->setPixmap(Symbols::pixmap(u"magnifyingglass", 11, Theme::secondary(), devicePixelRatioF()));
    row->addWidget(plainScope_);

    scopeButton_ = new QToolButton(this);
    scopeButton_->setObjectName(u"searchScope"_s);
    scopeButton_->setAutoRaise(true);
    scopeButton_->setPopupMode(QToolButton::InstantPopup);
    // Qt's own menu arrow is hidden because the icon drawn in `refresh` already includes a
    // chevron.
    scopeButton_->setStyleSheet(u"QToolButton { border: none; padding: 0; }"
                                u" QToolButton::menu-indicator { image: none; width: 0; }"_s);
    // The same size as the picture `refresh` draws; change the two together.
    scopeButton_->setIconSize(QSize(20, 11));
    menu_ = new QMenu(scopeButton_);
    menu_->setObjectName(u"searchScopeMenu"_s);
    menu_->addSection(u"Search In"_s);
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    library_ = menu_->addAction(u"Library"_s);
    // Has no title until `refresh` knows the folder's name.
    folder_ = menu_->addAction(QString());
    for (QAction* choice : {library_, folder_}) {
        choice->setCheckable(true);
        group->addAction(choice);
    }
    // `triggered` comes from the user's choice and not from `setChecked`, so the check marks set
    // in `refresh` don't set the scope again.
    connect(library_, &QAction::triggered, this, [this] { store_.setSearchScope(SearchScope::library); });
    connect(folder_, &QAction::triggered, this, [this] { store_.setSearchScope(SearchScope::folder); });
    scopeButton_->setMenu(menu_);
    row->addWidget(scopeButton_);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(u"searchText"_s);
    edit_->setFrame(false);
    edit_->setFont(Theme::font(12));
    edit_->setMinimumWidth(minimumTextWidth);
    edit_->setMaximumWidth(maximumTextWidth);
    edit_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    edit_->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    // `textEdited`, unlike `textChanged`, stays silent when `refresh` calls `setText`.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { store_.setSearch(text); });
    // Whatever room the box is given beyond its smallest goes to the text.
    row->addWidget(edit_, 1);

    clear_ = new QToolButton(this);
    clear_->setObjectName(u"searchClear"_s);
    clear_->setAutoRaise(true);
    clear_->setIcon(Symbols::icon(u"xmark.circle.fill", Theme::secondary()));
    clear_->setToolTip(u"Clear the search"_s);
    clear_->setAccessibleName(u"Clear the search"_s);
    // The field itself is emptied by `refresh`, once the store reports the change.
    connect(clear_, &QToolButton::clicked, this, [this] { store_.setSearch(QString()); });
    row->addWidget(clear_);

    for (auto changed : {&RollStore::searchChanged, &RollStore::searchScopeChanged, &RollStore::rollChanged,
                         &RollStore::collectionChanged, &RollStore::homeRollChanged})
        connect(&store_, changed, this, &SearchField::refresh);
    refresh();
}

// Exactly one of the plain magnifier and the scope button is shown, depending on whether there is
// a folder. The button turns to the accent colour while the search is limited to that folder.
void SearchField::refresh() {
    const bool folderKnown = store_.searchFolder().has_value();
    const bool folderScope = store_.searchScope() == SearchScope::folder;
    plainScope_->setVisible(!folderKnown);
    scopeButton_->setVisible(folderKnown);
    if (folderKnown) {
        const QColor colour = folderScope ? Theme::accent() : Theme::secondary();
        // The magnifier and a small chevron, side by side.
        QPixmap label(QSize(20, 11) * devicePixelRatioF());
        // The pixmap is allocated in device pixels, 40 by 22 at a ratio of 2. Setting the ratio
        // lets the drawing below keep to 20 by 11 coordinates.
        label.setDevicePixelRatio(devicePixelRatioF());
        label.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is copied into the icon.
            QPainter painter(&label);
            painter.drawPixmap(0, 0, Symbols::pixmap(u"magnifyingglass", 11, colour, devicePixelRatioF()));
            painter.drawPixmap(12, 2, Symbols::pixmap(u"chevron.down", 7, colour, devicePixelRatioF()));
        }
        scopeButton_->setIcon(QIcon(label));
        const QString name = folderName(store_);
        folder_->setText(MenuTitle::literal(u"This Folder (\u201C"_s + name + u"\u201D)"_s));
        scopeButton_->setToolTip(u"Where to search: Library searches every roll in your library. This Folder searches "
                                 u"\u201C"_s +
                                 name +
                                 u"\u201D and every folder inside it on disk, including scans not in your library "
                                 u"yet."_s);
    }
    library_->setChecked(!folderScope);
    folder_->setChecked(folderScope);
    edit_->setPlaceholderText(placeholder(store_));
    setToolTip(help(store_));
    // `setText` moves the cursor to the end and drops the undo history, so it is skipped when the
    // text already matches; otherwise typing in the middle of a word would throw the cursor out.
    if (edit_->text() != store_.search()) edit_->setText(store_.search());
    clear_->setVisible(!store_.search().isEmpty());
    // Wider than its smallest only by what the text field may grow.
    setMaximumWidth(minimumSizeHint().width() + maximumTextWidth - minimumTextWidth);
}

QSize SearchField::sizeHint() const {
    // The default hint would count the line edit's own preferred width and make the box ask for
    // more.
    return minimumSizeHint();
}

// The text field has no frame and a transparent background, so this rounded box is the background
// seen behind it.
void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(box, Theme::raised());
}
