// The "Vane Looks" section: a grid of preview tiles of the current frame,
// "None" first and then every Look the store knows, that sets the frame's
// Look when one is clicked; under it the Look's name, description and
// Amount, or a sentence on what a Look is. Its header menu imports a Look
// file or exports the frame's Look to one. The section keeps no settings of
// its own: it reads the frame and the store's Looks and their previews.
#pragma once

#include <memory>

#include "app/widgets/PanelSection.h"
#include "client/records/Looks.h"

class Frame;
class LookTileGrid;
class QAction;
class QLabel;
class QToolButton;
class RollStore;
class SettingRow;

class LooksSection : public PanelSection {
    Q_OBJECT

  public:
    LooksSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* parent = nullptr);

    // The name an exported Look is proposed under: a safe file name made of
    // the Look's name, then ".orvlook".
    static QString exportName(const CorvelCore::Look& look);

    LookTileGrid* grid() const { return grid_; }
    QToolButton* moreButton() const { return more_; }
    QAction* exportAction() const { return export_; }
    SettingRow* amountRow() const { return amount_; }
    QLabel* lookName() const { return name_; }
    QLabel* lookDescription() const { return description_; }
    QLabel* noLookNote() const { return noLook_; }

    // The header menu's two actions: an open panel whose file is imported
    // (and becomes the frame's Look), and a save panel for the frame's Look.
    void importLook();
    void exportLook();

  private:
    LooksSection(RollStore& store, std::shared_ptr<Frame> frame, bool expanded, QWidget* accessory, QWidget* body,
                 QWidget* parent);
    void rebuildTiles();
    void showPreviews();
    void sync();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    QToolButton* more_ = nullptr;
    QAction* export_ = nullptr;
    LookTileGrid* grid_ = nullptr;
    QWidget* detail_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* description_ = nullptr;
    SettingRow* amount_ = nullptr;
    QLabel* noLook_ = nullptr;
};
