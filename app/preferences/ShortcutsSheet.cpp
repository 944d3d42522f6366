/*
 * Lays out a dialog of fixed size as one column: title, shortcut list taking the spare height, and
 * footer. The constructor takes what it needs from the parts it is given, and its footer has a
 * website link when websitePage() yields an address. follow() ties such sheets to a flag in the
 * store, supplying the factory that builds one with the store's opener and the current information
 * list.
 */
#include "app/preferences/ShortcutsSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/preferences/ShortcutsList.h"
#include "app/services/AppConfig.h"
#include "app/services/Opener.h"
#include "app/widgets/Labels.h"
#include "app/widgets/SheetFlag.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;

ShortcutsSheet::ShortcutsSheet(Parts parts, QWidget* parent) : QDialog(parent) {
    setObjectName(u"shortcutsSheet"_s);
    setWindowTitle(u"Keyboard Shortcuts"_s);
    setFixedSize(sheetSize);
    QPalette dark = Theme::palette();
    dark.setColor(QPalette::Window, Theme::panel());
    setPalette(dark);
    setAutoFillBackground(true);
    setFont(Theme::font(13));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(14);
    QLabel* title = textLabel(u"Keyboard Shortcuts"_s, 18, Theme::text(), this, QFont::DemiBold);
    title->setObjectName(u"title"_s);
    column->addWidget(title);
    // The list keeps a reference to the table, so a table passed in must outlive the sheet, not
    // just this call.
    list_ = parts.table != nullptr ? new ShortcutsList(*parts.table, this) : new ShortcutsList(this);
    column->addWidget(list_, 1);

    auto* footer = new QHBoxLayout;
    QLabel* note = textLabel(u"Also in Settings \u203a Shortcuts."_s, 10, Theme::secondary(), this);
    note->setObjectName(u"settingsNote"_s);
    footer->addWidget(note, 0, Qt::AlignVCenter);
    if (const std::optional<QUrl> page = websitePage(parts.info)) {
        auto* link = new QPushButton(u"On the Website"_s, this);
        link->setObjectName(u"websiteLink"_s);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(Theme::font(11));
        setTextColour(link, Theme::accent());
        // Push buttons in a dialog are auto-default unless told otherwise; without this, Return
        // would open the website while the link has focus instead of pressing Done.
        link->setAutoDefault(false);
        link->setToolTip(page->toString());
        // `parts` dies with the constructor, so the click handler captures the opener itself and a
        // copy of the address. The opener must outlive the sheet.
        Opener& opener = parts.opener;
        connect(link, &QPushButton::clicked, this, [&opener, url = *page] { opener.open(url); });
        footer->addWidget(link, 0, Qt::AlignVCenter);
    }
    footer->addStretch(1);
    auto* done = new QPushButton(u"Done"_s, this);
    done->setObjectName(u"done"_s);
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(done, 0, Qt::AlignVCenter);
    column->addLayout(footer);
    // Typing goes straight into the search once the sheet becomes active.
    list_->searchField()->setFocus();
}

std::optional<QUrl> ShortcutsSheet::websitePage(const QVariantMap& info) {
    return AppConfig::websitePage(u"shortcuts"_s, std::nullopt, info);
}

void ShortcutsSheet::follow(RollStore& store, QWidget* window) {
    const SheetFlag flag{&RollStore::showShortcuts, &RollStore::setShowShortcuts, &RollStore::showShortcutsChanged};
    // The factory keeps `store` by reference, so the store has to live for as long as the factory
    // can be called.
    presentWhileSet(store, window, flag, [&store, window] {
        return new ShortcutsSheet(Parts{.opener = store.services().opener, .info = AppConfig::infoList()}, window);
    });
}
