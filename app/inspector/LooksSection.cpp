/*
 * Builds the Look tiles, the detail under them and the header menu, then follows signals from the
 * store and the frame. rebuildTiles() makes the tiles and calls showPreviews() and sync(); new
 * previews run showPreviews() alone, and changed settings run sync() alone. A click on a tile goes
 * to the store, and sync() marks the chosen tile once the frame reports changed settings.
 */
#include "app/inspector/LooksSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/document/DisplayImage.h"
#include "app/document/Frame.h"
#include "app/document/LookLibrary.h"
#include "app/document/RollStore.h"
#include "app/inspector/InspectorHelpers.h"
#include "app/inspector/LookTile.h"
#include "app/inspector/LookTileGrid.h"
#include "app/inspector/SettingRow.h"
#include "app/services/Dialogs.h"
#include "app/widgets/HeaderButton.h"
#include "app/widgets/Labels.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::ConversionSettings;
using CorvelCore::Look;

// The accessory and the body are created here because the base class takes both in its
// constructor, while the private constructor still needs the pointers to fill them.
LooksSection::LooksSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* parent)
    : LooksSection(store, std::move(frame), expanded, new QWidget, new QWidget, parent) {}

LooksSection::LooksSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* accessory,
                           QWidget* body, QWidget* parent)
    : PanelSection(u"Vane Looks"_s, expanded, accessory, body, parent), store_(store), frame_(std::move(frame)) {
    auto* header = new QHBoxLayout(accessory);
    header->setContentsMargins(0, 0, 0, 0);
    more_ = headerButton(u"ellipsis.circle", u"moreLooks"_s,
                         u"Import a Look from a .orvlook file, or export the current Look to share it."_s, accessory);
    more_->setAccessibleName(u"More"_s);
    more_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more_);
    QAction* import = menu->addAction(u"Import Look…"_s);
    import->setObjectName(u"importLook"_s);
    connect(import, &QAction::triggered, this, &LooksSection::importLook);
    export_ = menu->addAction(u"Export Current Look…"_s);
    export_->setObjectName(u"exportLook"_s);
    connect(export_, &QAction::triggered, this, &LooksSection::exportLook);
    more_->setMenu(menu);
    more_->setFixedSize(more_->sizeHint());
    header->addWidget(more_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    grid_ = new LookTileGrid(body);
    column->addWidget(grid_);

    detail_ = new QWidget(body);
    auto* detail = new QVBoxLayout(detail_);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(8);
    auto* named = new QVBoxLayout;
    named->setSpacing(3);
    name_ = new QLabel(detail_);
    name_->setObjectName(u"lookName"_s);
    name_->setFont(Theme::font(12, QFont::Medium));
    setTextColour(name_, Theme::text());
    named->addWidget(name_);
    description_ = Inspector::noteText(QString(), detail_);
    description_->setObjectName(u"lookDescription"_s);
    named->addWidget(description_);
    detail->addLayout(named);
    amount_ = new SettingRow({.label = u"Amount"_s,
                              .lower = 0,
                              .upper = 100,
                              .step = 1,
                              .format = u"%.0f"_s,
                              .gradient = std::nullopt,
                              .defaultValue = 100},
                             Inspector::setting(store_, frame_, &ConversionSettings::lookAmount),
                             u"How strongly the Look applies: 100 is the full Look, 0 the plain conversion."_s,
                             detail_);
    amount_->setObjectName(u"lookAmount"_s);
    detail->addWidget(amount_);
    column->addWidget(detail_);

    noLook_ = Inspector::noteText(u"A Look is a finishing style on top of the conversion, named for the film it "
                                  u"imitates. It doesn't need to match the film you shot."_s,
                                  body);
    noLook_->setObjectName(u"noLookNote"_s);
    column->addWidget(noLook_);

    connect(&store_, &RollStore::looksChanged, this, &LooksSection::rebuildTiles);
    connect(&store_, &RollStore::lookThumbsChanged, this, &LooksSection::showPreviews);
    connect(frame_.get(), &Frame::settingsChanged, this, &LooksSection::sync);
    // Must come after every widget is made: it ends in sync(), which uses export_, detail_,
    // noLook_, name_, description_ and amount_ without checking for null.
    rebuildTiles();
}

QString LooksSection::exportName(const Look& look) {
    return LookLibrary::fileBaseName(QString::fromStdString(look.name)) + u".orvlook"_s;
}

void LooksSection::rebuildTiles() {
    // The first tile has no Look, so a click on it passes an empty value to the store. With four
    // Looks in the store the grid gets five tiles.
    QList<LookTile*> tiles{new LookTile(std::nullopt)};
    for (const Look& look : store_.looks()) tiles.append(new LookTile(look));
    for (LookTile* tile : tiles)
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { store_.setLook(tile->look()); });
    // The grid deletes the previous tiles here, so pointers taken from grid_->tiles() earlier are
    // dead. The new tiles still need their preview and selection, which the next two calls give
    // them.
    grid_->setTiles(std::move(tiles));
    showPreviews();
    sync();
}

void LooksSection::showPreviews() {
    const ImageMap& previews = store_.lookThumbs();
    for (LookTile* tile : grid_->tiles()) {
        // Tiles are matched to previews by key, not by position. A tile without an entry gets a
        // null image, which also clears a preview the store no longer has.
        const auto found = previews.constFind(tile->key());
        // Converted once here, where the image is taken, never while painting.
        tile->setPreview(found == previews.cend() ? QImage() : DisplayImage::forView(*found));
    }
}

void LooksSection::sync() {
    // Looks are compared by id, not by name or content. A frame without a Look selects the tile
    // whose look() is empty; a frame whose Look has an id that no tile carries selects none,
    // though its name and Amount still show below the grid.
    const std::optional<Look>& look = frame_->settings().look;
    for (LookTile* tile : grid_->tiles())
        tile->setSelected(look ? (tile->look() && tile->look()->id == look->id) : !tile->look());
    export_->setEnabled(look.has_value());
    detail_->setVisible(look.has_value());
    noLook_->setVisible(!look);
    if (look) {
        name_->setText(QString::fromStdString(look->name));
        description_->setText(QString::fromStdString(look->description));
        amount_->sync();
    }
}

void LooksSection::importLook() {
    FilesPanel panel;
    panel.message = u"Choose a .orvlook file"_s;
    QString patterns = u"*.json"_s;
    // Every extension joins the same filter: an extension "orvlook" turns "*.json" into "*.json
    // *.orvlook".
    for (const QString& extension : LookLibrary::extensions()) patterns += u" *."_s + extension;
    panel.nameFilters = QStringList{u"Looks ("_s + patterns + u")"_s};
    const QStringList files = store_.services().dialogs.chooseFiles(panel);
    if (!files.isEmpty())
        store_.importLook(files.front());
}

void LooksSection::exportLook() {
    // Asks the store for its frame instead of using frame_, and checks for a Look again, because
    // this method is public and can be called while the menu entry is disabled.
    const std::shared_ptr<Frame> current = store_.frame();
    if (!current || !current->settings().look)
        return;
    // A copy, so that the proposed name and the written file come from the same Look even if the
    // frame's settings change while the panel is open.
    const Look look = *current->settings().look;
    SavePanel panel;
    panel.proposedName = exportName(look);
    if (const std::optional<QString> path = store_.services().dialogs.chooseSaveFile(panel))
        LookLibrary::exportLook(look, *path, store_.services().dialogs);
}
