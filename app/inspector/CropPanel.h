// The Crop tab: the crop's aspect ratio (with a portrait switch), the
// straighten slider and the level-line tool, quarter turns and mirrors, the
// crop overlay's rule-of-thirds grid ("cropGrid", shared with the viewer),
// copying this frame's crop to other frames, Reset and Done.
//
// The panel keeps no document state: every control calls an operation of
// the store or writes its crop-tool state, so the tab and the viewer's crop
// overlay always agree. The ratio buttons sit in a grid of as many columns
// of at least 58 px as fit the panel's width.
#pragma once

#include <QCheckBox>
#include <QList>
#include <functional>
#include <memory>

#include "app/document/StoreTypes.h"
#include "app/widgets/PanelSection.h"

class Frame;
class PillButton;
class QAbstractButton;
class QGridLayout;
class QLabel;
class QPushButton;
class RollStore;
class SettingRow;

class CropPanel : public PanelSection {
    Q_OBJECT

  public:
    static constexpr int minColumn = 58;
    static constexpr int gap = 6;

    // The shapes in the order of their buttons.
    static const QList<CropAspect>& aspects();
    static QString aspectLabel(CropAspect aspect);
    static QString aspectHelp(CropAspect aspect);
    // How many ratio columns fit a width.
    static int columnsFor(int width);

    CropPanel(RollStore& store, std::shared_ptr<Frame> frame, std::function<void()> done, QWidget* parent = nullptr);

    // The seven ratio buttons in order, then the portrait button.
    const QList<QAbstractButton*>& ratioButtons() const { return ratioButtons_; }
    int columns() const { return columns_; }
    SettingRow* straightenRow() const { return straighten_; }
    // The level-line button as shown now.
    PillButton* levelButton() const;
    QLabel* levelNote() const { return levelNote_; }
    PillButton* rotateLeftButton() const { return rotateLeft_; }
    PillButton* rotateRightButton() const { return rotateRight_; }
    PillButton* flipHorizontalButton() const { return flipHorizontal_; }
    PillButton* flipVerticalButton() const { return flipVertical_; }
    QCheckBox* gridBox() const { return grid_; }
    PillButton* applyButton() const { return apply_; }
    QPushButton* resetButton() const { return reset_; }
    PillButton* doneButton() const { return done_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void sync();
    void syncSelection();
    void layoutRatios();

    RollStore& store_;
    std::shared_ptr<Frame> frame_;
    std::function<void()> doneAction_;
    QList<QAbstractButton*> ratioButtons_;
    QWidget* ratioBox_ = nullptr;
    QGridLayout* ratioGrid_ = nullptr;
    int columns_ = 0;
    SettingRow* straighten_ = nullptr;
    PillButton* drawLevel_ = nullptr;
    PillButton* cancelLevel_ = nullptr;
    QLabel* levelNote_ = nullptr;
    PillButton* rotateLeft_ = nullptr;
    PillButton* rotateRight_ = nullptr;
    PillButton* flipHorizontal_ = nullptr;
    PillButton* flipVertical_ = nullptr;
    QCheckBox* grid_ = nullptr;
    PillButton* apply_ = nullptr;
    QPushButton* reset_ = nullptr;
    PillButton* done_ = nullptr;
};
