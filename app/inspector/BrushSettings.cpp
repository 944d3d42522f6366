/*
 * Shows the store's brush values as slider rows and sends the user's changes back to it. A moved
 * slider calls the matching store setter, and the store's change signals run one sync that
 * refreshes the rows together. Changes made elsewhere, such as a switch of dust tool, therefore
 * reach the sliders by the same path, and no brush value is kept here.
 */
#include "app/inspector/BrushSettings.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/document/RollStore.h"
#include "app/widgets/NoteText.h"
#include "app/widgets/SliderRow.h"
#include "app/widgets/TrainingTargets.h"

using namespace Qt::StringLiterals;

BrushSettings::BrushSettings(RollStore& store, QWidget* parent) : QWidget(parent), store_(store) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    radius_ = new SliderRow({.label = u"Brush Radius"_s,
                             .lower = 4,
                             .upper = 300,
                             .step = 1,
                             .format = u"%.0f px"_s,
                             .gradient = std::nullopt,
                             .defaultValue = 12},
                            this);
    radius_->setObjectName(u"brushRadius"_s);
    trainingTarget(radius_, TrainingTarget::brushSize);
    connect(radius_, &SliderRow::valueChanged, this, [this](float value) { store_.setBrushPixels(value); });
    column->addWidget(radius_);

    feather_ = new SliderRow(SliderRow::wholePercent(u"Feather"_s, 50), this);
    feather_->setObjectName(u"brushFeather"_s);
    feather_->setToolTip(u"How soft each copy's edge is, so it blends in. 0 is a hard edge."_s);
    connect(feather_, &SliderRow::valueChanged, this, [this](float value) { store_.setBrushFeather(value); });
    column->addWidget(feather_);

    opacity_ = new SliderRow(SliderRow::wholePercent(u"Opacity"_s, 100), this);
    opacity_->setObjectName(u"brushOpacity"_s);
    opacity_->setToolTip(
        u"How much of each new fix shows: 100 covers the speck fully, lower lets some of it show through."_s);
    connect(opacity_, &SliderRow::valueChanged, this, [this](float value) { store_.setBrushOpacity(value); });
    column->addWidget(opacity_);

    hint_ = Inspector::noteText(u"[ and ] change the brush radius. Click a spot to change it. Zoomed in, hold Space "
                                "and drag to move around: a plain drag heals."_s,
                                this);
    hint_->setObjectName(u"brushHint"_s);
    column->addWidget(hint_);

    // One handler serves all four signals, since it rereads everything from the store. The call
    // after the connections gives the rows their first values and needs all three to exist.
    connect(&store_, &RollStore::brushPixelsChanged, this, &BrushSettings::sync);
    connect(&store_, &RollStore::brushFeatherChanged, this, &BrushSettings::sync);
    connect(&store_, &RollStore::brushOpacityChanged, this, &BrushSettings::sync);
    connect(&store_, &RollStore::dustToolChanged, this, &BrushSettings::sync);
    sync();
}

// Treats each tool other than Clone alike: the feather row is hidden and the radius help describes
// healing.
void BrushSettings::sync() {
    const bool clone = store_.dustTool() == DustTool::clone;
    radius_->setValue(store_.brushPixels());
    // The radius means the same for both tools, but its advice differs: Clone copies the whole
    // circle, while Heal looks for the speck inside it.
    radius_->setToolTip(clone ? u"The brush circle's radius, from its center to its edge, in pixels of the scan: "
                                "each click copies the whole circle. [ and ] change it."_s
                              : u"The brush circle's radius, from its center to its edge, in pixels of the scan. "
                                "Make the circle a little bigger than the speck: Heal finds the speck's own "
                                "outline inside it. [ and ] change it."_s);
    feather_->setValue(store_.brushFeather());
    // The value is set even while the row is hidden, so it is current when Clone is chosen again.
    feather_->setVisible(clone);
    opacity_->setValue(store_.brushOpacity());
}
