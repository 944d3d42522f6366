// The Heal tab: the Heal or Clone tool, the brush (or the selected spot's
// own values), the dust map and its sensitivity, the likely-dust section and
// the list of the frame's spots and marks.
//
// The panel keeps no document state: the tool, brush, map and selection live
// in the store while the application runs, and every edit is a store
// operation. It asks the store for the close-ups the list shows when it
// first appears, when the frame's settings change, when the frame gains or
// loses its analysis and when the number of marks changes.
#pragma once

#include <QCheckBox>
#include <memory>

#include "app/widgets/PanelSection.h"

class BrushSettings;
class Frame;
class LikelyDust;
class QLabel;
class QStackedWidget;
class RollStore;
class Segmented;
class SliderRow;
class SpotEditor;
class SpotList;

class DustPanel : public PanelSection {
    Q_OBJECT

  public:
    DustPanel(RollStore& store, std::shared_ptr<Frame> frame, QWidget* parent = nullptr);

    Segmented* toolChoice() const { return tool_; }
    QLabel* instruction() const { return instruction_; }
    // The brush area: the brush settings, or the editor of the selected spot.
    QStackedWidget* brushArea() const { return brush_; }
    BrushSettings* brushSettings() const { return brushSettings_; }
    // The editor while a spot is selected; null otherwise.
    SpotEditor* spotEditor() const { return editor_; }
    QCheckBox* visualizeSwitch() const { return visualize_; }
    SliderRow* sensitivityRow() const { return sensitivity_; }
    LikelyDust* likelyDust() const { return likely_; }
    SpotList* spotList() const { return spots_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void syncTool();
    void syncBrush();
    void syncDustMap();
    void requestThumbs();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    Segmented* tool_ = nullptr;
    QLabel* instruction_ = nullptr;
    QStackedWidget* brush_ = nullptr;
    BrushSettings* brushSettings_ = nullptr;
    SpotEditor* editor_ = nullptr;
    QCheckBox* visualize_ = nullptr;
    SliderRow* sensitivity_ = nullptr;
    LikelyDust* likely_ = nullptr;
    SpotList* spots_ = nullptr;
    bool appeared_ = false;
    bool hadAnalysis_ = false;
    std::size_t marks_ = 0;
};
