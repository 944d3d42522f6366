/*
 * Edits one of the four wheels of the frame's colour grading at a time, plus two values that
 * belong to the grading as a whole. range_ picks the wheel: the colour wheel widget and the first
 * three rows look it up again at each read and write, while Blending and Balance are bound
 * straight to their fields. Choosing a segment runs setRange(), which stores the range and then
 * calls sync() so the controls show the other wheel's values. A change of the frame's settings
 * leads to the same sync().
 */
#include "app/panels/GradingPanel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/document/Frame.h"
#include "app/document/RollStore.h"
#include "app/inspector/SettingRow.h"
#include "app/panels/ColorWheel.h"
#include "app/widgets/Segmented.h"
#include "app/widgets/Theme.h"

using namespace Qt::StringLiterals;
using CorvelCore::Adjustments;
using CorvelCore::ColorGrading;
using CorvelCore::ConversionSettings;
using CorvelCore::Wheel;

namespace {

// Turns a range into a pointer to the matching member of ColorGrading, to be appended to
// gradingPath(). Shadows has no case of its own and comes from the default, which also gives every
// path a return value.
Wheel ColorGrading::*wheelOf(int range) {
    switch (range) {
        case GradingPanel::midtones:
            return &ColorGrading::midtones;
        case GradingPanel::highlights:
            return &ColorGrading::highlights;
        case GradingPanel::global:
            return &ColorGrading::global;
        default:
            return &ColorGrading::shadows;
    }
}

// The shared start of the panel's setting paths; callers extend it with a wheel or with a single
// float such as blending.
auto gradingPath() {
    return Panels::then(&ConversionSettings::adjustments, &Adjustments::grading);
}

SliderRow::Spec spec(const QString& label, float lower, float upper, const QString& format) {
    return {.label = label, .lower = lower, .upper = upper, .step = 1, .format = format, .gradient = std::nullopt,
            .defaultValue = 0};
}

}  // namespace

GradingPanel::GradingPanel(RollStore& store, std::shared_ptr<Frame> frame, int range, QWidget* parent)
    : QWidget(parent), store_(store), frame_(std::move(frame)) {
    // Runs before the Segmented is made, which takes range_ as its selection. A value outside 0 to
    // 3, such as 7, leaves the member's initial shadows.
    if (range >= shadows && range <= global)
        range_ = range;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    rangeChoice_ = new Segmented(
        {{shadows, u"Shadows"_s}, {midtones, u"Midtones"_s}, {highlights, u"Highlights"_s}, {global, u"Global"_s}},
        range_, this);
    rangeChoice_->setObjectName(u"gradingRange"_s);
    rangeChoice_->setToolTip(
        u"Which tones the wheel and sliders below tint: the shadows, midtones, highlights, or the whole picture "
        "(Global)."_s);
    connect(rangeChoice_, &Segmented::chosen, this, [this](const QVariant& value) { setRange(value.toInt()); });
    column->addWidget(rangeChoice_);

    // Every binding reads the range chosen at the time of the read or write.
    auto follow = [this](Panels::Binding<float> (GradingPanel::*which)() const) {
        // hue() and its siblings fix the wheel when they are called, so a control that kept their
        // result would go on editing the old range. Calling them anew inside each lambda avoids
        // that: after a switch from shadows to global, the same Hue row writes to the global
        // wheel.
        return Panels::Binding<float>{[this, which] { return (this->*which)().read(); },
                                      [this, which](float value) { (this->*which)().write(value); }};
    };
    wheel_ = new ColorWheel(follow(&GradingPanel::hue), follow(&GradingPanel::saturation), this);
    wheel_->setObjectName(u"colorWheel"_s);
    wheel_->setFixedSize(150, 150);
    auto* wheelRow = new QHBoxLayout;
    wheelRow->setContentsMargins(0, 0, 0, 0);
    wheelRow->addStretch(1);
    wheelRow->addWidget(wheel_);
    wheelRow->addStretch(1);
    column->addLayout(wheelRow);

    // Hue stops at 359 because 360 degrees is the same angle as 0.
    rows_[0] = new SettingRow(spec(u"Hue"_s, 0, 359, u"%.0f\u00B0"_s), follow(&GradingPanel::hue),
                              u"The tint's color, in degrees around the wheel. It shows once Saturation is above 0."_s,
                              this);
    rows_[1] = new SettingRow(spec(u"Saturation"_s, 0, 100, u"%.0f"_s), follow(&GradingPanel::saturation),
                              u"How strong the tint is; 0 is none."_s, this);
    rows_[2] = new SettingRow(spec(u"Luminance"_s, -100, 100, u"%+.0f"_s), follow(&GradingPanel::luminance),
                              u"Brightens or darkens these tones."_s, this);
    for (int i = 0; i < 3; ++i)
        column->addWidget(rows_[static_cast<std::size_t>(i)]);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, Theme::stroke());
    divider->setPalette(palette);
    column->addWidget(divider);

    rows_[3] = new SettingRow(
        spec(u"Blending"_s, 0, 100, u"%.0f"_s),
        Panels::settingBinding(store_, frame_, Panels::then(gradingPath(), &ColorGrading::blending)),
        u"How softly the shadow, midtone and highlight tints blend into each other. Low keeps each to its own "
        "tones."_s,
        this);
    rows_[4] = new SettingRow(
        spec(u"Balance"_s, -100, 100, u"%+.0f"_s),
        Panels::settingBinding(store_, frame_, Panels::then(gradingPath(), &ColorGrading::balance)),
        u"Moves where shadows end and highlights begin. Right lets the shadow tint reach brighter tones; left lets "
        "the highlight tint reach darker ones."_s,
        this);
    column->addWidget(rows_[3]);
    column->addWidget(rows_[4]);
    const std::array<QString, 5> names{u"hue"_s, u"saturation"_s, u"luminance"_s, u"blending"_s, u"balance"_s};
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setObjectName(names[i]);

    connect(frame_.get(), &Frame::settingsChanged, this, &GradingPanel::sync);
}

void GradingPanel::setRange(int range) {
    if (range < shadows || range > global)
        return;
    // Must be set before sync(), whose rows and wheel read through it. setSelection() keeps the
    // segments in step when the call comes from code and not from a click.
    range_ = range;
    rangeChoice_->setSelection(range);
    sync();
}

// wheelOf(range_) is evaluated here, so the returned binding stays with the range chosen at this
// moment even if range_ changes later.
Panels::Binding<Wheel> GradingPanel::edited() const {
    return Panels::settingBinding(store_, frame_, Panels::then(gradingPath(), wheelOf(range_)));
}

Panels::Binding<float> GradingPanel::field(float Wheel::* member) const {
    Panels::Binding<Wheel> wheel = edited();
    return {
        [read = wheel.read, member] { return read().*member; },
        [wheel, member](float value) {
            // Changes one member of a freshly read copy and keeps the others: with hue 200,
            // saturation 40 and luminance 0, writing 55 to saturation stores 200, 55 and 0.
            Wheel whole = wheel.read();
            whole.*member = value;
            wheel.write(whole);
        },
    };
}

Panels::Binding<float> GradingPanel::hue() const {
    return field(&Wheel::hue);
}

Panels::Binding<float> GradingPanel::saturation() const {
    return field(&Wheel::saturation);
}

Panels::Binding<float> GradingPanel::luminance() const {
    return field(&Wheel::luminance);
}

void GradingPanel::sync() {
    for (SettingRow* row : rows_)
        row->sync();
    wheel_->sync();
}
